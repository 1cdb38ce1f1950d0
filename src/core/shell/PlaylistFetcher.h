// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/PlaylistPage.h"
#include "model/ToolPaths.h"
#include "shell/LineChannel.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <stdexcept>

class ProcessRunner;

// A playlist could not be listed. what() is "Error", as the user is told; detail() says why,
// for the log and the command line.
class PlaylistFetchError : public std::runtime_error
{
public:
    explicit PlaylistFetchError(QString detail) : std::runtime_error("Error"), m_detail(std::move(detail)) {}
    const QString &detail() const { return m_detail; }

private:
    QString m_detail;
};

// Lists a playlist's entries with yt-dlp without resolving or downloading them, a page of 50
// at a time. Each query runs in a private temporary folder of its own, where yt-dlp writes the
// playlist's info file; the folder is removed when the query ends, however it ends, so two
// queries (two windows, or the window and `lumora`) never read each other's file.
class PlaylistFetcher final : public QObject
{
    Q_OBJECT
public:
    static constexpr int pageSize = 50;

    // Runs `tools.ytDlp`, with --js-runtimes when `tools.jsRuntime` is not empty and the
    // cookies of `tools.cookies` when the link is for one of their sites.
    explicit PlaylistFetcher(ToolPaths tools, QObject *parent = nullptr);
    ~PlaylistFetcher() override;

    // The whole command line: the tool, the link as one argument, the page's positions, and
    // the output name whose info file is `outputName` with ".json" replaced by ".info.json",
    // then the cookies' options when the link is for one of their sites.
    static QString buildCommandPlaylist(const QString &ytDlpPath, const QString &link, const QString &outputName,
                                        int start = 1, const QString &jsRuntime = {}, const CookieChoice &cookies = {});

    // The page of entries from position `start` on. Throws PlaylistFetchError on any failure:
    // the link is not a web link, the tool fails or is stopped, the info file is missing or
    // not a playlist's.
    QCoro::Task<PlaylistPage> fetchPlaylist(QString link, int start = 1);
    // Stops a query under way; its fetch fails.
    void cancel();
    bool isFetching() const { return !m_runner.isNull(); }

Q_SIGNALS:
    // Each line the tool writes to its standard output.
    void outputLine(const QString &line);

private:
    ToolPaths m_tools;
    LineChannel m_lines;
    QPointer<ProcessRunner> m_runner;
};
