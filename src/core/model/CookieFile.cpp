// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/CookieFile.h"

#include <QList>
#include <QRegularExpression>

namespace {
// The prefix is removed before the checks, so an HttpOnly cookie is checked as a cookie rather
// than skipped as a "#" comment.
const QByteArray kHttpOnlyPrefix = "#HttpOnly_";

bool isComment(const QByteArray &line)
{
    const QByteArray trimmed = line.trimmed();
    // A line counts as a comment when, after trimming white space, it is empty or starts with "#"
    // or "$".
    return trimmed.isEmpty() || trimmed.startsWith('#') || trimmed.startsWith('$');
}

QList<QByteArray> linesOf(const QByteArray &text)
{
    // Splitting on LF and then dropping a trailing CR makes CRLF files read the same as LF files.
    // A final newline leaves an empty last line, which counts as a comment.
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return lines;
}

const QByteArray kByteOrderMark = "\xEF\xBB\xBF";

QByteArray withoutHttpOnly(const QByteArray &line)
{
    return line.startsWith(kHttpOnlyPrefix) ? line.mid(kHttpOnlyPrefix.size()) : line;
}

// The checks of yt-dlp's reader and of Python's, which it builds on: seven fields, an expiry
// of digits, the subdomain flag matching the leading dot.
bool isCookieLine(const QByteArray &line)
{
    // A line needs exactly seven tab-separated fields, so a missing trailing tab or a tab inside a
    // value makes it fail.
    const QList<QByteArray> fields = line.split('\t');
    if (fields.size() != 7)
        return false;
    const QByteArray &domain = fields.at(0);
    const QByteArray &subdomains = fields.at(1);
    const QByteArray &expiry = fields.at(4);
    static const QRegularExpression number(QStringLiteral("^[0-9]+(?:\\.[0-9]+)?$"));
    // The flag must be exactly "TRUE" when the domain starts with a dot, and anything else when it
    // does not. ".example.com TRUE" and "example.com FALSE" pass; "example.com TRUE" and
    // ".example.com true" fail.
    if (domain.isEmpty() || (subdomains == "TRUE") != domain.startsWith('.'))
        return false;
    // The expiry may be empty, or digits with an optional fraction: "0" and "12.5" pass, "-1"
    // fails.
    if (!expiry.isEmpty() && !number.match(QString::fromLatin1(expiry)).hasMatch())
        return false;
    // A cookie needs at least a name or a value.
    return !fields.at(5).isEmpty() || !fields.at(6).isEmpty();
}
} // namespace

QString CookieFile::Problem::message() const
{
    switch (kind) {
    case Kind::notNetscape:
        return QStringLiteral("not a Netscape cookies.txt file: its first line must be \"# Netscape HTTP Cookie File\"");
    case Kind::json:
        return QStringLiteral("the file holds JSON; yt-dlp reads only the Netscape cookies.txt format");
    case Kind::badLine:
        return QStringLiteral("line %1 is not a cookie of the Netscape format (seven fields separated by tabs)").arg(line);
    case Kind::noCookies:
        return QStringLiteral("the file holds no cookies");
    case Kind::tooLarge:
        // The limit is shown in whole MB, so 8 * 1024 * 1024 bytes prints as 8.
        return QStringLiteral("the file is larger than %1 MB").arg(maximumBytes / (1024 * 1024));
    }
    return {};
}

QByteArray CookieFile::forYtDlp(const QByteArray &text)
{
    QByteArray readable = text.startsWith(kByteOrderMark) ? text.mid(kByteOrderMark.size()) : text;
    QList<QByteArray> lines = readable.split('\n');
    bool blanked = false;
    // The loop starts at 1, so the header line is never changed; validate checks it separately.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray &line = lines[i];
        const QByteArray content = withoutHttpOnly(line);
        // yt-dlp passes on a line that starts with "#" and checks every other one for seven
        // fields, warning about (and printing) the rest; Python's reader then drops comments.
        if (isComment(content) && !content.startsWith('#') && !content.trimmed().isEmpty()) {
            // A CR is kept so CRLF endings survive. Because the line is blanked and not removed,
            // the line count stays the same and validate's line numbers still match the user's
            // file. For example, "  # note" and "$x" are blanked, while "#note" is left as it is.
            line = line.endsWith('\r') ? QByteArray("\r") : QByteArray();
            blanked = true;
        }
    }
    // When nothing was blanked, the text is returned without being rebuilt.
    return blanked ? lines.join('\n') : readable;
}

std::optional<CookieFile::Problem> CookieFile::validate(const QByteArray &text)
{
    using Kind = Problem::Kind;
    // The size is checked before any parsing, so an oversized file is never split into lines.
    if (text.size() > maximumBytes)
        return Problem{Kind::tooLarge};
    // The first byte that is not white space decides: "[" or "{" means JSON.
    const QByteArray start = text.trimmed().left(1);
    if (start == "[" || start == "{")
        return Problem{Kind::json};
    const QList<QByteArray> lines = linesOf(text);
    // Python's reader matches the first line's bytes as they are: a byte order mark before them
    // fails it (QString::fromUtf8 would drop the mark unseen).
    const QByteArray &first = lines.first();
    // The header is matched as a prefix, so trailing text after it passes. A file that still
    // begins with a byte order mark fails here as notNetscape.
    if (!first.startsWith("# Netscape HTTP Cookie File") && !first.startsWith("# HTTP Cookie File"))
        return Problem{Kind::notNetscape};
    int cookies = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = withoutHttpOnly(lines.at(i));
        if (isComment(line))
            continue;
        if (!isCookieLine(line))
            return Problem{Kind::badLine, int(i + 1)};
        ++cookies;
    }
    // A valid header followed only by comments is reported as noCookies.
    if (cookies == 0)
        return Problem{Kind::noCookies};
    return std::nullopt;
}

int CookieFile::cookieCount(const QByteArray &text)
{
    int cookies = 0;
    const QList<QByteArray> lines = linesOf(text);
    for (qsizetype i = 1; i < lines.size(); ++i)
        cookies += isComment(withoutHttpOnly(lines.at(i))) ? 0 : 1;
    return cookies;
}
