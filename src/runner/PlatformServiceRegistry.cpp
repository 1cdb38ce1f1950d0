// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlatformServiceRegistry.h"

#include <QDebug>

PlatformServiceRegistry::PlatformServiceRegistry(QObject *parent) : QObject(parent)
{
    setObjectName(objectNameForRegistry());
}

QObject *PlatformServiceRegistry::add(const QString &name, QObject *service)
{
    // A duplicate name deletes the new object and returns the first, so callers must use the
    // return value, not the pointer they passed.
    if (QObject *earlier = this->service(name)) {
        delete service;
        return earlier;
    }
    // service() matches on this object name, and the parent makes the registry delete the service.
    service->setObjectName(name);
    service->setParent(this);
    m_order.append(name);
    qInfo().noquote() << QStringLiteral("native service %1: registered").arg(name);
    return service;
}

void PlatformServiceRegistry::markAbsent(const QString &name, const QString &reason)
{
    // Not checked for duplicates; service() stays null for the name, since no child carries it.
    m_order.append(name);
    m_absent.append(name);
    qInfo().noquote() << QStringLiteral("native service %1: absent (%2)").arg(name, reason);
}

QObject *PlatformServiceRegistry::service(const QString &name) const
{
    return findChild<QObject *>(name, Qt::FindDirectChildrenOnly);
}
