// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>
#include <QVersionNumber>

// Reading the versions the tools report.
namespace ToolVersion {
// yt-dlp's version is its release date: "2025.11.12", nightly builds add ".123456".
// Invalid when the text is no such date.
QDate ytDlpDate(const QString &version);
// Whether `candidate` is a later yt-dlp than `installed` (by date, then by the build number).
bool isNewerYtDlp(const QString &candidate, const QString &installed);
// The first line of `deno --version` ("deno 2.5.6 (stable, …)"), of `node --version`
// ("v22.11.0") or a release tag ("v2.5.6"); null when none is found.
QVersionNumber runtimeVersion(const QString &output);
// The version in `ffmpeg -version`'s first line ("ffmpeg version 5.1.6-0+deb12u1 …").
QString ffmpegVersion(const QString &output);
// The first non-blank line, trimmed.
QString firstLine(const QString &output);
} // namespace ToolVersion
