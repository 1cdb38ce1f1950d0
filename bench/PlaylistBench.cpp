// SPDX-License-Identifier: GPL-3.0-or-later
// Playlist dialog: how long from the end of the tool's run (its info file on disk) to the
// dialog on screen, and what the entries cost in memory, for playlists of growing size.
// Run offscreen: QT_QPA_PLATFORM=offscreen build/bench/lumora_playlist_bench
#include "base/AppLocalizations.h"
#include "base/Localization.h"
#include "explorer/ListVideoInPlaylist.h"
#include "explorer/PlaylistEntryModel.h"
#include "model/PlaylistPage.h"
#include "shell/PlaylistFetcher.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QTemporaryDir>
#include <cstdio>
#include <unistd.h>

namespace {
// A flat entry as yt-dlp writes it for a video site: link, title, uploader, two thumbnails.
QByteArray entryJson(int number)
{
    const QByteArray n = QByteArray::number(number);
    return "{\"_type\": \"url\", \"ie_key\": \"Youtube\", \"id\": \"video" + n +
           "\", \"url\": \"https://www.youtube.com/watch?v=video" + n + "\", \"title\": \"Entry number " + n +
           " of the playlist, with a title of usual length\", \"description\": null, \"duration\": 213.0, "
           "\"channel_id\": \"UCabcdefghijklmnop\", \"channel\": \"Some channel\", \"view_count\": 123456, "
           "\"thumbnails\": [{\"url\": \"https://i.ytimg.com/vi/video" + n + "/hqdefault.jpg?sqp=a\", \"height\": 94, "
           "\"width\": 168}, {\"url\": \"https://i.ytimg.com/vi/video" + n + "/hqdefault.jpg?sqp=b\", \"height\": 188, "
           "\"width\": 336}], \"timestamp\": 1630946700.0, \"uploader\": \"Someone\"}";
}

QByteArray playlistJson(int from, int count, int total)
{
    QByteArray entries;
    for (int i = 0; i < count; ++i)
        entries += (i ? "," : "") + entryJson(from + i);
    return "{\"_type\": \"playlist\", \"title\": \"Bench playlist\", \"playlist_count\": " + QByteArray::number(total) +
           ", \"entries\": [" + entries + "]}";
}

long residentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// From the info file on disk to the dialog painted: read, parse, build, show.
double showDialog(const QString &infoPath, QWidget &window, ListVideoInPlaylist *&dialog)
{
    QElapsedTimer clock;
    clock.start();
    QFile file(infoPath);
    file.open(QIODevice::ReadOnly);
    const PlaylistPage page = PlaylistPage::fromInfoJson(file.readAll());
    dialog = new ListVideoInPlaylist(page, {}, {}, &window);
    dialog->open();
    dialog->view()->viewport()->repaint();
    QApplication::processEvents();
    return clock.nsecsElapsed() / 1e6;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    installLocalizations(lookupAppLocalizations({QStringLiteral("en"), {}}));
    QWidget window;
    window.resize(1200, 900);
    window.show();
    QTemporaryDir folder;

    std::printf("Playlist dialog, from the tool's end (info file on disk) to the dialog painted\n");
    std::printf("%10s %12s %12s %14s %16s\n", "playlist", "first page", "show (ms)", "all pages (ms)",
                "memory (KiB)");
    for (int total : {50, 250, 1000, 4000}) {
        const int first = qMin(total, PlaylistFetcher::pageSize);
        const QString infoPath = folder.filePath(QStringLiteral("first.info.json"));
        QFile out(infoPath);
        out.open(QIODevice::WriteOnly);
        out.write(playlistJson(1, first, total));
        out.close();
        // Warm-up so fonts and styles are loaded once, as in the running program.
        ListVideoInPlaylist *dialog = nullptr;
        delete (showDialog(infoPath, window, dialog), dialog);

        const long before = residentKiB();
        const double shown = showDialog(infoPath, window, dialog);

        // The rest, page by page, as "Load more" appends them (each page parsed from JSON).
        QElapsedTimer clock;
        clock.start();
        for (int start = first + 1; start <= total; start += PlaylistFetcher::pageSize) {
            const int count = qMin(PlaylistFetcher::pageSize, total - start + 1);
            const PlaylistPage page = PlaylistPage::fromInfoJson(playlistJson(start, count, total), start);
            dialog->model()->appendEntries(page.entries);
        }
        dialog->view()->scrollToBottom();
        dialog->view()->viewport()->repaint();
        QApplication::processEvents();
        const double rest = clock.nsecsElapsed() / 1e6;
        const long after = residentKiB();
        if (dialog->model()->rowCount() != total) {
            std::fprintf(stderr, "expected %d rows, got %d\n", total, dialog->model()->rowCount());
            return 1;
        }
        std::printf("%10d %12d %12.1f %14.1f %16ld\n", total, first, shown, rest, after - before);
        delete dialog;
    }
    return 0;
}
