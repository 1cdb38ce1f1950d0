// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

// The system clipboard's text, and a signal on every change.
class ClipboardService final : public QObject
{
    Q_OBJECT
public:
    explicit ClipboardService(QObject *parent = nullptr);

    Q_INVOKABLE QString text() const;
    Q_INVOKABLE void setText(const QString &text);

Q_SIGNALS:
    void changed();
};
