// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/RemovedSegments.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace {
// Far beyond any media length in seconds, so within(0, kEndOfMedia) counts every span in full.
constexpr double kEndOfMedia = 1e12;

// Falls back when the key is absent or its value is not a number.
double number(const nlohmann::json &object, const char *key, double fallback)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_number() ? it->get<double>() : fallback;
}
} // namespace

RemovedSegments::RemovedSegments(QList<Span> spans)
{
    // Sorting by start lets the pass compare each span only with the last one kept. Example:
    // {15,30},{10,20},{30,40},{50,45} gives {10,40}: spans that touch merge, and the reversed one
    // is dropped.
    std::sort(spans.begin(), spans.end(), [](const Span &a, const Span &b) { return a.start < b.start; });
    for (const Span &span : spans) {
        if (span.end <= span.start)
            continue;
        if (!m_spans.isEmpty() && m_spans.last().end >= span.start)
            m_spans.last().end = std::max(m_spans.last().end, span.end);
        else
            m_spans.append(span);
    }
}

RemovedSegments RemovedSegments::fromReport(const QString &reportText, const QStringList &removedCategories,
                                            qint64 mediaLength)
{
    const QStringList lines = reportText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return {};
    // Only the last non-empty line is parsed; a parse failure yields a non-object instead of
    // throwing, so it returns empty.
    const nlohmann::json report = nlohmann::json::parse(lines.last().toStdString(), nullptr, false);
    if (!report.is_object())
        return {};
    const auto chapters = report.find("sponsorblock_chapters");
    if (chapters == report.end() || !chapters->is_array())
        return {};
    QList<Span> spans;
    for (const nlohmann::json &chapter : *chapters) {
        const auto category = chapter.find("category");
        if (!chapter.is_object() || category == chapter.end() || !category->is_string() ||
            !removedCategories.contains(QString::fromStdString(category->get<std::string>())))
            continue;
        // A missing time becomes 0; a span left with end not after start is dropped by the
        // constructor.
        spans.append({number(chapter, "start_time", 0), number(chapter, "end_time", 0)});
    }
    RemovedSegments removed(spans);
    // yt-dlp sets the duration to what is left after a cut; the same duration means no cut.
    const double reported = number(report, "duration", -1);
    // A missing duration gives empty. Example: media of 600 s and a reported 600.3 mean nothing
    // was cut; an unknown length of 0 trusts the report.
    if (reported < 0 || (mediaLength > 0 && std::abs(double(mediaLength) - reported) < 0.5))
        return {};
    return removed;
}

double RemovedSegments::within(double from, double to) const
{
    double seconds = 0;
    // Adds the overlap of [from, to] with each span, clamped at zero. With {10,40}, within(0, 25)
    // is 15.
    for (const Span &span : m_spans)
        seconds += std::max(0.0, std::min(to, span.end) - std::max(from, span.start));
    return seconds;
}

TimeWindow RemovedSegments::map(const TimeWindow &window) const
{
    TimeWindow mapped;
    // Subtracts what was removed before the point and rounds. With {10,40}, start 50 becomes 20
    // and start 25 becomes 10.
    mapped.start = std::llround(double(window.start) - within(0, double(window.start)));
    if (window.end)
        mapped.end = std::llround(double(*window.end) - within(0, double(*window.end)));
    return mapped;
}

qint64 RemovedSegments::shortened(qint64 mediaLength) const
{
    // An unknown (zero or negative) length is returned unchanged.
    if (mediaLength <= 0)
        return mediaLength;
    return std::llround(double(mediaLength) - within(0, kEndOfMedia));
}
