// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Reading yt-dlp's output lines.
namespace YtDlpOutput {
// The percentage of a "[download]  45.3% of …" line (a fraction is required: "100%" is no
// progress line); none for every other line.
std::optional<double> progressPercent(const QString &line);
// One of yt-dlp's own error lines ("ERROR: …"); a title or link holding the word is none.
bool isErrorLine(const QString &line);
// The message of an error line, without the "ERROR: " prefix and surrounding blanks.
QString errorMessage(const QString &line);
// The lines of a failure text, the words the process runner puts before a tool's own lines
// ("/usr/bin/yt-dlp exited with status 1: ") left out.
QStringList toolLines(const QString &text);
// Whether `text` is the process runner's account of a tool that failed, with its last lines.
bool isToolExit(const QString &text);
// The message of the first error line among `lines`; none when yt-dlp printed none.
std::optional<QString> errorMessageIn(const QStringList &lines);
// A message without the extractor and id yt-dlp puts first ("[generic] some-id: "): the id is
// made from the link and may hold any word.
QString withoutSource(const QString &message);
// A failure text as it is shown and kept: yt-dlp's error first, then its other lines (a
// warning before it explains little without it).
QString errorFirst(const QString &text);
// A "WARNING:" line that explains a later failure: no JavaScript runtime, or a signature or
// "n" challenge that could not be solved (the formats then go missing).
bool explainsFailure(const QString &line);
// Whether a progress step is worth writing to the record: reaching 100, or more than ten
// points past the stored percentage (a download writes its record about ten times).
bool isProgressStep(double percent, double storedPercent);

// What yt-dlp's verbose header says of the one JavaScript runtime it was given with
// --js-runtimes: "[debug] JS runtimes: node-22.11.0" accepts it, "… (unsupported)", "none" and
// "… (unknown)" do not. None when `lines` hold no such header line (a yt-dlp without runtimes).
struct JsRuntimeVerdict
{
    bool accepted = false;
    QString said; // what followed "JS runtimes: "
};
std::optional<JsRuntimeVerdict> jsRuntimeVerdict(const QStringList &lines);
} // namespace YtDlpOutput
