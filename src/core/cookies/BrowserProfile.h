// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

// One browser profile found on this machine whose cookies yt-dlp can read.
struct BrowserProfile
{
    enum class Packaging { native, flatpak, snap };

    QString browser;     // yt-dlp's name: firefox, chromium, chrome, brave, edge, vivaldi, opera
    QString name;        // the profile's own name, else its folder's
    QString path;        // the profile's folder, absolute
    Packaging packaging = Packaging::native;
    QDateTime lastUsed;  // when its cookie database last changed

    // What yt-dlp's --cookies-from-browser is given: the browser and the profile's folder, which
    // yt-dlp reads wherever it is (its own search knows no Flatpak or Snap folder of a
    // Chromium-family browser).
    QString specification() const { return browser + QLatin1Char(':') + path; }
    // "Google Chrome", …: a product's name, the same in every language.
    static QString productName(const QString &browser);
    // "Firefox: default-release (Flatpak)".
    QString label() const;

    bool operator==(const BrowserProfile &) const = default;
};
