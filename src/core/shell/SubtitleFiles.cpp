// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/SubtitleFiles.h"

#include "shell/SrtCut.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {
// "<prefix>.<language>.srt" with a language tag (no dots) between.
QString languageOf(const QString &fileName, const QString &prefix)
{
    // Matches the rest of the name after the prefix. With prefix "input", "input.en-US.srt" gives
    // "en-US"; "input.en.fr.srt" and "inputx.en.srt" give nothing, because the tag may hold no
    // dot.
    static const QRegularExpression tail(QStringLiteral("^\\.([A-Za-z0-9_-]+)\\.srt$"));
    if (!fileName.startsWith(prefix))
        return {};
    const QRegularExpressionMatch match = tail.match(fileName.mid(prefix.size()));
    return match.hasMatch() ? match.captured(1) : QString();
}

// Names come sorted, so callers see the languages in name order.
QStringList subtitlesIn(const QString &folder, const QString &prefix)
{
    QStringList found;
    // Filtered here: a title may hold the characters of a wildcard.
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.srt")}, QDir::Files, QDir::Name);
    for (const QString &name : names)
        if (!languageOf(name, prefix).isEmpty())
            found.append(name);
    return found;
}
} // namespace

// Stops at the first file that cannot be read or written and returns none. Any cut files written
// before it stay in the work folder.
std::optional<QStringList> SubtitleFiles::cutDownloaded(const QString &workFolder, const TimeWindow &window)
{
    const QString input = QStringLiteral("input");
    QStringList languages;
    for (const QString &name : subtitlesIn(workFolder, input)) {
        QFile source(workFolder + QLatin1Char('/') + name);
        if (!source.open(QIODevice::ReadOnly))
            return std::nullopt;
        // The source is read as UTF-8.
        const QString cut = SrtCut::cut(QString::fromUtf8(source.readAll()), window.start, window.end);
        const QString language = languageOf(name, input);
        // Truncate: a cut file left by an earlier run is overwritten, not appended to.
        QFile target(cutFile(workFolder, language));
        if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate) || target.write(cut.toUtf8()) < 0)
            return std::nullopt;
        languages.append(language);
    }
    return languages;
}

QString SubtitleFiles::cutFile(const QString &workFolder, const QString &language)
{
    return workFolder + QStringLiteral("/output.") + language + QStringLiteral(".srt");
}

// Asked tags rank by their place in `asked`; unasked ones share the last rank. With asked {fr,
// en}, {de, en, fr} becomes {fr, en, de}.
QStringList SubtitleFiles::inAskedOrder(QStringList languages, const QStringList &asked)
{
    // Those not asked for by name (yt-dlp's own pick) after the others, as they were.
    std::stable_sort(languages.begin(), languages.end(), [&asked](const QString &a, const QString &b) {
        const auto rank = [&asked](const QString &tag) {
            const qsizetype at = asked.indexOf(tag);
            return at < 0 ? asked.size() : at;
        };
        return rank(a) < rank(b);
    });
    return languages;
}

// The result keeps the order of `asked`, and a tag asked twice is reported twice.
QStringList SubtitleFiles::notOffered(const QStringList &asked, const QStringList &found)
{
    QStringList missing;
    for (const QString &tag : asked)
        if (!found.contains(tag))
            missing.append(tag);
    return missing;
}

// With media "/d/Song.mp4", "output.en.srt" becomes "/d/Song.en.srt". A failed rename is skipped
// without error, so the result may list fewer files than the folder held.
QStringList SubtitleFiles::moveBeside(const QString &workFolder, const QString &mediaPath)
{
    const QFileInfo media(mediaPath);
    const QString output = QStringLiteral("output");
    QStringList moved;
    for (const QString &name : subtitlesIn(workFolder, output)) {
        const QString target = media.absolutePath() + QLatin1Char('/') + media.completeBaseName() + QLatin1Char('.') +
                               languageOf(name, output) + QStringLiteral(".srt");
        // A rename never replaces an existing file.
        if (QFile::rename(workFolder + QLatin1Char('/') + name, target))
            moved.append(target);
    }
    return moved;
}

// The prefix is the complete base name, so for "/d/a.b.mp4" it finds "a.b.en.srt" but not
// "a.en.srt".
QStringList SubtitleFiles::besideOf(const QString &mediaPath)
{
    const QFileInfo media(mediaPath);
    QStringList paths;
    for (const QString &name : subtitlesIn(media.absolutePath(), media.completeBaseName()))
        paths.append(media.absolutePath() + QLatin1Char('/') + name);
    return paths;
}
