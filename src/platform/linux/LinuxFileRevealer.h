// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FileRevealer.h"

#include <QStringList>

// Asks the desktop's file manager over D-Bus (org.freedesktop.FileManager1.ShowItems) to
// show the item; without one, opens the containing folder with the desktop's opener.
class LinuxFileRevealer final : public FileRevealer
{
public:
    // `opener` opens a folder given as its last argument (xdg-open by default).
    explicit LinuxFileRevealer(QStringList opener = {QStringLiteral("xdg-open")});
    QCoro::Task<void> reveal(const QString &path) override;

private:
    QStringList m_opener;
};
