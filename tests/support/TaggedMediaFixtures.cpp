// SPDX-License-Identifier: GPL-3.0-or-later
#include "TaggedMediaFixtures.h"

#include "LocalMediaServer.h"
#include "MediaFixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

namespace {
// A program that cannot start also makes waitForFinished return false, so it fails the same way a
// timeout does.
bool run(const QString &program, const QStringList &arguments, QByteArray *output, QString *error)
{
    QProcess process;
    process.start(program, arguments);
    const bool ended = process.waitForFinished(60000);
    // Standard output is read even when the call fails.
    if (output)
        *output = process.readAllStandardOutput();
    // Success needs all three: the program ends within 60 s, exits normally and returns code 0.
    if (ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    if (error)
        *error = program + QStringLiteral(" failed: ") + QString::fromUtf8(process.readAllStandardError());
    return false;
}

QJsonObject clip(const QString &name, int start, int end)
{
    // A schema.org Clip whose offsets are whole seconds from the start of the video.
    return {{QStringLiteral("@type"), QStringLiteral("Clip")},
            {QStringLiteral("name"), name},
            {QStringLiteral("startOffset"), start},
            {QStringLiteral("endOffset"), end}};
}
} // namespace

// Returns the full URL of the page, or an empty string with `error` set when the clip or the cover
// cannot be made.
QString serveTaggedPage(LocalMediaServer &server, const QString &folder, const QString &slug, const QString &title,
                        QString *error)
{
    const QString media = folder + QLatin1Char('/') + slug + QStringLiteral(".mp4");
    const QString cover = folder + QLatin1Char('/') + slug + QStringLiteral(".jpg");
    // The clip is 10 s long, which matches the duration PT10S and the three chapters 0–3, 3–7 and
    // 7–10 that cover it without gaps.
    if (!makeSmallVideoClip(media, 10, error))
        return {};
    // ffmpeg's lavfi color source gives one 96×96 orange frame, written as JPEG because the file
    // name ends in .jpg. -y overwrites an old file, and -nostdin stops ffmpeg from reading input.
    if (!run(ffmpegProgram(),
             {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-nostdin"),
              QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
              QStringLiteral("color=c=orange:size=96x96"), QStringLiteral("-frames:v"), QStringLiteral("1"), cover},
             nullptr, error))
        return {};
    const QString mediaRoute = QStringLiteral("/media/") + slug + QStringLiteral(".mp4");
    const QString coverRoute = QStringLiteral("/covers/") + slug + QStringLiteral(".jpg");
    // Both files are served from disk under routes of their own, and the JSON-LD below names their
    // full URLs.
    server.addFile(mediaRoute, media, QByteArrayLiteral("video/mp4"));
    server.addFile(coverRoute, cover, QByteArrayLiteral("image/jpeg"));
    // kTaggedArtist and kTaggedDate are the author and upload date, so a test can compare them
    // against the tags written into the download.
    const QJsonObject video{
        {QStringLiteral("@context"), QStringLiteral("https://schema.org")},
        {QStringLiteral("@type"), QStringLiteral("VideoObject")},
        {QStringLiteral("name"), title},
        {QStringLiteral("description"), QStringLiteral("Three parts of a song.")},
        {QStringLiteral("author"), QJsonObject{{QStringLiteral("@type"), QStringLiteral("Person")},
                                               {QStringLiteral("name"), QString::fromLatin1(kTaggedArtist)}}},
        {QStringLiteral("uploadDate"), QString::fromLatin1(kTaggedDate)},
        {QStringLiteral("duration"), QStringLiteral("PT10S")},
        {QStringLiteral("contentUrl"), server.url(mediaRoute).toString()},
        {QStringLiteral("encodingFormat"), QStringLiteral("video/mp4")},
        {QStringLiteral("thumbnailUrl"), server.url(coverRoute).toString()},
        {QStringLiteral("hasPart"), QJsonArray{clip(QStringLiteral("Opening"), 0, 3), clip(QStringLiteral("Middle"), 3, 7),
                                               clip(QStringLiteral("Closing"), 7, 10)}},
    };
    // Turning "</" into "<\/" keeps any "</script>" inside a JSON string from closing the script
    // element; JSON reads "\/" as "/".
    const QByteArray page = QByteArrayLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>") +
                            title.toHtmlEscaped().toUtf8() +
                            QByteArrayLiteral("</title>\n<script type=\"application/ld+json\">\n") +
                            QJsonDocument(video).toJson().replace("</", "<\\/") +
                            QByteArrayLiteral("</script>\n</head><body></body></html>\n");
    const QString pageRoute = QStringLiteral("/watch/") + slug;
    server.addBytes(pageRoute, page, QByteArrayLiteral("text/html; charset=utf-8"));
    // The page's URL on the server, for example ".../watch/<slug>", is the result.
    return server.url(pageRoute).toString();
}

// This shadows mutagen. A package of that name whose __init__ raises ImportError is put first on
// PYTHONPATH, so yt-dlp's import of mutagen fails as if it were not installed.
bool writeYtDlpWithoutMutagen(const QString &folder, const QString &realYtDlp)
{
    const QString hidden = folder + QStringLiteral("/python");
    // mkpath creates python/mutagen together with any parent folders that are missing.
    if (!QDir().mkpath(hidden + QStringLiteral("/mutagen")))
        return false;
    QFile package(hidden + QStringLiteral("/mutagen/__init__.py"));
    if (!package.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        package.write("raise ImportError('mutagen is not installed here')\n") < 0)
        return false;
    package.close();
    // Single quotes: the paths come from the test's own temporary folders.
    const QString script = QStringLiteral("#!/bin/sh\nPYTHONPATH='%1'${PYTHONPATH:+:$PYTHONPATH} exec '%2' \"$@\"\n")
                               .arg(hidden, realYtDlp);
    // The wrapper named yt-dlp puts the fake package's folder in front of any existing PYTHONPATH
    // and execs the real program with all arguments.
    QFile file(folder + QStringLiteral("/yt-dlp"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(script.toUtf8()) < 0)
        return false;
    file.close();
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

std::optional<QJsonObject> probeTags(const QString &path)
{
    QByteArray output;
    // ffprobe reports streams, chapters and the container format as one JSON document. A failed
    // run gives nullopt.
    if (!run(ffprobeProgram(),
             {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"), QStringLiteral("-show_chapters"),
              QStringLiteral("-show_format"), QStringLiteral("-of"), QStringLiteral("json"), path},
             &output, nullptr))
        return std::nullopt;
    // Output that does not parse as a JSON object gives an empty object, not nullopt.
    return QJsonDocument::fromJson(output).object();
}
