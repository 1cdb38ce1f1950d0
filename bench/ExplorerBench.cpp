// SPDX-License-Identifier: GPL-3.0-or-later
// Explorer benchmark, run on demand (offscreen): a library of 10,000 and of 100,000 records
// with small metadata and three downloads reporting progress. For each size it prints
// - the time from creating the explorer on the Download folder to its first painted rows, and
//   the longest turn of the event loop while the rest of the list is read (in pages);
// - the GUI-thread time of one progress update: a stored step (the store write and everything
//   it sets off, repaint included), a live percentage between steps, and a step written by
//   another process;
// - frame times while scrolling through the whole list, thumbnails served from the cache, and
//   the GUI thread's own CPU time in them (a frame much longer than its CPU time was waiting
//   for the machine, not painting);
// - resident memory with the folder open.
// Then it deletes a folder of 5,000 records (each with its file in the download folder) while
// two explorers show it (the Download folder and the folder's parent), and prints the time the
// GUI thread spends on it and how many change notifications it sent.
// It asserts no timing; a failed correctness check makes it exit non-zero.
//
// Usage: lumora_explorer_bench [record-count ...] [--folder-deletion N]
//   (default: 10000 100000, and a folder of 5000; with only --folder-deletion, only that runs;
//   N = 0 leaves it out)

#include "LibrarySeed.h"
#include "base/AppTheme.h"
#include "base/Localization.h"
#include "base/Router.h"
#include "data/LibraryStore.h"
#include "data/sqlite/SqliteConnection.h"
#include "explorer/ExplorerPage.h"
#include "explorer/FolderRowReader.h"
#include "net/HttpClient.h"
#include "registry/ServiceRegistry.h"
#include "services/DownloadManager.h"
#include "services/FileService.h"
#include "services/FolderRemoval.h"
#include "startup/AppPaths.h"
#include "widgets/FolderListModel.h"
#include "widgets/ThumbnailCache.h"
#include "widgets/YdlFileItem.h"
#include "window/AppServices.h"
#include "window/ScreenParts.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {
using LibrarySeed::thumbnailUrl;
constexpr int kThumbnails = LibrarySeed::thumbnails;
constexpr int kRunning = LibrarySeed::running;
constexpr int kProgressSteps = 60;
constexpr int kElsewhereSteps = 20;
double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Stats
{
    double median = 0, p95 = 0, max = 0;
};

Stats statsOf(std::vector<double> samples)
{
    Stats stats;
    if (samples.empty())
        return stats;
    std::sort(samples.begin(), samples.end());
    const size_t n = samples.size();
    stats.median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    stats.p95 = samples[size_t(std::ceil(0.95 * double(n))) - 1];
    stats.max = samples.back();
    return stats;
}

double residentMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// The pictures in the disk cache and then in memory, as after a first look at the list.
bool warmThumbnails(ThumbnailCache &cache, const QSize &pixels)
{
    QDir().mkpath(cache.diskFolder());
    for (int i = 0; i < kThumbnails; ++i) {
        QImage picture(480, 270, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(i * 360 / kThumbnails, 160, 200));
        picture.save(cache.diskPath(thumbnailUrl(i)), "JPG", 85);
    }
    QElapsedTimer clock;
    clock.start();
    int ready = 0;
    while (ready < kThumbnails && clock.elapsed() < 60000) {
        ready = 0;
        for (int i = 0; i < kThumbnails; ++i)
            ready += cache.thumbnail(thumbnailUrl(i), pixels).isNull() ? 0 : 1;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return ready == kThumbnails;
}

// Paints and processes until the event queue is empty.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

class PaintWatcher final : public QObject
{
public:
    bool painted = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

int runFor(int count, const QString &base)
{
    const QString folder = base + QStringLiteral("/library-%1").arg(count);
    AppPaths::set(folder + QStringLiteral("/resources"), folder + QStringLiteral("/documents"));
    ServiceRegistry registry;
    AppServices::start(registry);
    auto store = registry.get<LibraryStore>();
    QElapsedTimer seeding;
    seeding.start();
    LibrarySeed::seed(store->databasePath(), folder + QStringLiteral("/documents/Lumora"), count);
    const double seedMs = msSince(seeding);
    // The seeding was another connection's write: taken in now, not in the middle of a figure.
    store->checkOtherProcesses();

    auto thumbnails =
        registry.registerService(std::make_shared<ThumbnailCache>(*registry.get<HttpClient>(),
                                                                  folder + QStringLiteral("/thumbnails")));
    const FolderListStyle style = FolderListStyle::from(QApplication::palette(), QApplication::font(),
                                                        FolderListStyle::Form::full, 1.0);
    if (!warmThumbnails(*thumbnails, YdlFileItem::thumbnailSize(style))) {
        std::fprintf(stderr, "thumbnails did not load\n");
        return 1;
    }
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    const double baseMb = residentMb();

    // Time to the first painted rows of the Download folder.
    QWidget window;
    window.resize(1000, 600);
    window.show();
    settle();
    Router router(Router::sidebar(RootFolderId::download));
    QElapsedTimer opening;
    opening.start();
    auto *page = new ExplorerPage(ScreenParts::explorer(registry), router, RootFolderId::download, &window);
    page->resize(window.size());
    PaintWatcher watcher;
    page->listView()->viewport()->installEventFilter(&watcher);
    page->show();
    double firstRowsMs = -1;
    double firstRowsCpuMs = -1;
    const double openingCpu = threadCpuMs();
    // Each turn of the event loop after the first rows: the longest is what a person would feel.
    std::vector<double> restSteps;
    std::vector<double> restStepsCpu;
    while (opening.elapsed() < 30000) {
        QElapsedTimer step;
        step.start();
        const double stepCpu = threadCpuMs();
        QCoreApplication::processEvents();
        if (firstRowsMs >= 0) {
            restSteps.push_back(msSince(step));
            restStepsCpu.push_back(threadCpuMs() - stepCpu);
        }
        if (firstRowsMs < 0 && page->model()->rowCount() > 0 && watcher.painted) {
            firstRowsMs = msSince(opening);
            firstRowsCpuMs = threadCpuMs() - openingCpu;
        }
        // The whole list is read after the first rows are painted.
        if (firstRowsMs >= 0 && page->model()->rowCount() == count)
            break;
        watcher.painted = false;
    }
    const double allRowsMs = msSince(opening);
    const double allRowsCpuMs = threadCpuMs() - openingCpu;
    if (page->model()->rowCount() != count) {
        std::fprintf(stderr, "the Download folder lists %d of %d records\n", page->model()->rowCount(), count);
        return 1;
    }
    settle();
    // What listing the rest took in one step before it was read in pages, and what a change of
    // what the folder lists still costs: the whole list read again.
    QElapsedTimer wholeRead;
    wholeRead.start();
    const double wholeReadCpu = threadCpuMs();
    page->rowReader()->readAll();
    const double wholeReadMs = msSince(wholeRead);
    const double wholeReadCpuMs = threadCpuMs() - wholeReadCpu;
    settle();

    // Progress of the three running downloads: stored steps and live percentages.
    FolderListModel *model = page->model();
    QList<qint64> running;
    for (int row = 0; row < kRunning; ++row)
        running.append(model->index(row).data(FolderListRole::id).toLongLong());
    std::vector<double> stored, live;
    for (int step = 0; step < kProgressSteps; ++step) {
        const qint64 id = running.at(step % kRunning);
        YdlFile record = *store->getFile(id);
        record.percentDownloaded = 20 + step;
        QElapsedTimer clock;
        clock.start();
        store->updateFile(record);
        settle();
        stored.push_back(msSince(clock));
        clock.restart();
        model->setProgress(id, 20.5 + step);
        settle();
        live.push_back(msSince(clock));
    }
    const int shown = model->rowOfFile(running.first());
    if (shown < 0 || std::abs(model->index(shown).data(FolderListRole::percent).toDouble() - (20 + kProgressSteps - 3)) > 1.01) {
        std::fprintf(stderr, "progress did not reach the row\n");
        return 1;
    }

    // A progress step written by another process (the command line downloading meanwhile):
    // noticed by the store's check, only the record it changed is read and its row repainted.
    std::vector<double> elsewhere;
    {
        SqliteConnection other(store->databasePath());
        auto write = other.prepare("UPDATE YdlFile SET percentDownloaded = ?1 WHERE id = ?2");
        for (int step = 0; step < kElsewhereSteps; ++step) {
            write.reset();
            write.bind(1, 30.0 + step).bind(2, running.at(step % kRunning)).run();
            QElapsedTimer clock;
            clock.start();
            store->checkOtherProcesses();
            settle();
            elsewhere.push_back(msSince(clock));
        }
    }

    // Scrolling through the whole list, one screen per frame.
    QScrollBar *bar = page->listView()->verticalScrollBar();
    QWidget *viewport = page->listView()->viewport();
    std::vector<double> frames, frameCpu;
    const int stepPx = viewport->height();
    for (int value = 0; value <= bar->maximum(); value += stepPx) {
        QElapsedTimer clock;
        const double cpuBefore = threadCpuMs();
        clock.start();
        bar->setValue(value);
        viewport->repaint();
        frames.push_back(msSince(clock));
        frameCpu.push_back(threadCpuMs() - cpuBefore);
    }
    settle();
    const double openMb = residentMb();

    const Stats storedStats = statsOf(stored);
    const Stats liveStats = statsOf(live);
    const Stats elsewhereStats = statsOf(elsewhere);
    const Stats frameStats = statsOf(frames);
    const Stats frameCpuStats = statsOf(frameCpu);
    const auto overBudget = std::count_if(frames.cbegin(), frames.cend(), [](double ms) { return ms > 16.0; });
    std::printf("records %d (library seeded in %.0f ms)\n", count, seedMs);
    std::printf("  first rows of Download:        %8.1f ms, GUI-thread CPU %.1f ms (all %d rows listed at %.1f ms,"
                " CPU %.1f ms)\n",
                firstRowsMs, firstRowsCpuMs, count, allRowsMs, allRowsCpuMs);
    const Stats restStats = statsOf(restSteps);
    const Stats restCpuStats = statsOf(restStepsCpu);
    std::printf("  steps listing the rest:        median %6.3f  max %6.3f ms, GUI-thread CPU max %6.3f ms  (%zu turns of"
                " the event loop; target: none growing with the library)\n",
                restStats.median, restStats.max, restCpuStats.max, restSteps.size());
    std::printf("  whole list read again at once: %8.1f ms, GUI-thread CPU %.1f ms  (so was the rest before it came in"
                " pages; still so when what the folder lists changes)\n",
                wholeReadMs, wholeReadCpuMs);
    std::printf("  stored progress step (GUI):    median %6.3f  p95 %6.3f  max %6.3f ms  (%d steps)\n",
                storedStats.median, storedStats.p95, storedStats.max, kProgressSteps);
    std::printf("  live percentage (GUI):         median %6.3f  p95 %6.3f  max %6.3f ms\n", liveStats.median,
                liveStats.p95, liveStats.max);
    std::printf("  another process's step (GUI):  median %6.3f  p95 %6.3f  max %6.3f ms  (%d steps; target: under 2 ms)\n",
                elsewhereStats.median, elsewhereStats.p95, elsewhereStats.max, kElsewhereSteps);
    std::printf("  scrolling frames:              median %6.3f  p95 %6.3f  max %6.3f ms  (%zu frames)\n",
                frameStats.median, frameStats.p95, frameStats.max, frames.size());
    std::printf("    GUI-thread CPU in a frame:   median %6.3f  p95 %6.3f  max %6.3f ms  (frames over 16 ms: %td)\n",
                frameCpuStats.median, frameCpuStats.p95, frameCpuStats.max, overBudget);
    std::printf("  resident memory, folder open:  %8.1f MB (%.1f MB before opening; records read and kept: %d)\n",
                openMb, baseMb, model->cachedRecordCount());
    std::fflush(stdout);
    delete page;
    return 0;
}

// A user folder under Collections holding `count` records, each also in All, Download and
// Video, each with its own file in the download folder ("Clip <i>_<id>.mp4"). Beside them: a
// record outside the folder sharing the file of the folder's first record, and files of the
// user's own. Returns the folder's id.
qint64 seedFolder(const QString &databasePath, const QString &downloadFolder, int count, qint64 *sharedId,
                  QString *sharedPath)
{
    QDir().mkpath(downloadFolder);
    for (int i = 0; i < 200; ++i) {
        QFile own(downloadFolder + QStringLiteral("/holiday %1.mp4").arg(i));
        if (own.open(QIODevice::WriteOnly))
            own.write("the user's own");
    }
    SqliteConnection db(databasePath);
    WriteTransaction transaction(db);
    auto folder = db.prepare("INSERT INTO YdlFolder (name, imageUrl, type, parentFolderId) "
                             "VALUES ('Big', 'assets/svg/ic_folder.svg', 6, 5)");
    folder.run();
    const qint64 folderId = db.lastInsertId();
    auto file = db.prepare(
        LUMORA_INSERT_FILE_ROW
        "VALUES (?1, '', ?2, 'mp4', '720', '14-6-2025', 100, 3, '', 61, '', '', '', ?1, '', '')");
    auto setPath = db.prepare("UPDATE YdlFile SET path = ?1 WHERE id = ?2");
    auto meta = db.prepare("INSERT INTO YdlFileMetaData (fileId, metaData) VALUES (?1, ?2)");
    auto position = db.prepare("SELECT coalesce(max(position), 0) + 1 FROM YdlFolder_files WHERE folderId = ?1");
    auto link = db.prepare("INSERT INTO YdlFolder_files (folderId, position, fileId) VALUES (?1, ?2, ?3)");
    auto parent = db.prepare("INSERT INTO YdlFile_parentFolders (fileId, position, folderId) VALUES (?1, ?2, ?3)");
    const auto add = [&](const QString &title, const QList<qint64> &folders, const QString &path) {
        file.reset();
        file.bind(1, title).bind(2, QString(QStringLiteral("https://media.invalid/watch?v=") + title)).run();
        const qint64 id = db.lastInsertId();
        const QString own = path.isEmpty() ? downloadFolder + QStringLiteral("/%1_%2.mp4").arg(title).arg(id) : path;
        setPath.reset();
        setPath.bind(1, own).bind(2, id).run();
        meta.reset();
        meta.bind(1, id).bind(2, QStringLiteral("{\"title\": \"%1\", \"duration\": 61}").arg(title)).run();
        qint64 order = 0;
        for (qint64 target : folders) {
            position.reset();
            position.bind(1, target);
            position.step();
            const qint64 next = position.integer(0);
            link.reset();
            link.bind(1, target).bind(2, next).bind(3, id).run();
            parent.reset();
            parent.bind(1, id).bind(2, ++order).bind(3, target).run();
        }
        QFile media(own);
        if (!media.exists() && media.open(QIODevice::WriteOnly))
            media.write("media");
        return std::make_pair(id, own);
    };
    QString firstPath;
    for (int i = 0; i < count; ++i) {
        const auto [id, path] = add(QStringLiteral("Clip %1").arg(i), {1, 6, 3, folderId}, {});
        if (i == 0)
            firstPath = path;
    }
    *sharedId = add(QStringLiteral("Shared"), {1, 6, 3}, firstPath).first;
    *sharedPath = firstPath;
    transaction.commit();
    return folderId;
}

QCoro::Task<void> deleteAndSignal(FolderRemoval &removal, qint64 folderId, QList<qint64> *keptElsewhere, bool *done)
{
    *keptElsewhere = co_await removal.deleteFolder(folderId);
    *done = true;
}

int runFolderDeletion(int count, const QString &base)
{
    const QString folder = base + QStringLiteral("/deletion-%1").arg(count);
    AppPaths::set(folder + QStringLiteral("/resources"), folder + QStringLiteral("/documents"));
    ServiceRegistry registry;
    AppServices::start(registry);
    auto store = registry.get<LibraryStore>();
    auto files = registry.get<FileService>();
    qint64 sharedId = 0;
    QString sharedPath;
    const qint64 folderId = seedFolder(store->databasePath(), files->baseDir(), count, &sharedId, &sharedPath);
    store->checkOtherProcesses();

    // The Download folder and the folder's parent are shown while it goes.
    QWidget window;
    window.resize(1000, 600);
    window.show();
    Router router(Router::sidebar(RootFolderId::download));
    auto *downloads = new ExplorerPage(ScreenParts::explorer(registry), router, RootFolderId::download, &window);
    downloads->resize(window.size());
    downloads->show();
    auto *collections = new ExplorerPage(ScreenParts::explorer(registry), router, RootFolderId::collections);
    collections->resize(window.size());
    collections->show();
    settle();
    if (downloads->model()->fileCount() != count + 1 || collections->model()->folderCount() != 1) {
        std::fprintf(stderr, "the explorers do not show the folder's %d records\n", count);
        return 1;
    }

    int fileBatches = 0, folderBatches = 0, listUpdates = 0;
    QObject::connect(store.get(), &LibraryStore::filesChanged, [&fileBatches] { ++fileBatches; });
    QObject::connect(store.get(), &LibraryStore::foldersChanged, [&folderBatches] { ++folderBatches; });
    for (FolderListModel *model : {downloads->model(), collections->model()}) {
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, [&listUpdates] { ++listUpdates; });
        QObject::connect(model, &QAbstractItemModel::modelReset, [&listUpdates] { ++listUpdates; });
    }

    FolderRemoval removal(*store, *registry.get<DownloadManager>(), *files);
    bool done = false;
    QList<qint64> keptElsewhere;
    QElapsedTimer clock;
    const double cpuBefore = threadCpuMs();
    clock.start();
    auto deleting = deleteAndSignal(removal, folderId, &keptElsewhere, &done);
    while (!done && clock.elapsed() < 30 * 60 * 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    settle();
    const double wallMs = msSince(clock);
    const double cpuMs = threadCpuMs() - cpuBefore;

    const bool recordsGone = store->getAllFileInParentFolder(folderId).isEmpty() && store->getAllFiles().size() == 1;
    int mediaLeft = 0;
    for (const QString &path : files->listFiles())
        mediaLeft += QFileInfo(path).fileName().startsWith(QStringLiteral("Clip ")) ? 1 : 0;
    if (!done || !keptElsewhere.isEmpty() || !recordsGone || store->getFolderById(folderId) || !store->getFile(sharedId) ||
        !QFile::exists(sharedPath) || mediaLeft != 1 || downloads->model()->fileCount() != 1 ||
        collections->model()->folderCount() != 0) {
        std::fprintf(stderr, "the folder was not deleted as it should be (done %d, records gone %d, files left %d)\n",
                     done, recordsGone, mediaLeft);
        return 1;
    }
    std::printf("deleting a folder of %d records, two explorers open\n", count);
    std::printf("  GUI thread:                    %8.1f ms wall, %8.1f ms CPU\n", wallMs, cpuMs);
    std::printf("  change notifications:          %d of files, %d of folders; list updates: %d\n", fileBatches,
                folderBatches, listUpdates);
    std::fflush(stdout);
    delete collections;
    delete downloads;
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir base;
    qputenv("XDG_CACHE_HOME", base.path().toLocal8Bit() + "/cache");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    installLocalizations(lookupAppLocalizations(LocaleCode::fromString(QStringLiteral("en"))));
    const VisualTheme theme = AppTheme::lightTheme();
    QApplication::setPalette(theme.palette);
    app.setStyleSheet(theme.styleSheet);
    QList<int> counts;
    int folderRecords = 5000;
    bool folderOnly = false;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == QLatin1String("--folder-deletion") && i + 1 < argc) {
            folderRecords = QString::fromLocal8Bit(argv[++i]).toInt();
            folderOnly = true;
        } else {
            counts.append(argument.toInt());
        }
    }
    if (counts.isEmpty() && !folderOnly)
        counts = {10000, 100000};
    for (int count : std::as_const(counts))
        if (count <= 0 || runFor(count, base.path()) != 0)
            return 1;
    if (folderRecords > 0 && runFolderDeletion(folderRecords, base.path()) != 0)
        return 1;
    return 0;
}
