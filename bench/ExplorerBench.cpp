// Explorer benchmark, run on demand (offscreen): a library of 10,000 and of 100,000 records
// with small metadata and three downloads reporting progress. For each size it prints
// - the time from creating the explorer on the Download folder to its first painted rows;
// - the GUI-thread time of one progress update: a stored step (the store write and everything
//   it sets off, repaint included), a live percentage between steps, and a step written by
//   another process;
// - frame times while scrolling through the whole list, thumbnails served from the cache, and
//   the GUI thread's own CPU time in them (a frame much longer than its CPU time was waiting
//   for the machine, not painting);
// - resident memory with the folder open.
// It asserts no timing; a failed correctness check makes it exit non-zero.
//
// Usage: lumora_explorer_bench [record-count ...]   (default: 10000 100000)

#include "data/LibraryStore.h"
#include "data/sqlite/SqliteConnection.h"
#include "explorer/ExplorerPage.h"
#include "frame/AppServices.h"
#include "frame/AppTheme.h"
#include "frame/Localization.h"
#include "frame/Router.h"
#include "net/HttpClient.h"
#include "registry/ServiceRegistry.h"
#include "startup/AppPaths.h"
#include "widgets/FolderListModel.h"
#include "widgets/ThumbnailCache.h"
#include "widgets/YdlFileItem.h"

#include <QApplication>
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
constexpr int kThumbnails = 200;
constexpr int kRunning = 3;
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

QString thumbnailUrl(int i)
{
    return QStringLiteral("https://thumbs.invalid/%1.jpg").arg(i % kThumbnails);
}

// Fills the library in one transaction, as many downloads over time would have.
void seed(const QString &databasePath, const QString &mediaFolder, int count)
{
    QDir().mkpath(mediaFolder);
    QStringList media;
    for (int i = 0; i < kThumbnails; ++i) {
        media.append(mediaFolder + QStringLiteral("/clip %1.mp4").arg(i));
        QFile file(media.last());
        if (file.open(QIODevice::WriteOnly))
            file.write("media");
    }
    SqliteConnection db(databasePath);
    WriteTransaction transaction(db);
    auto file = db.prepare(
        "INSERT INTO YdlFile (title, path, url, format, videoQuality, updatedAt, percentDownloaded, status, error, "
        "duration, commandInfo, commandDownload, commnadFormatAndCut, metaTitle, metaThumbnail, metaArtists) "
        "VALUES (?1, ?2, ?3, ?4, '720', '14-6-2025', ?5, ?6, '', ?7, '', '', '', ?1, ?8, '')");
    auto meta = db.prepare("INSERT INTO YdlFileMetaData (fileId, metaData) VALUES (?1, ?2)");
    auto link = db.prepare("INSERT INTO YdlFolder_files (folderId, position, fileId) VALUES (?1, ?2, ?3)");
    auto parent = db.prepare("INSERT INTO YdlFile_parentFolders (fileId, position, folderId) VALUES (?1, ?2, ?3)");
    for (int i = 0; i < count; ++i) {
        const bool running = i >= count - kRunning;
        const QString title = QStringLiteral("Clip number %1 — a title of ordinary length").arg(i);
        const bool audio = i % 4 == 0;
        file.reset();
        file.bind(1, title).bind(2, running ? QString() : media.at(i % kThumbnails));
        file.bind(3, QStringLiteral("https://media.invalid/watch?v=%1").arg(i));
        file.bind(4, audio ? QStringLiteral("mp3") : QStringLiteral("mp4"));
        file.bind(5, running ? 20.0 : 100.0).bind(6, qint64(running ? 1 : 3)).bind(7, qint64(60 + i % 3000));
        file.bind(8, thumbnailUrl(i));
        file.run();
        const qint64 id = db.lastInsertId();
        meta.reset();
        meta.bind(1, id)
            .bind(2, QStringLiteral("{\"title\": \"%1\", \"thumbnail\": \"%2\", \"duration\": 61}").arg(title, thumbnailUrl(i)))
            .run();
        const qint64 folders[] = {1, 6, audio ? 2 : 3};
        qint64 position = 0;
        for (qint64 folder : folders) {
            link.reset();
            link.bind(1, folder).bind(2, id).bind(3, id).run();
            parent.reset();
            parent.bind(1, id).bind(2, ++position).bind(3, folder).run();
        }
    }
    transaction.commit();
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
    seed(store->databasePath(), folder + QStringLiteral("/documents/Lumora"), count);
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
    Router router(Router::sidebar(6));
    QElapsedTimer opening;
    opening.start();
    auto *page = new ExplorerPage(registry, router, 6, &window);
    page->resize(window.size());
    PaintWatcher watcher;
    page->listView()->viewport()->installEventFilter(&watcher);
    page->show();
    while (opening.elapsed() < 30000) {
        QCoreApplication::processEvents();
        if (page->model()->rowCount() > 0 && watcher.painted)
            break;
        watcher.painted = false;
    }
    const double firstRowsMs = msSince(opening);
    if (page->model()->rowCount() != count) {
        std::fprintf(stderr, "the Download folder lists %d of %d records\n", page->model()->rowCount(), count);
        return 1;
    }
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
    // noticed by the store's check, it re-reads the folder and what is shown.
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
    std::printf("  first rows of Download:        %8.1f ms\n", firstRowsMs);
    std::printf("  stored progress step (GUI):    median %6.3f  p95 %6.3f  max %6.3f ms  (%d steps)\n",
                storedStats.median, storedStats.p95, storedStats.max, kProgressSteps);
    std::printf("  live percentage (GUI):         median %6.3f  p95 %6.3f  max %6.3f ms\n", liveStats.median,
                liveStats.p95, liveStats.max);
    std::printf("  another process's step (GUI):  median %6.3f  p95 %6.3f  max %6.3f ms  (%d steps)\n",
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
    for (int i = 1; i < argc; ++i)
        counts.append(QString::fromLocal8Bit(argv[i]).toInt());
    if (counts.isEmpty())
        counts = {10000, 100000};
    for (int count : std::as_const(counts))
        if (count <= 0 || runFor(count, base.path()) != 0)
            return 1;
    return 0;
}
