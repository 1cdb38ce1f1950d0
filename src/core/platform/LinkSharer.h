// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <memory>

// Hands a media link to the system's ways of sharing it. Linux has no share sheet: a link is
// shared by copying it (the window does that) or by e-mail, through a mailto: link that the
// desktop's handler opens in the user's mail program. Each operating system has its own
// implementation under src/platform/.
class LinkSharer
{
public:
    virtual ~LinkSharer() = default;

    // mailto:?subject=<title>&body=<link>, both percent-encoded, so nothing in a title or a
    // link can add a recipient or a header.
    static QUrl mailtoLink(const QString &title, const QString &link);

    // Opens a new message with the link in the user's mail program. Completes when the
    // request was handed over; throws when nothing could take it.
    virtual QCoro::Task<void> sendByEmail(const QString &title, const QString &link) = 0;
};

std::unique_ptr<LinkSharer> createLinkSharer();
