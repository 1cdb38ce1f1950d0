// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QLabel;

// Stands for a screen that is not built yet: its name and what it is about.
class PlaceholderPage final : public QWidget
{
    Q_OBJECT
public:
    PlaceholderPage(QString title, QString detail, QWidget *parent = nullptr);
    QString title() const { return m_title; }

private:
    QString m_title;
};
