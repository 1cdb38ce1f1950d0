// SPDX-License-Identifier: GPL-3.0-or-later
#include "cookies/BrowserProfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTextStream>
#include <algorithm>

namespace {
using Packaging = BrowserProfile::Packaging;

// A folder to search, with the packaging that every profile found under it is marked with.
struct Root
{
    QString path;
    Packaging packaging;
};

// A Chromium-family browser's user data folder under the configuration folder, and its
// Flatpak application and Snap folder.
struct ChromiumFamily
{
    const char *browser;
    const char *configFolder;
    const char *flatpakId;
    const char *snapFolder; // under ~/snap; empty: no snap
};

// The order of this table sets the order of browsers() after Firefox and the order in which find()
// searches, which decides which of two entries for the same folder is kept. Chrome and Edge have
// an empty snap folder, so no Snap folder is searched for them.
constexpr ChromiumFamily kChromiumFamily[] = {
    {"chromium", "chromium", "org.chromium.Chromium", "chromium/common/chromium"},
    {"chrome", "google-chrome", "com.google.Chrome", ""},
    {"brave", "BraveSoftware/Brave-Browser", "com.brave.Browser", "brave/current/.config/BraveSoftware/Brave-Browser"},
    {"edge", "microsoft-edge", "com.microsoft.Edge", ""},
    {"vivaldi", "vivaldi", "com.vivaldi.Vivaldi", "vivaldi/current/.config/vivaldi"},
    {"opera", "opera", "com.opera.Opera", "opera/current/.config/opera"},
};

// The path is returned only when it names a regular file; an empty string tells callers the folder
// holds no profile.
QString firefoxDatabase(const QString &folder)
{
    const QString database = folder + QStringLiteral("/cookies.sqlite");
    return QFileInfo(database).isFile() ? database : QString();
}

QString chromiumDatabase(const QString &folder)
{
    // Network/Cookies is tried before Cookies, so when both exist the first one is returned.
    for (const QString &name : {QStringLiteral("/Network/Cookies"), QStringLiteral("/Cookies")}) {
        if (QFileInfo(folder + name).isFile())
            return folder + name;
    }
    return {};
}

// Any name other than "firefox" is treated as Chromium-family, so callers check the name against
// browsers() first, as resolve() does.
QString databaseOf(const QString &browser, const QString &folder)
{
    return browser == QLatin1String("firefox") ? firefoxDatabase(folder) : chromiumDatabase(folder);
}

QStringList subfolders(const QString &folder)
{
    QStringList folders;
    // Hidden folders are included and entries come sorted by name, so the order of candidates, and
    // with it which duplicate is kept, does not change between runs; a missing folder gives an
    // empty list.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QFileInfo &entry : entries)
        folders.append(entry.absoluteFilePath());
    return folders;
}

// Firefox's profiles.ini: each profile's folder (absolute) with its name.
QHash<QString, QString> firefoxProfileNames(const QString &root)
{
    QHash<QString, QString> names;
    QFile file(root + QStringLiteral("/profiles.ini"));
    // A missing or unreadable profiles.ini gives an empty map, and every profile then takes its
    // folder's name.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return names;
    QString name;
    QString path;
    bool relative = true;
    // Closes the section read so far: a section is recorded only when it has both Name= and Path=,
    // keyed by its cleaned absolute folder so profileAt() can find it by path. Then it resets,
    // with relative back to true for the next section.
    const auto keep = [&] {
        if (!name.isEmpty() && !path.isEmpty())
            names.insert(QDir::cleanPath(relative ? root + QLatin1Char('/') + path : path), name);
        name.clear();
        path.clear();
        relative = true;
    };
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Each new section header closes the one before it.
            keep();
        } else if (line.startsWith(QLatin1String("Name="))) {
            name = line.mid(5);
        } else if (line.startsWith(QLatin1String("Path="))) {
            path = line.mid(5);
        } else if (line.startsWith(QLatin1String("IsRelative="))) {
            // Only an explicit IsRelative=0 makes Path absolute; otherwise Path=abc.default under
            // root R is stored as R/abc.default.
            relative = line.mid(11) != QLatin1String("0");
        }
    }
    // Records the last section, which no header follows.
    keep();
    return names;
}

// Chromium's "Local State": each profile folder's name as the browser shows it.
QHash<QString, QString> chromiumProfileNames(const QString &userData)
{
    QHash<QString, QString> names;
    QFile file(userData + QStringLiteral("/Local State"));
    if (!file.open(QIODevice::ReadOnly))
        return names;
    // A missing key or malformed JSON gives an empty object at each step, so the loop below then
    // runs zero times.
    const QJsonObject cache =
        QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("profile")).toObject()
            .value(QStringLiteral("info_cache")).toObject();
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        const QString name = it.value().toObject().value(QStringLiteral("name")).toString();
        if (!name.isEmpty())
            names.insert(QDir::cleanPath(userData + QLatin1Char('/') + it.key()), name);
    }
    return names;
}

BrowserProfile profileAt(const QString &browser, const QString &folder, const QString &database, Packaging packaging,
                         const QHash<QString, QString> &names)
{
    // Cleaned so the path matches the keys of the name maps and compares equal to the folders
    // resolve() builds.
    const QString path = QDir::cleanPath(folder);
    // Without a name in the map, the folder's last component is used; lastUsed is the database
    // file's modification time, which find() sorts by.
    return BrowserProfile{.browser = browser,
                          .name = names.value(path, QFileInfo(path).fileName()),
                          .path = path,
                          .packaging = packaging,
                          .lastUsed = QFileInfo(database).lastModified()};
}

void addFirefoxProfiles(const Root &root, QList<BrowserProfile> &found)
{
    // A root that is not a folder adds nothing, which is how absent browsers and packagings are
    // skipped.
    if (!QFileInfo(root.path).isDir())
        return;
    const QHash<QString, QString> names = firefoxProfileNames(root.path);
    // yt-dlp's own patterns: the folder itself, its subfolders, and Profiles/*.
    QStringList candidates{root.path};
    candidates += subfolders(root.path);
    candidates += subfolders(root.path + QStringLiteral("/Profiles"));
    for (const QString &folder : candidates) {
        const QString database = firefoxDatabase(folder);
        if (!database.isEmpty())
            found.append(profileAt(QStringLiteral("firefox"), folder, database, root.packaging, names));
    }
}

void addChromiumProfiles(const QString &browser, const Root &userData, QList<BrowserProfile> &found)
{
    // As with Firefox, a user data folder that does not exist adds nothing.
    if (!QFileInfo(userData.path).isDir())
        return;
    const QHash<QString, QString> names = chromiumProfileNames(userData.path);
    // Opera keeps its one profile in the user data folder itself; the others one per subfolder.
    QStringList candidates{userData.path};
    candidates += subfolders(userData.path);
    for (const QString &folder : candidates) {
        const QString database = chromiumDatabase(folder);
        if (!database.isEmpty())
            found.append(profileAt(browser, folder, database, userData.packaging, names));
    }
}
} // namespace

// Firefox comes first, then the Chromium family in table order.
QStringList BrowserProfiles::browsers()
{
    QStringList names{QStringLiteral("firefox")};
    for (const ChromiumFamily &family : kChromiumFamily)
        names.append(QString::fromLatin1(family.browser));
    return names;
}

// Searches each browser's native, Flatpak and Snap roots into one list, then drops repeated
// folders and sorts by last use.
QList<BrowserProfile> BrowserProfiles::find(const QString &home, const QString &configHome)
{
    QList<BrowserProfile> found;
    const QString flatpak = home + QStringLiteral("/.var/app/");
    const QString snap = home + QStringLiteral("/snap/");
    const Root firefoxRoots[] = {
        {configHome + QStringLiteral("/mozilla/firefox"), Packaging::native},
        {home + QStringLiteral("/.mozilla/firefox"), Packaging::native},
        {flatpak + QStringLiteral("org.mozilla.firefox/config/mozilla/firefox"), Packaging::flatpak},
        {flatpak + QStringLiteral("org.mozilla.firefox/.mozilla/firefox"), Packaging::flatpak},
        {snap + QStringLiteral("firefox/common/.mozilla/firefox"), Packaging::snap},
    };
    for (const Root &root : firefoxRoots)
        addFirefoxProfiles(root, found);
    for (const ChromiumFamily &family : kChromiumFamily) {
        const QString browser = QString::fromLatin1(family.browser);
        const QString folder = QString::fromLatin1(family.configFolder);
        addChromiumProfiles(browser, {configHome + QLatin1Char('/') + folder, Packaging::native}, found);
        addChromiumProfiles(
            browser, {flatpak + QString::fromLatin1(family.flatpakId) + QStringLiteral("/config/") + folder, Packaging::flatpak},
            found);
        // An empty snapFolder string means the browser has no Snap folder to search.
        if (*family.snapFolder)
            addChromiumProfiles(browser, {snap + QString::fromLatin1(family.snapFolder), Packaging::snap}, found);
    }
    // One entry per folder (the configuration folder may be a link to another one).
    QSet<QString> seen;
    QList<BrowserProfile> profiles;
    for (const BrowserProfile &profile : found) {
        // The canonical path resolves links, so two roots that reach the same folder produce one
        // entry; the first one found wins, which puts native before Flatpak before Snap for each
        // browser.
        const QString canonical = QFileInfo(profile.path).canonicalFilePath();
        if (!seen.contains(canonical)) {
            seen.insert(canonical);
            profiles.append(profile);
        }
    }
    // Newest cookie database first; stable_sort keeps the search order among profiles with equal
    // times.
    std::stable_sort(profiles.begin(), profiles.end(),
                     [](const BrowserProfile &a, const BrowserProfile &b) { return a.lastUsed > b.lastUsed; });
    return profiles;
}

QList<BrowserProfile> BrowserProfiles::find()
{
    const QString home = QDir::homePath();
    // An unset or empty XDG_CONFIG_HOME falls back to ~/.config, as the XDG base directory rules
    // say.
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configHome.isEmpty())
        configHome = home + QStringLiteral("/.config");
    return find(home, configHome);
}

std::optional<BrowserProfile> BrowserProfiles::resolve(const QString &specification, const QList<BrowserProfile> &profiles)
{
    // Without a colon, colon is -1 and left(-1) returns the whole string, so "Firefox" gives
    // browser "firefox" with no profile wanted.
    const qsizetype colon = specification.indexOf(QLatin1Char(':'));
    const QString browser = specification.left(colon).trimmed().toLower();
    const QString wanted = colon < 0 ? QString() : specification.mid(colon + 1).trimmed();
    if (!browsers().contains(browser))
        return std::nullopt;
    // A slash marks a folder; for example "chrome:~/x/Default" becomes the home folder followed by
    // /x/Default, and a relative folder is resolved against the current directory.
    if (wanted.contains(QLatin1Char('/'))) {
        // A folder: wherever it is, as long as it holds the browser's cookie database.
        QString folder = wanted.startsWith(QLatin1String("~/")) ? QDir::homePath() + wanted.mid(1) : wanted;
        folder = QDir::cleanPath(QDir(folder).absolutePath());
        // A folder that was already found keeps its found name and packaging.
        for (const BrowserProfile &profile : profiles) {
            if (profile.browser == browser && profile.path == folder)
                return profile;
        }
        const QString database = databaseOf(browser, folder);
        if (database.isEmpty())
            return std::nullopt;
        // A folder outside the searched ones is still accepted, as native and named after the
        // folder, when it holds the browser's database.
        return profileAt(browser, folder, database, Packaging::native, {});
    }
    // With no profile given, the first profile of that browser in the list is returned, which is
    // the most recently used one when the list comes from find().
    for (const BrowserProfile &profile : profiles) {
        if (profile.browser != browser)
            continue;
        // The first profile of the browser whose folder name or own name equals the wanted text is
        // returned.
        if (wanted.isEmpty() || QFileInfo(profile.path).fileName() == wanted || profile.name == wanted)
            return profile;
    }
    return std::nullopt;
}
