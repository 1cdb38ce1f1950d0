// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cookies/BrowserProfile.h"

#include <QList>
#include <QString>
#include <optional>

// Finds the profiles of Firefox and the Chromium family (Chromium, Google Chrome, Brave,
// Microsoft Edge, Vivaldi, Opera) in the folders yt-dlp searches, and in their Flatpak
// (~/.var/app/…) and Snap (~/snap/…) folders. Only profiles that hold a cookie database count.
namespace BrowserProfiles {
// The browsers, by yt-dlp's names, in the order they are listed.
QStringList browsers();
// Every profile under this home and configuration folder, most recently used first.
QList<BrowserProfile> find(const QString &home, const QString &configHome);
// The same for this user ($HOME, $XDG_CONFIG_HOME).
QList<BrowserProfile> find();
// "BROWSER[:PROFILE]" as given by a person: the browser's most recently used profile, or the
// one named so (its folder's name or its own) or kept in that folder. None when the browser
// is not one of browsers() or no such profile is there.
std::optional<BrowserProfile> resolve(const QString &specification, const QList<BrowserProfile> &profiles);
} // namespace BrowserProfiles
