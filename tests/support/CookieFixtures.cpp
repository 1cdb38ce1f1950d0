// SPDX-License-Identifier: GPL-3.0-or-later
#include "CookieFixtures.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <sqlite3.h>

// One tab-separated line after the header: host, include-subdomains FALSE, path "/", secure FALSE,
// expiry 0 (a session cookie), then name and value. Name and value are inserted as they are, so
// they must hold no tab or newline.
QByteArray CookieFixtures::cookiesTxt(const QString &host, const QByteArray &name, const QByteArray &value)
{
    return "# Netscape HTTP Cookie File\n" + host.toUtf8() + "\tFALSE\t/\tFALSE\t0\t" + name + '\t' + value + '\n';
}

bool CookieFixtures::makeFirefoxProfile(const QString &folder, const QString &host, const QByteArray &name,
                                        const QByteArray &value, QString *error)
{
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/cookies.sqlite");
    // Starts from an empty file, so CREATE TABLE meets no existing table and the new row is the
    // only one.
    QFile::remove(path);
    sqlite3 *db = nullptr;
    // sqlite3_open can hand back a handle even when it fails. The message is read from that handle
    // before it is closed, and closing a null handle is a no-op.
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return false;
    }
    // Firefox's table, as yt-dlp's reader (cookies.py, _extract_firefox_cookies) queries it.
    const char *schema =
        "PRAGMA user_version = 12;"
        "CREATE TABLE moz_cookies (id INTEGER PRIMARY KEY, originAttributes TEXT NOT NULL DEFAULT '', name TEXT, "
        "value TEXT, host TEXT, path TEXT, expiry INTEGER, lastAccessed INTEGER, creationTime INTEGER, "
        "isSecure INTEGER, isHttpOnly INTEGER, inBrowserElement INTEGER DEFAULT 0, sameSite INTEGER DEFAULT 0, "
        "rawSameSite INTEGER DEFAULT 0, schemeMap INTEGER DEFAULT 0, "
        "CONSTRAINT moz_uniqueid UNIQUE (name, host, path, originAttributes));";
    char *message = nullptr;
    // ok chains the steps: the first failure skips the rest, while the cleanup at the end runs in
    // every case.
    bool ok = sqlite3_exec(db, schema, nullptr, nullptr, &message) == SQLITE_OK;
    sqlite3_stmt *insert = nullptr;
    if (ok)
        ok = sqlite3_prepare_v2(db,
                                "INSERT INTO moz_cookies (name, value, host, path, expiry, lastAccessed, creationTime, "
                                "isSecure, isHttpOnly) VALUES (?, ?, ?, '/', ?, ?, ?, 0, 1)",
                                -1, &insert, nullptr) == SQLITE_OK;
    if (ok) {
        const QByteArray hostBytes = host.toUtf8();
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        sqlite3_bind_text(insert, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, hostBytes.constData(), int(hostBytes.size()), SQLITE_TRANSIENT);
        // Expiry is in seconds, one day ahead. The two timestamps are in microseconds: with now =
        // 1000, expiry is 87400 and creationTime is 1000000000.
        sqlite3_bind_int64(insert, 4, now + 86400);
        sqlite3_bind_int64(insert, 5, now * 1000000);
        sqlite3_bind_int64(insert, 6, now * 1000000);
        ok = sqlite3_step(insert) == SQLITE_DONE;
    }
    // If the schema failed, exec's own message is used. Otherwise the connection's last error is
    // used, from prepare or step.
    if (!ok && error)
        *error = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errmsg(db));
    // sqlite3_free and sqlite3_finalize accept null, so this cleanup needs no checks.
    sqlite3_free(message);
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return ok;
}
