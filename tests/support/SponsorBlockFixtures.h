// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

class LocalMediaServer;

// A local stand-in for the SponsorBlock API, and the road to it from a clip of the local test
// site. yt-dlp's SponsorBlock post-processor acts only when the info's "extractor_key" is
// "Youtube"; the media step reads the info the metadata step wrote (--load-info-json), so a
// clip whose metadata says so is asked about like a YouTube video, with no traffic beyond
// 127.0.0.1.

struct SponsorSegment
{
    QString category; // yt-dlp's name: sponsor, selfpromo, …
    double start = 0;
    double end = 0;
};

// GET /api/skipSegments/<first four hex digits of SHA-256(videoId)> answers as the service
// does: a list of the videos with that hash prefix (another one beside this one) and their
// segments ("skip" actions, the video's length given).
void addSponsorBlockApi(LocalMediaServer &server, const QString &videoId, double videoSeconds,
                        const QList<SponsorSegment> &segments);

// Writes `folder`/yt-dlp: runs the real yt-dlp with the arguments given; after a metadata step
// (--write-info-json) it marks the info file as YouTube's extractor writes it ("youtube",
// "Youtube", `videoId`), so the media step that loads it asks the SponsorBlock API. Put
// `folder` first on PATH. False when it cannot be written.
bool writeYouTubeMetadataStandIn(const QString &folder, const QString &realYtDlp, const QString &videoId);
