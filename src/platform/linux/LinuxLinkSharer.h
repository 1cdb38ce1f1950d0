// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/LinkSharer.h"

#include <QStringList>

// Opens the mailto: link with the desktop's opener (xdg-open), which starts the user's mail
// program with a new message.
class LinuxLinkSharer final : public LinkSharer
{
public:
    // `opener` opens a link given as its last argument.
    explicit LinuxLinkSharer(QStringList opener = {QStringLiteral("xdg-open")});
    QCoro::Task<void> sendByEmail(const QString &title, const QString &link) override;

private:
    QStringList m_opener;
};
