// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ChapterCut.h"

#include <QStringList>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace {
// The characters ffmpeg's metadata format reads specially, each behind a backslash.
QString escaped(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        // Each special character gets one backslash in front of it: a title "A=B" is written as
        // "A\=B".
        if (c == QLatin1Char('=') || c == QLatin1Char(';') || c == QLatin1Char('#') || c == QLatin1Char('\\') ||
            c == QLatin1Char('\n'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

qint64 milliseconds(double seconds)
{
    // Rounds to the nearest millisecond: 1.0016 s gives 1002.
    return std::llround(seconds * 1000.0);
}
} // namespace

QList<Chapter> ChapterCut::fromInfoJson(const QString &json)
{
    // With exceptions turned off, parse returns a discarded value instead of throwing, and
    // is_object() rejects it, so broken JSON gives an empty list.
    const nlohmann::json info = nlohmann::json::parse(json.toStdString(), nullptr, false);
    if (!info.is_object())
        return {};
    const auto list = info.find("chapters");
    if (list == info.end() || !list->is_array())
        return {};
    QList<Chapter> chapters;
    for (const nlohmann::json &entry : *list) {
        // A single entry without a numeric start and end discards the whole list, not just that
        // entry.
        if (!entry.is_object() || !entry.value("start_time", nlohmann::json()).is_number() ||
            !entry.value("end_time", nlohmann::json()).is_number())
            return {};
        Chapter chapter{entry["start_time"].get<double>(), entry["end_time"].get<double>(), QString()};
        // A missing or non-string title leaves the title empty, and ffmetadata() then writes no
        // title line for it.
        if (const auto title = entry.find("title"); title != entry.end() && title->is_string())
            chapter.title = QString::fromStdString(title->get<std::string>());
        chapters.append(chapter);
    }
    return chapters;
}

QList<Chapter> ChapterCut::fromSponsorBlockReport(const QString &reportText)
{
    // Only the last non-empty line is parsed, and SkipEmptyParts keeps a trailing newline from
    // making that last line empty.
    const QStringList lines = reportText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QList<Chapter>() : fromInfoJson(lines.constLast());
}

QList<Chapter> ChapterCut::keptPart(const QList<Chapter> &chapters, const TimeWindow &window)
{
    QList<Chapter> kept;
    for (const Chapter &chapter : chapters) {
        // keptSpan decides whether a chapter is dropped, shifted or clipped. The kept chapters
        // keep their order and their titles.
        if (const std::optional<TimeWindow::Span> span = window.keptSpan(chapter.start, chapter.end))
            kept.append({span->from, span->to, chapter.title});
    }
    return kept;
}

QString ChapterCut::ffmetadata(const QList<Chapter> &chapters)
{
    QString text = QStringLiteral(";FFMETADATA1\n");
    for (const Chapter &chapter : chapters) {
        // TIMEBASE=1/1000 makes START and END milliseconds: a chapter from 1.5 s to 3 s is written
        // as START=1500 and END=3000.
        text += QStringLiteral("[CHAPTER]\nTIMEBASE=1/1000\nSTART=%1\nEND=%2\n")
                    .arg(milliseconds(chapter.start))
                    .arg(milliseconds(chapter.end));
        if (!chapter.title.isEmpty())
            text += QStringLiteral("title=") + escaped(chapter.title) + QLatin1Char('\n');
    }
    return text;
}
