// SPDX-License-Identifier: GPL-3.0-or-later
#include "cookies/CookieSettings.h"

#include "data/StorageService.h"

#include <QUrl>

// sites() falls back to this list only when the stored value is not a JSON array, so an unset
// setting means these YouTube hosts, while a stored empty array stays empty.
QStringList CookieSettings::defaultSites()
{
    return {QStringLiteral("youtube.com"), QStringLiteral("www.youtube.com"), QStringLiteral("m.youtube.com"),
            QStringLiteral("music.youtube.com"), QStringLiteral("youtu.be")};
}

std::optional<QString> CookieSettings::hostOf(const QString &text)
{
    const QString trimmed = text.trimmed();
    const bool isLink = trimmed.contains(QLatin1String("://"));
    const QUrl url(isLink ? trimmed : QStringLiteral("http://") + trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    // A bare name is only a name: no path, port, query or account.
    if (!isLink && (!url.path().isEmpty() || url.port() != -1 || url.hasQuery() || url.hasFragment() ||
                    !url.userInfo().isEmpty()))
        return std::nullopt;
    // Lowercased so that a name typed in any case compares equal to the stored site names, which
    // sites() and setSites() also lowercase.
    return url.host().toLower();
}

QString CookieSettings::fromBrowser() const
{
    // An unset key reads as an empty string, which callers take as no browser chosen; trimming
    // means a value of spaces also counts as none.
    return m_storage.text(CookieSettingsKey::cookiesFromBrowser, QString()).trimmed();
}

QString CookieSettings::file() const
{
    return m_storage.text(CookieSettingsKey::cookiesFile, QString()).trimmed();
}

QStringList CookieSettings::sites() const
{
    // Entries that are not strings, or are empty strings, are skipped rather than failing the
    // whole list.
    const nlohmann::json stored = m_storage.value(CookieSettingsKey::cookieSites);
    if (!stored.is_array())
        return defaultSites();
    QStringList sites;
    for (const nlohmann::json &site : stored) {
        if (site.is_string() && !site.get<std::string>().empty())
            sites.append(QString::fromStdString(site.get<std::string>()).trimmed().toLower());
    }
    return sites;
}

void CookieSettings::setSites(const QStringList &sites)
{
    // An empty list is still written as an array, so sites() then returns no sites instead of
    // defaultSites(); duplicates are kept as given.
    nlohmann::json list = nlohmann::json::array();
    for (const QString &site : sites)
        list.push_back(site.trimmed().toLower().toStdString());
    m_storage.write(CookieSettingsKey::cookieSites, std::move(list));
}

CookieChoice CookieSettings::choice() const
{
    CookieChoice choice{.fromBrowser = fromBrowser(), .file = file(), .sites = sites()};
    // Both set only by hand: the imported file wins, as it was chosen on purpose.
    if (!choice.file.isEmpty())
        choice.fromBrowser.clear();
    return choice;
}

void CookieSettings::setFromBrowser(const QString &specification)
{
    // The file is cleared before the browser is written, so both keys are never set by this class;
    // the specification is stored untrimmed and fromBrowser() trims it on reading.
    m_storage.write(CookieSettingsKey::cookiesFile, std::string());
    m_storage.write(CookieSettingsKey::cookiesFromBrowser, specification.toStdString());
}

void CookieSettings::setFile(const QString &path)
{
    m_storage.write(CookieSettingsKey::cookiesFromBrowser, std::string());
    m_storage.write(CookieSettingsKey::cookiesFile, path.toStdString());
}

// Both keys are written as empty strings rather than removed, which every getter reads as none.
void CookieSettings::clear()
{
    m_storage.write(CookieSettingsKey::cookiesFromBrowser, std::string());
    m_storage.write(CookieSettingsKey::cookiesFile, std::string());
}
