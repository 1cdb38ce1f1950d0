// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The native services the runner offers the application library, each under its own name.
// A service is a QObject child named after it; the application library finds it by name and
// talks to it through its invokable methods, properties and signals, so neither side needs
// the other's classes. A name the system cannot serve is recorded as absent, with the reason.
class PlatformServiceRegistry final : public QObject
{
    Q_OBJECT
public:
    static QString objectNameForRegistry() { return QStringLiteral("LumoraPlatformServices"); }

    explicit PlatformServiceRegistry(QObject *parent = nullptr);

    // Takes the service; logs the registration. A name already taken keeps its first service.
    QObject *add(const QString &name, QObject *service);
    // Logs that the name is not served here, and why.
    void markAbsent(const QString &name, const QString &reason);

    Q_INVOKABLE QObject *service(const QString &name) const;
    // Names in the order they were registered or found absent.
    Q_INVOKABLE QStringList names() const { return m_order; }
    Q_INVOKABLE QStringList absentNames() const { return m_absent; }

private:
    QStringList m_order;
    QStringList m_absent;
};
