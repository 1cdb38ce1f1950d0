// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

// Links the program was started with, by this start or by a later one that handed over.
// The application library puts each into the link field.
class LaunchService final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    void deliver(const QString &link) { Q_EMIT linkReceived(link); }

Q_SIGNALS:
    void linkReceived(const QString &link);
};
