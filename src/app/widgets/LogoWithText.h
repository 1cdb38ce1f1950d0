// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QLabel;

// The logo, 45 high, beside the word "Lumora" in bold 24: white on dark, black on light.
class LogoWithText final : public QWidget
{
    Q_OBJECT
public:
    explicit LogoWithText(QWidget *parent = nullptr);
    void setDark(bool dark);

private:
    QLabel *m_text;
};
