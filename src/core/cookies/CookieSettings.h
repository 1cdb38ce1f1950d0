// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/CookieChoice.h"

#include <QString>
#include <QStringList>
#include <optional>

class StorageService;

// Settings of signing in with cookies.
namespace CookieSettingsKey {
// "BROWSER[:PROFILE]" as yt-dlp's --cookies-from-browser reads it; empty: none.
inline constexpr char cookiesFromBrowser[] = "cookiesFromBrowser";
// The imported cookies.txt inside the library folder (absolute); empty: none.
inline constexpr char cookiesFile[] = "cookiesFile";
// The host names the cookies are for.
inline constexpr char cookieSites[] = "cookieSites";
} // namespace CookieSettingsKey

// Typed access to those settings.
class CookieSettings final
{
public:
    explicit CookieSettings(StorageService &storage) : m_storage(storage) {}

    static QStringList defaultSites();
    // The host name of a site as a person gives it ("Example.org", or a link of the site);
    // none when it is not one.
    static std::optional<QString> hostOf(const QString &text);

    QString fromBrowser() const;
    QString file() const;
    QStringList sites() const;
    void setSites(const QStringList &sites);
    CookieChoice choice() const;
    // One source at a time: setting one clears the other.
    void setFromBrowser(const QString &specification);
    void setFile(const QString &path);
    void clear();

private:
    StorageService &m_storage;
};
