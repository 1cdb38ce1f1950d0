// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

// A download that failed because yt-dlp is out of date asks for a tool check at once instead
// of waiting for the daily one, at most once an hour. The time is kept in a small file of
// the resource folder, read afresh each time, so that the window and any `lumora` running
// beside it agree (the settings container is read once per process and written whole).
class OutOfDateCheck final
{
public:
    using Clock = std::function<QDateTime()>;
    static QString fileName() { return QStringLiteral("out-of-date-checked-at"); }
    static constexpr qint64 intervalSeconds = 60 * 60;

    // `runCheck` starts the tool check (ToolUpdateFlow::check) without waiting for it, and
    // says whether it did (none runs while automatic updates are off).
    OutOfDateCheck(QString resourceDir, std::function<bool()> runCheck);
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // Called for each download failure; checks when `rawError` says yt-dlp is out of date
    // (or has no JavaScript runtime) and the last such check is an hour old. Returns whether
    // it checked; only a check that ran is remembered.
    bool onFailure(const QString &rawError);
    // When the last such check was asked for, by any process; invalid when never.
    QDateTime lastCheck() const;

private:
    QString m_stampFile;
    std::function<bool()> m_runCheck;
    Clock m_clock;
};
