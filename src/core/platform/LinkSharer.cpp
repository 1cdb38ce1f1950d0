// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/LinkSharer.h"

#include <QUrlQuery>

QUrl LinkSharer::mailtoLink(const QString &title, const QString &link)
{
    // Encoded by hand: QUrlQuery leaves "&" and "=" of a value as they are in some modes.
    const auto encode = [](const QString &text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); };
    QUrl mail;
    mail.setScheme(QStringLiteral("mailto"));
    mail.setQuery(QStringLiteral("subject=") + encode(title) + QStringLiteral("&body=") + encode(link),
                  QUrl::StrictMode);
    return mail;
}
