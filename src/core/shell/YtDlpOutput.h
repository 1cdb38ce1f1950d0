#pragma once

#include <QString>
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
// Whether a progress step is worth writing to the record: reaching 100, or more than ten
// points past the stored percentage (a download writes its record about ten times).
bool isProgressStep(double percent, double storedPercent);
} // namespace YtDlpOutput
