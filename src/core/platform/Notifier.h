// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <memory>

// Desktop notifications with a click. Each operating system has its own implementation;
// the application falls back to the tray icon's message where none is available.
class Notifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~Notifier() override = default;

    // Whether notifications can be shown now (a notification service is running).
    virtual bool isAvailable() = 0;
    // Shows (or replaces) the notification `id`.
    virtual void show(const QString &id, const QString &title, const QString &body) = 0;
    virtual void close(const QString &id) = 0;

Q_SIGNALS:
    void clicked(const QString &id);
};

std::unique_ptr<Notifier> createPlatformNotifier();
