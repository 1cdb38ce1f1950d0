// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ToolPaths.h"

#include <QString>

// The stand-in tools of tests/support/fake-tools (yt-dlp, ffmpeg, ffprobe), which play their
// parts as the FAKE_* variables tell them (see each script).
class FakeTools final
{
public:
    // Copies them into `toolFolder` (the application's own tool folder, or any other), clears
    // every FAKE_* variable and has them log their calls into a fresh folder.
    explicit FakeTools(const QString &toolFolder);

    ToolPaths paths() const;
    QString logFolder() const { return m_log; }
    // What yt-dlp was called with: every argument on a line, each call ending with "--".
    QString ytDlpCalls() const;
    QString ffmpegCalls() const;
    int ytDlpCallCount() const;
    // Hands out this metadata for the info command (FAKE_META).
    void useMeta(const QByteArray &json) const;
    // Downloads wait at a gate until it is opened (FAKE_GATE): while downloading the media,
    // or while fetching the metadata.
    enum class Step { info, download };
    void useGate(Step step = Step::download) const;
    // The download of record `id` has reached its gate.
    bool isWaiting(qint64 id) const;
    void openGate(qint64 id) const;
    void openAllGates() const;
    // A file under the log folder with this content; returns its path.
    QString writeFile(const QString &name, const QByteArray &content) const;

    static QString sourcePath(const QString &name);

private:
    QString m_folder;
    QString m_log;
};
