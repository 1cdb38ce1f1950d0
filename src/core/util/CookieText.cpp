// SPDX-License-Identifier: GPL-3.0-or-later
#include "util/CookieText.h"

#include <QRegularExpression>

#include <nlohmann/json.hpp>

namespace {
// True when something was removed.
bool removeCookies(nlohmann::json &value)
{
    // Walks objects and arrays to any depth. One removal anywhere makes the whole call return
    // true.
    bool removed = false;
    if (value.is_object()) {
        // erase on an object returns how many keys it removed.
        removed = value.erase("cookies") > 0;
        for (auto &[key, member] : value.items()) {
            if (key == "http_headers" && member.is_object()) {
                // Only these three spellings of the header name are removed.
                for (const char *name : {"Cookie", "cookie", "COOKIE"})
                    removed = member.erase(name) > 0 || removed;
            }
            // The recursive call comes first, so short-circuit evaluation never skips it once
            // removed is already true.
            removed = removeCookies(member) || removed;
        }
    } else if (value.is_array()) {
        for (nlohmann::json &element : value)
            removed = removeCookies(element) || removed;
    }
    return removed;
}
} // namespace

QString CookieText::redacted(const QString &line)
{
    static const QRegularExpression skippedEntry(QStringLiteral("(skipping cookie file entry due to [^:]*):.*$"));
    static const QRegularExpression header(QStringLiteral("\\b((?:Set-)?Cookie:)\\s*[^\\r\\n]*"),
                                           QRegularExpression::CaseInsensitiveOption);
    // A quick pre-check: a line without "ookie" in any case has nothing to redact and is returned
    // as is.
    if (!line.contains(QLatin1String("ookie"), Qt::CaseInsensitive))
        return line;
    QString text = line;
    // Keeps the reason before the colon and drops the rest: "skipping cookie file entry due to
    // invalid length: '…'" becomes "skipping cookie file entry due to invalid length".
    text.replace(skippedEntry, QStringLiteral("\\1"));
    // Case-insensitive: "set-cookie: a=b" becomes "set-cookie: …", keeping the header name as
    // written.
    text.replace(header, QStringLiteral("\\1 …"));
    return text;
}

QByteArray CookieText::metadataWithoutCookies(const QByteArray &json)
{
    // This pre-check is case-sensitive. Text without "ookie" is returned without being parsed.
    if (!json.contains("ookie"))
        return json;
    nlohmann::json parsed = nlohmann::json::parse(json.constData(), json.constData() + json.size(), nullptr, false);
    // Invalid JSON, or JSON with nothing removed, comes back byte for byte with its formatting
    // kept. Only a changed document is re-serialized, in compact form.
    if (parsed.is_discarded() || !removeCookies(parsed))
        return json;
    return QByteArray::fromStdString(parsed.dump());
}
