// SPDX-License-Identifier: GPL-3.0-or-later
#include "SponsorBlockFixtures.h"

#include "LocalMediaServer.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

void addSponsorBlockApi(LocalMediaServer &server, const QString &videoId, double videoSeconds,
                        const QList<SponsorSegment> &segments)
{
    // Each segment becomes one object in the service's answer format. Its UUID is the category
    // followed by the start, e.g. category "sponsor" with start 12.5 gives "sponsor12.5", so two
    // segments with the same category and start share a UUID.
    QJsonArray found;
    for (const SponsorSegment &segment : segments) {
        QJsonObject item;
        item.insert(QStringLiteral("category"), segment.category);
        item.insert(QStringLiteral("actionType"), QStringLiteral("skip"));
        item.insert(QStringLiteral("segment"), QJsonArray{segment.start, segment.end});
        item.insert(QStringLiteral("UUID"), QString(segment.category + QString::number(segment.start)));
        item.insert(QStringLiteral("videoDuration"), videoSeconds);
        found.append(item);
    }
    // The route key is the first four lower-case hex digits of SHA-256 over the Latin-1 bytes of
    // the video id.
    const QByteArray hash = QCryptographicHash::hash(videoId.toLatin1(), QCryptographicHash::Sha256).toHex();
    // Another video sharing the prefix: its segments must not be used.
    QJsonObject otherSegment;
    otherSegment.insert(QStringLiteral("category"), QStringLiteral("sponsor"));
    otherSegment.insert(QStringLiteral("actionType"), QStringLiteral("skip"));
    // The other video's single sponsor segment covers the first half of the same length. A client
    // that used it would skip from 0 to videoSeconds / 2.
    otherSegment.insert(QStringLiteral("segment"), QJsonArray{0.0, videoSeconds / 2});
    otherSegment.insert(QStringLiteral("videoDuration"), videoSeconds);
    QJsonObject other;
    other.insert(QStringLiteral("videoID"), QStringLiteral("otherVideo1"));
    other.insert(QStringLiteral("segments"), QJsonArray{otherSegment});
    QJsonObject own;
    own.insert(QStringLiteral("videoID"), videoId);
    own.insert(QStringLiteral("segments"), found);
    // The other video comes first, so a client that simply took the first entry would pick up the
    // wrong segments.
    const QJsonArray answer{other, own};
    // Only this one route is added: the hash prefix of this video id.
    server.addBytes(QStringLiteral("/api/skipSegments/") + QString::fromLatin1(hash.left(4)),
                    QJsonDocument(answer).toJson(QJsonDocument::Compact), QByteArrayLiteral("application/json"));
}

bool writeYouTubeMetadataStandIn(const QString &folder, const QString &realYtDlp, const QString &videoId)
{
    // The Python wrapper runs the real yt-dlp with the same arguments and keeps its exit code.
    // After a successful call with --write-info-json, it takes the template after -o, turns
    // %(ext)s into info.json and %% into %, and rewrites the file with YouTube's extractor fields.
    // Both paths are JSON-encoded as one-element arrays with the brackets cut off, which leaves a
    // quoted, escaped string that Python reads as a literal.
    const QString script = QStringLiteral(
        "#!/usr/bin/env python3\n"
        "import json, subprocess, sys\n"
        "code = subprocess.call([%1] + sys.argv[1:])\n"
        "if code == 0 and '--write-info-json' in sys.argv:\n"
        "    path = sys.argv[sys.argv.index('-o') + 1].replace('%(ext)s', 'info.json').replace('%%', '%')\n"
        "    with open(path, encoding='utf-8') as f:\n"
        "        info = json.load(f)\n"
        "    info.update(extractor='youtube', extractor_key='Youtube', id=%2)\n"
        "    with open(path, 'w', encoding='utf-8') as f:\n"
        "        json.dump(info, f)\n"
        "sys.exit(code)\n")
                               .arg(QString::fromUtf8(QJsonDocument(QJsonArray{realYtDlp}).toJson(QJsonDocument::Compact)).mid(1).chopped(1),
                                    QString::fromUtf8(QJsonDocument(QJsonArray{videoId}).toJson(QJsonDocument::Compact)).mid(1).chopped(1));
    // The wrapper is named yt-dlp, so it is the one found when `folder` comes first on PATH.
    QFile file(folder + QStringLiteral("/yt-dlp"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(script.toUtf8()) < 0)
        return false;
    file.close();
    // Only the owner may read, write and run the script.
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
