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
