// SPDX-License-Identifier: GPL-3.0-or-later
#include "ApplicationAdaptor.h"

ApplicationAdaptor::ApplicationAdaptor(QObject *parent) : QDBusAbstractAdaptor(parent) {}

void ApplicationAdaptor::Activate(const QVariantMap &)
{
    Q_EMIT activated({});
}

void ApplicationAdaptor::Open(const QStringList &uris, const QVariantMap &)
{
    Q_EMIT activated(uris);
}

void ApplicationAdaptor::ActivateAction(const QString &, const QVariantList &, const QVariantMap &)
{
    // No actions: the window is shown, as for a plain activation.
    Q_EMIT activated({});
}
