// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/SponsorBlockChoice.h"

#include <QString>

// yt-dlp's SponsorBlock options for the media step (each beginning with a space); empty when
// the choice asks for nothing. yt-dlp acts only for its YouTube extractor ("SponsorBlock is
// not supported for …" otherwise); it asks `api` + "/api/skipSegments/" + the first four hex
// digits of the SHA-256 of the video id, with the categories as a JSON list.
namespace SponsorBlockArguments {
// The file, in the work folder, that yt-dlp writes after its post-processing: one line of
// JSON with the media's "duration" as it is then and the "sponsorblock_chapters" it found.
QString reportFile(const QString &workFolder);

// `reportFile` is passed through templatePath by the caller's rules: "%" doubled.
QString forDownload(const SponsorBlockChoice &choice, const QString &api, const QString &reportFile);
} // namespace SponsorBlockArguments
