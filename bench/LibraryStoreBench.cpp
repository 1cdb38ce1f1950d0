// SPDX-License-Identifier: GPL-3.0-or-later
// Library store benchmark, run on demand: fills a store with files carrying ~200 KB of
// yt-dlp metadata each, then times the inserts and the lists the application shows, and
// checks that those lists leave the metadata unread. It prints figures and asserts no
// timing; only a failed correctness check makes it exit non-zero.
//
// Usage: lumora_bench [base-directory [record-count]]
// The store lives in a fresh folder inside base-directory (default: the system temporary
// folder) which is removed at the end. record-count defaults to 10000.

#include "data/LibraryStore.h"
#include "data/YdlFile.h"
#include "data/YdlFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr int kDefaultRecords = 10000;
// Insert figures are printed over all records and over only this many last ones, when the store is
// at its largest; with fewer records the tail is all of them.
constexpr int kTailInserts = 1000;
// Inserts into a second, empty store with small metadata, to set the cost of the 200 KB text
// against an insert of ordinary size.
constexpr int kSmallInserts = 200;
// Repeats of each list after its first run; median, minimum and maximum are taken over them.
constexpr int kWarmRuns = 10;
// buildInfoJson adds formats until the text reaches this size, so the JSON ends up slightly above
// it, never below.
constexpr size_t kMetaDataBytes = 200 * 1024;
// run finds the first occurrence of this text in the built JSON and splits the JSON around it, so
// each record receives its own title without the JSON being built again.
constexpr const char *kTitlePlaceholder = "@@LUMORA_BENCH_TITLE@@";

using ordered_json = nlohmann::ordered_json;

// ---- figures ----

double msSince(const QElapsedTimer &timer)
{
    // Fractional milliseconds from nanoseconds, so sub-millisecond inserts and lists are not
    // rounded to whole milliseconds as elapsed() would round them.
    return double(timer.nsecsElapsed()) / 1e6;
}

struct Stats
{
    double median = 0;
    double p95 = 0;
    double min = 0;
    double max = 0;
};

// Takes the samples by value, so sorting leaves the caller's order alone; an empty input returns
// every figure as zero.
Stats statsOf(std::vector<double> samples)
{
    Stats stats;
    if (samples.empty()) return stats;
    std::sort(samples.begin(), samples.end());
    const size_t n = samples.size();
    stats.min = samples.front();
    stats.max = samples.back();
    // With an even count the median is the mean of the two middle samples: for 10 samples,
    // (samples[4] + samples[5]) / 2.
    stats.median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    // The index is ceil(0.95 n) - 1: for 10 samples ceil(9.5) - 1 = 9, the maximum; for 200
    // samples 190 - 1 = 189.
    stats.p95 = samples[size_t(std::ceil(0.95 * double(n))) - 1]; // nearest rank
    return stats;
}

double residentMb()
{
    // The kernel's status file for this process; where it cannot be read, the loop finds no line
    // and the function returns -1.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0; // the line reads "VmRSS:  12345 kB"
    return -1;
}

double fileMb(const QString &path)
{
    const QFileInfo info(path);
    // A missing file counts as zero MB, so adding the size of a WAL that is no longer there
    // changes nothing.
    return info.exists() ? double(info.size()) / (1024.0 * 1024.0) : 0.0;
}

// Writes back and evicts a file's pages so that the next read comes from the disk; needs no
// privileges, unlike dropping the whole page cache.
bool dropFromPageCache(const QString &path)
{
    // A file that does not exist has no cached pages, so it counts as evicted and a missing -wal
    // or -shm file does not mark the cold figures as warm.
    if (!QFileInfo::exists(path)) return true;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    // Opening fails only when the file exists but cannot be read; that counts as a failed
    // eviction.
    if (fd < 0) return false;
    ::fdatasync(fd);
    // Offset 0 with length 0 covers the whole file; pages not yet written back would stay cached,
    // which is why the data is synced first.
    const bool dropped = ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    ::close(fd);
    return dropped;
}

// ---- records ----

// Deterministic filler so that every run stores the same bytes.
struct Rng
{
    // The whole generator state; Rng{seed} fixes every token that follows.
    quint64 state;

    quint64 next()
    {
        // One linear congruential step modulo 2^64 through unsigned wrap-around; the low bits of
        // such a step repeat with short periods, so only the top 31 bits are handed out.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return state >> 33;
    }
    std::string token(size_t length)
    {
        // The alphabet holds exactly 64 characters, so next() % 64 picks each with equal weight
        // and never reaches the terminating NUL; every token stays valid inside a URL.
        static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
        std::string text(length, 'A');
        for (char &c : text)
            c = alphabet[next() % 64];
        return text;
    }
};

struct FormatKind
{
    const char *id;
    const char *note;
    const char *ext;
    int width; // 0 = audio only
    int height;
    const char *vcodec;
    const char *acodec;
    // Bitrate in kbit/s; makeFormat derives the file size from it and copies it into tbr, abr or
    // vbr.
    double tbr;
    const char *protocol;
};

// The usual YouTube offer: audio-only, video-only DASH, muxed and HLS formats.
constexpr FormatKind kFormatKinds[] = {
    {"139", "low", "m4a", 0, 0, "none", "mp4a.40.5", 48.8, "https"},
    {"140", "medium", "m4a", 0, 0, "none", "mp4a.40.2", 129.5, "https"},
    {"251", "medium", "webm", 0, 0, "none", "opus", 135.2, "https"},
    {"160", "144p", "mp4", 256, 144, "avc1.4d400c", "none", 71.3, "https"},
    {"278", "144p", "webm", 256, 144, "vp09.00.11.08", "none", 80.1, "https"},
    {"134", "360p", "mp4", 640, 360, "avc1.4d401e", "none", 356.8, "https"},
    {"18", "360p", "mp4", 640, 360, "avc1.42001E", "mp4a.40.2", 498.2, "https"},
    {"136", "720p", "mp4", 1280, 720, "avc1.4d401f", "none", 1237.4, "https"},
    {"247", "720p", "webm", 1280, 720, "vp09.00.31.08", "none", 1104.9, "https"},
    {"137", "1080p", "mp4", 1920, 1080, "avc1.640028", "none", 2981.6, "https"},
    {"248", "1080p", "webm", 1920, 1080, "vp09.00.40.08", "none", 2387.0, "https"},
    {"399", "1080p", "mp4", 1920, 1080, "av01.0.08M.08", "none", 1689.3, "https"},
    {"96", "1080p", "mp4", 1920, 1080, "avc1.640028", "mp4a.40.2", 4632.2, "m3u8_native"},
};

std::string googleVideoUrl(Rng &rng, const std::string &videoId, const FormatKind &kind, qint64 size)
{
    // HLS formats get a manifest URL, the others a playback URL on a host numbered 1 to 9; both
    // draw tokens from rng, so the order of calls fixes every later byte.
    const bool hls = std::string(kind.protocol) == "m3u8_native";
    const std::string host =
        hls ? "https://manifest.googlevideo.com/api/manifest/hls_playlist/expire/1726400000/ei/"
            : "https://rr" + std::to_string(rng.next() % 9 + 1) + "---sn-" + rng.token(8) +
                  ".googlevideo.com/videoplayback?expire=1726400000&ei=";
    // Fresh random tokens in each call make the URLs of repeated format kinds differ, so later
    // rounds add new text rather than copies of earlier entries.
    return host + rng.token(22) + "&ip=203.0.113.7&id=o-" + rng.token(43) + "&itag=" + kind.id +
           "&source=youtube&requiressl=yes&xpc=" + rng.token(12) + "&mh=" + rng.token(2) +
           "&mm=31%2C29&mn=sn-" + rng.token(8) + "%2Csn-" + rng.token(8) +
           "&ms=au%2Crdu&mv=m&mvi=3&pl=24&initcwndbps=1523750&vprv=1&svpuc=1&mime=" +
           (kind.width ? "video%2F" : "audio%2F") + kind.ext + "&rqh=1&gir=yes&clen=" + std::to_string(size) +
           "&dur=263.041&lmt=1694700000000000&mt=1726378000&fvip=4&keepalive=yes&c=IOS&txp=5532434"
           "&sparams=expire%2Cei%2Cip%2Cid%2Citag%2Csource%2Crequiressl%2Cxpc%2Cvprv%2Csvpuc%2Cmime%2Crqh"
           "%2Cgir%2Cclen%2Cdur%2Clmt&sig=" +
           rng.token(90) + "&lsparams=mh%2Cmm%2Cmn%2Cms%2Cmv%2Cmvi%2Cpl%2Cinitcwndbps&lsig=" + rng.token(70) +
           "&v=" + videoId;
}

ordered_json makeFormat(Rng &rng, const std::string &videoId, size_t index)
{
    // Index walks the table cyclically: with 13 kinds, index 15 is kind 2 in round 1, so its id
    // becomes "251-1" and its language "de".
    const FormatKind &kind = kFormatKinds[index % std::size(kFormatKinds)];
    const size_t round = index / std::size(kFormatKinds);
    // Later rounds look like the extra language / DRC variants yt-dlp lists.
    const std::string formatId = round ? std::string(kind.id) + "-" + std::to_string(round) : kind.id;
    const bool audioOnly = kind.width == 0;
    // Bytes for 263 seconds at tbr kbit/s: for tbr 129.5, 129.5 * 1000 / 8 * 263 = 4,257,312.5,
    // stored truncated as 4,257,312.
    const qint64 size = qint64(kind.tbr * 1000 / 8 * 263);

    ordered_json format;
    format["format_id"] = formatId;
    format["format_note"] = kind.note;
    format["ext"] = kind.ext;
    format["protocol"] = kind.protocol;
    format["acodec"] = kind.acodec;
    format["vcodec"] = kind.vcodec;
    format["url"] = googleVideoUrl(rng, videoId, kind, size);
    // A default ordered_json is null, so audio-only formats get null for width, height and fps,
    // and video formats null for asr.
    format["width"] = audioOnly ? ordered_json() : ordered_json(kind.width);
    format["height"] = audioOnly ? ordered_json() : ordered_json(kind.height);
    format["fps"] = audioOnly ? ordered_json() : ordered_json(kind.height >= 720 ? 30 : 25);
    // Video-only kinds have acodec "none" and get no channel count; audio-only and muxed kinds get
    // 2.
    format["audio_channels"] = std::string(kind.acodec) == "none" ? ordered_json() : ordered_json(2);
    format["quality"] = int(index % 12);
    format["has_drm"] = false;
    format["tbr"] = kind.tbr;
    format["filesize"] = size;
    format["asr"] = audioOnly ? ordered_json(48000) : ordered_json();
    format["source_preference"] = -1;
    format["language"] = round ? "de" : "en";
    format["language_preference"] = round ? -1 : 10;
    format["preference"] = ordered_json();
    format["dynamic_range"] = audioOnly ? ordered_json() : ordered_json("SDR");
    format["container"] = std::string(kind.ext) + "_dash";
    format["downloader_options"] = {{"http_chunk_size", 10485760}};
    format["resolution"] = audioOnly ? std::string("audio only")
                                     : std::to_string(kind.width) + "x" + std::to_string(kind.height);
    format["aspect_ratio"] = audioOnly ? ordered_json() : ordered_json(1.78);
    format["http_headers"] = {
        {"User-Agent", "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                       "Chrome/126.0.0.0 Safari/537.36"},
        {"Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"},
        {"Accept-Language", "en-us,en;q=0.5"},
        {"Sec-Fetch-Mode", "navigate"}};
    format["video_ext"] = audioOnly ? "none" : kind.ext;
    format["audio_ext"] = audioOnly ? kind.ext : "none";
    format["abr"] = audioOnly ? kind.tbr : 0.0;
    format["vbr"] = audioOnly ? 0.0 : kind.tbr;
    // Reads resolution back from the object, so it must be assigned before this line.
    format["format"] = formatId + " - " +
                       (audioOnly ? std::string("audio only (") + kind.note + ")"
                                  : format["resolution"].get<std::string>() + " (" + kind.note + ")");
    return format;
}

// A yt-dlp info JSON shaped like a YouTube one, its "formats" grown until the text reaches
// `targetBytes`. The title is the placeholder, replaced per record.
std::string buildInfoJson(size_t targetBytes)
{
    // A fixed seed makes every run build the same text, so figures from different runs compare on
    // the same bytes.
    Rng rng{0x5eedULL};
    const std::string videoId = rng.token(11);
    ordered_json info;
    info["id"] = videoId;
    info["title"] = kTitlePlaceholder;
    info["formats"] = ordered_json::array();
    info["thumbnails"] = ordered_json::array();
    for (int i = 0; i < 40; ++i) {
        // Widths cycle 120, 240, 480, 960, 1920 and heights are 9/16 of them, truncated: 120 gives
        // 67.
        const int width = 120 << (i % 5);
        info["thumbnails"].push_back(
            {{"url", "https://i.ytimg.com/vi/" + videoId + "/hq720.jpg?sqp=" + rng.token(60) +
                         "&rs=" + rng.token(34)},
             {"preference", i - 40},
             {"id", std::to_string(i)},
             {"height", width * 9 / 16},
             {"width", width},
             {"resolution", std::to_string(width) + "x" + std::to_string(width * 9 / 16)}});
    }
    info["thumbnail"] = "https://i.ytimg.com/vi_webp/" + videoId + "/maxresdefault.webp";
    std::string description;
    for (int i = 0; i < 12; ++i)
        description += "Recorded live at the harbour hall, mixed by the band itself. Tracklist, credits and "
                       "links below; thanks to everybody who came along. ";
    info["description"] = description;
    info["channel_id"] = "UC" + rng.token(22);
    info["channel_url"] = "https://www.youtube.com/channel/" + info["channel_id"].get<std::string>();
    info["duration"] = 263;
    info["view_count"] = 1843921;
    info["age_limit"] = 0;
    info["webpage_url"] = "https://www.youtube.com/watch?v=" + videoId;
    info["categories"] = {"Music"};
    info["tags"] = {"live", "session", "indie", "harbour lights", "night ferries", "acoustic"};
    info["playable_in_embed"] = true;
    info["live_status"] = "not_live";
    info["chapters"] = ordered_json::array();
    for (int i = 0; i < 8; ++i)
        info["chapters"].push_back({{"start_time", i * 32.0},
                                    {"title", "Song " + std::to_string(i + 1)},
                                    {"end_time", i * 32.0 + 32}});
    info["like_count"] = 40211;
    info["channel"] = "The Night Ferries";
    info["channel_follower_count"] = 120400;
    info["upload_date"] = "20230914";
    info["availability"] = "public";
    info["artists"] = {"The Night Ferries", "Aurora Lind"};
    info["album"] = "Harbour Lights (Live)";
    info["track"] = "Harbour Lights";
    info["release_year"] = 2023;
    info["uploader"] = "The Night Ferries";
    info["uploader_id"] = "@thenightferries";
    info["extractor"] = "youtube";
    info["extractor_key"] = "Youtube";
    info["duration_string"] = "4:23";
    info["ext"] = "mp4";
    info["format_id"] = "137+251";
    info["width"] = 1920;
    info["height"] = 1080;
    info["resolution"] = "1920x1080";
    info["fps"] = 30;
    info["vcodec"] = "avc1.640028";
    info["acodec"] = "opus";
    info["_type"] = "video";
    info["_version"] = {
        {"version", "2024.08.06"}, {"release_git_head", rng.token(40)}, {"repository", "yt-dlp/yt-dlp"}};

    // The size is checked on the full dump after each added format, so the loop stops at the first
    // text at or above targetBytes; each step dumps the whole object again, which costs once per
    // run, not per record.
    std::string text = info.dump();
    for (size_t index = 0; text.size() < targetBytes; ++index) {
        info["formats"].push_back(makeFormat(rng, videoId, index));
        text = info.dump();
    }
    return text;
}

// The metadata of a record fetched with a bare info request.
QString smallInfoJson(const QString &title, int index)
{
    // The index is added to 100000000 and cut to nine digits, giving ids of one length such as
    // "sm100000007" for index 7.
    const std::string videoId = "sm" + std::to_string(100000000 + index).substr(0, 9);
    ordered_json info;
    info["id"] = videoId;
    info["title"] = title.toStdString();
    info["thumbnail"] = "https://i.ytimg.com/vi_webp/" + videoId + "/maxresdefault.webp";
    info["artists"] = {"The Night Ferries"};
    info["duration"] = 180 + index % 120;
    info["webpage_url"] = "https://www.youtube.com/watch?v=" + videoId;
    info["ext"] = "mp4";
    return QString::fromStdString(info.dump());
}

struct FormatChoice
{
    const char *format;
    // Decides the Audio or Video folder in foldersFor and the download command in makeFile.
    bool audio;
};

// Seven entries against three statuses: coprime cycles, so every format meets every status.
constexpr FormatChoice kFormatChoices[] = {{"mp4", false}, {"webm", false}, {"mp3", true}, {"mp4", false},
                                           {"m4a", true},  {"webm", false}, {"wav", true}};
constexpr qint64 kStatuses[] = {3, 4, 2}; // successful, failed, paused

QString titleFor(int index)
{
    static const char *const words[] = {"Harbour Lights", "Northern Static", "Glass Orchard", "Slow Meridian",
                                        "Paper Comets",   "Violet Engines",  "Low Tide Radio"};
    // Two of the seven words give 49 pairs and the session number makes each title unique: index 8
    // gives "Northern Static — Northern Static (Live Session #9)".
    return QString::fromLatin1(words[index % 7]) + QStringLiteral(" \u2014 ") +
           QString::fromLatin1(words[(index / 7) % 7]) + QStringLiteral(" (Live Session #") +
           QString::number(index + 1) + QLatin1Char(')');
}

bool isAudio(int index)
{
    // Follows the seven-entry format cycle: index 2 is mp3 and therefore audio, index 3 mp4 and
    // video.
    return kFormatChoices[index % std::size(kFormatChoices)].audio;
}

qint64 statusFor(int index)
{
    // Cycles 3, 4, 2 by index, so index 0 is successful, 1 failed and 2 paused.
    return kStatuses[index % std::size(kStatuses)];
}

// A record as the application keeps it, its metadata still to be set.
YdlFile makeFile(int index, const QString &title)
{
    const FormatChoice &choice = kFormatChoices[index % std::size(kFormatChoices)];
    const qint64 status = statusFor(index);
    const QString format = QString::fromLatin1(choice.format);
    // The index padded to nine digits, as in "bm000000042", so every record has its own URL.
    const QString videoId = QStringLiteral("bm%1").arg(index, 9, 10, QLatin1Char('0'));
    const QString url = QStringLiteral("https://www.youtube.com/watch?v=") + videoId;
    // Only successful records (status 3) get a path, built from the title and format; the others
    // keep it empty.
    const QString path =
        status == 3 ? QString(QStringLiteral("/home/user/Lumora/") + title + QLatin1Char('.') + format)
                    : QString();
    // Percent follows the status: 100 when successful, index modulo 97 when paused, 0 when failed;
    // index 2 is paused at 2 percent.
    const double percent = status == 3 ? 100.0 : status == 2 ? double(index % 97) : 0.0;
    YdlFile file(format, path, percent, status, title, QStringLiteral("14-09-2024"), url,
                 choice.audio ? QString() : QStringLiteral("1080"));
    // Failed records carry an error text, so that column is filled for a third of the library.
    if (status == 4)
        file.error = QStringLiteral("ERROR: [youtube] ") + videoId +
                     QStringLiteral(": Video unavailable. This video is not available in your country");
    // Successful records carry the same 263-second duration as their metadata; others have none
    // yet.
    file.duration = status == 3 ? 263 : 0;
    file.commandInfo = QStringLiteral("yt-dlp --dump-single-json --no-warnings --no-playlist ") + url;
    file.commandDownload =
        choice.audio
            ? QString(QStringLiteral("yt-dlp -x --audio-format ") + format +
                      QStringLiteral(" --audio-quality 192K -o /home/user/Lumora/%(title)s.%(ext)s ") + url)
            : QString(QStringLiteral("yt-dlp -f bv*[height<=1080]+ba/b --merge-output-format ") + format +
                      QStringLiteral(" -o /home/user/Lumora/%(title)s.%(ext)s ") + url);
    return file;
}

QList<qint64> foldersFor(int index)
{
    // As the application files a download: All, Download, and Audio or Video by format.
    return {RootFolderId::all, RootFolderId::download,
            isAudio(index) ? RootFolderId::audio : RootFolderId::video};
}

// ---- lists ----

struct Listing
{
    const char *name;
    // Produces one list from a store; called for the cold, first and warm figures alike.
    std::function<QList<YdlFile>(LibraryStore &)> run;
    // The row count checkListing compares the result against.
    qsizetype expectedRows = 0;
    bool newestFirst = true; // the Download folder lists in order of addition instead
    // Each listed record must satisfy this predicate or is counted as not belonging.
    std::function<bool(const YdlFile &)> belongs;
};

struct ListingFigures
{
    qsizetype rows = 0;
    // Time on a reopened store with the database evicted from the OS page cache beforehand.
    double coldMs = 0;
    // Time of the first run on the shared store, whose result is kept for the checks.
    double firstMs = 0;
    Stats warm;
};

// Number of records breaking each rule; an empty result means OK.
QStringList checkListing(const Listing &listing, QList<YdlFile> &files)
{
    QStringList problems;
    if (files.size() != listing.expectedRows)
        problems.append(QStringLiteral("%1 rows, expected %2").arg(files.size()).arg(listing.expectedRows));
    int loaded = 0, noTitle = 0, noArtists = 0, misplaced = 0, outOfOrder = 0;
    for (qsizetype i = 0; i < files.size(); ++i) {
        YdlFile &file = files[i];
        // A listed record whose metadata field is already loaded shows that the list read the
        // large text it is checked to leave unread.
        if (file.metaDataField().isLoaded()) ++loaded;
        // Counts both an empty summary title and one differing from the title column.
        if (file.summary().title.isEmpty() || file.summary().title != file.title) ++noTitle;
        if (file.summary().artists.isEmpty()) ++noArtists;
        if (!listing.belongs(file)) ++misplaced;
        // Neighbours are compared by id: descending for newest-first lists, ascending for the
        // Download folder; equal neighbouring ids count as out of order either way, so a record
        // listed twice is caught.
        if (i > 0 && (listing.newestFirst ? files[i - 1].id <= file.id : files[i - 1].id >= file.id))
            ++outOfOrder;
    }
    if (loaded) problems.append(QStringLiteral("%1 with metaData loaded").arg(loaded));
    if (noTitle) problems.append(QStringLiteral("%1 without summary title").arg(noTitle));
    if (noArtists) problems.append(QStringLiteral("%1 without summary artists").arg(noArtists));
    if (misplaced) problems.append(QStringLiteral("%1 not belonging").arg(misplaced));
    if (outOfOrder) problems.append(QStringLiteral("%1 out of order").arg(outOfOrder));
    return problems;
}

void printCheck(const QString &name, const QStringList &problems, bool &allOk)
{
    // allOk only ever goes from true to false, so any one failed check decides the final result.
    allOk = allOk && problems.isEmpty();
    std::printf("  %-62s %s\n", qPrintable(name),
                problems.isEmpty()
                    ? "OK"
                    : qPrintable(QStringLiteral("FAIL: ") + problems.join(QStringLiteral("; "))));
}

int run(const QString &directory, int records)
{
    const QString storeDir = directory + QStringLiteral("/library");
    const QString smallStoreDir = directory + QStringLiteral("/small");

    // Built once; each record reuses its text with its own title, so building the JSON stays
    // outside every timing.
    const std::string baseJson = buildInfoJson(kMetaDataBytes);
    const QString baseText = QString::fromStdString(baseJson);
    const QString placeholder = QString::fromLatin1(kTitlePlaceholder);
    const qsizetype titleAt = baseText.indexOf(placeholder);
    // Head plus a title plus tail gives the JSON for that title.
    const QString jsonHead = baseText.left(titleAt);
    const QString jsonTail = baseText.mid(titleAt + placeholder.size());
    // The JSON is parsed here only to count its formats for the printout.
    const size_t formatCount = nlohmann::json::parse(baseJson)["formats"].size();

    std::printf("Lumora library store benchmark\n");
    std::printf("  records        %d, metadata JSON %.1f KB each (%zu formats), title varies per record\n",
                records, double(baseJson.size()) / 1024.0, formatCount);
    std::printf("  mix            status 3/4/2 in turn; formats mp4 webm mp3 mp4 m4a webm wav in turn\n");
    std::printf("  store folder   %s\n\n", qPrintable(directory));

    // ---- inserts ----
    qsizetype expectedSuccessful = 0;
    std::vector<double> insertMs, prepareMs;
    insertMs.reserve(size_t(records));
    prepareMs.reserve(size_t(records));
    QElapsedTimer phase;
    phase.start();
    {
        // The store is scoped to this block, so it closes before the database size is measured
        // below.
        auto store = LibraryStore::open(storeDir);
        for (int i = 0; i < records; ++i) {
            const QString title = titleFor(i);
            QElapsedTimer prepare;
            prepare.start();
            YdlFile file = makeFile(i, title);
            file.setMetaData(QString(jsonHead + title + jsonTail)); // parses the JSON for the summary
            // prepareMs covers building the record and parsing its metadata, kept apart so
            // insertMs holds only the store's own time.
            prepareMs.push_back(msSince(prepare));

            const QList<qint64> folders = foldersFor(i);
            QElapsedTimer insert;
            insert.start();
            store->addFile(file, folders);
            insertMs.push_back(msSince(insert));

            // Counts successful records for the size of the status list: with 10000 records every
            // index divisible by 3 counts, 3334 in all.
            expectedSuccessful += statusFor(i) == 3;
            // Progress goes to stderr so stdout keeps only the figures; the carriage return
            // rewrites the same line each time.
            if ((i + 1) % 1000 == 0) std::fprintf(stderr, "\r  inserted %d / %d", i + 1, records);
        }
        std::fprintf(stderr, "\n");
    } // closing checkpoints the WAL into the database file
    const double insertPhaseS = msSince(phase) / 1000.0;
    // The WAL is added in case the close left it behind; fileMb gives zero for a missing one.
    const double databaseMb =
        fileMb(storeDir + QLatin1Char('/') + LibraryStore::fileName()) +
        fileMb(storeDir + QLatin1Char('/') + LibraryStore::fileName() + QStringLiteral("-wal"));

    std::vector<double> smallMs;
    {
        // A folder of its own, so the small records go into an empty store.
        auto store = LibraryStore::open(smallStoreDir);
        for (int i = 0; i < kSmallInserts; ++i) {
            const QString title = titleFor(i);
            YdlFile file = makeFile(i, title);
            file.setMetaData(smallInfoJson(title, i));
            const QList<qint64> folders = foldersFor(i);
            QElapsedTimer insert;
            insert.start();
            store->addFile(file, folders);
            smallMs.push_back(msSince(insert));
        }
    }
    // Measured on record 0 only, for the label of the small-record line.
    const qsizetype smallJsonBytes = smallInfoJson(titleFor(0), 0).toUtf8().size();

    // With 10000 records the tail is the last 1000 inserts; with fewer than 1000 it is all of
    // them.
    const size_t tail = std::min(insertMs.size(), size_t(kTailInserts));
    const Stats tailStats = statsOf(std::vector<double>(insertMs.end() - qsizetype(tail), insertMs.end()));
    const Stats allStats = statsOf(insertMs);
    const Stats smallStats = statsOf(smallMs);
    const Stats prepareStats = statsOf(prepareMs);

    std::printf(
        "Insert: addFile(file, {1, 6, 2|3}), one transaction per record  (ms; target < 2, not asserted)\n");
    std::printf("  %-58s %8s %8s %8s\n", "", "median", "p95", "max");
    std::printf("  %-58s %8.3f %8.3f %8.3f\n",
                qPrintable(QStringLiteral("200 KB records, last %1 of %2").arg(tail).arg(records)),
                tailStats.median, tailStats.p95, tailStats.max);
    std::printf("  %-58s %8.3f %8.3f %8.3f\n",
                qPrintable(QStringLiteral("200 KB records, all %1").arg(records)), allStats.median,
                allStats.p95, allStats.max);
    std::printf("  %-58s %8.3f %8.3f %8.3f\n",
                qPrintable(QStringLiteral("small records (%1 B JSON), %2 into a fresh store")
                               .arg(smallJsonBytes)
                               .arg(kSmallInserts)),
                smallStats.median, smallStats.p95, smallStats.max);
    std::printf("  %-58s %8.3f %8.3f %8.3f\n", "not in the above: building a 200 KB record + setMetaData",
                prepareStats.median, prepareStats.p95, prepareStats.max);
    std::printf("  whole insert phase: %.1f s\n\n", insertPhaseS);

    // ---- lists ----
    const Listing listings[] = {
        {"getAllFiles(descending)", [](LibraryStore &s) { return s.getAllFiles(SortOrder::descending); },
         records, true, [](const YdlFile &) { return true; }},
        {"filesWithStatusIn({3}, descending)",
         [](LibraryStore &s) { return s.filesWithStatusIn({3}, SortOrder::descending); }, expectedSuccessful,
         true, [](const YdlFile &f) { return f.status == 3; }},
        {"getAllFileInParentFolder(6)",
         [](LibraryStore &s) { return s.getAllFileInParentFolder(RootFolderId::download); }, records, false,
         [](const YdlFile &) { return true; }},
    };
    constexpr size_t listingCount = std::size(listings);
    ListingFigures figures[listingCount];

    // Cold: a fresh connection and the database evicted from the OS page cache before each list.
    const QString databasePath = storeDir + QLatin1Char('/') + LibraryStore::fileName();
    // Stays true only if every eviction succeeded; dropFromPageCache is on the left of the &&, so
    // it runs for every file even after a failure.
    bool evicted = true;
    for (size_t l = 0; l < listingCount; ++l) {
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            evicted = dropFromPageCache(databasePath + suffix) && evicted;
        // A new store for each list, so no list finds pages its predecessor read into the
        // connection's cache.
        auto store = LibraryStore::open(storeDir);
        QElapsedTimer timer;
        timer.start();
        // The result is destroyed at the end of the iteration, after the timer was read, so
        // freeing it is not in the figure.
        const QList<YdlFile> files = listings[l].run(*store);
        figures[l].coldMs = msSince(timer);
    }

    // One store for the first and warm runs, so these figures include no opening cost.
    auto store = LibraryStore::open(storeDir);
#if defined(__GLIBC__)
    malloc_trim(0); // freed insert buffers would otherwise absorb the lists' allocations
#endif
    // Taken after the trim, so the difference to rssAfter is what the held lists occupy.
    const double rssBefore = residentMb();
    // First run on a fresh connection (OS cache warm); these results are kept and checked.
    QList<YdlFile> held[listingCount];
    for (size_t l = 0; l < listingCount; ++l) {
        QElapsedTimer timer;
        timer.start();
        // held keeps the lists alive, so rssAfter includes them and the checks run on these first
        // results.
        held[l] = listings[l].run(*store);
        figures[l].firstMs = msSince(timer);
        figures[l].rows = held[l].size();
    }
    const double rssAfter = residentMb();

    for (size_t l = 0; l < listingCount; ++l) {
        std::vector<double> samples;
        for (int r = 0; r < kWarmRuns; ++r) {
            QElapsedTimer timer;
            timer.start();
            // Each warm result is freed at the end of its iteration, outside its timing.
            const QList<YdlFile> files = listings[l].run(*store);
            samples.push_back(msSince(timer));
        }
        figures[l].warm = statsOf(samples);
    }

    std::printf("Lists  (ms; target well under 50, not asserted)\n");
    // When any eviction failed, the cold column may have come from cached pages, and the header
    // says so.
    std::printf("  cold = reopened store, database evicted from the OS cache%s;\n",
                evicted ? "" : " (eviction FAILED, cold is warm)");
    std::printf("  first = first run on a reopened store; median/min/max over %d warm runs\n", kWarmRuns);
    std::printf("  %-46s %6s %8s %8s %8s %8s %8s\n", "", "rows", "cold", "first", "median", "min", "max");
    for (size_t l = 0; l < listingCount; ++l)
        std::printf("  %-46s %6lld %8.2f %8.2f %8.2f %8.2f %8.2f\n", listings[l].name,
                    static_cast<long long>(figures[l].rows), figures[l].coldMs, figures[l].firstMs,
                    figures[l].warm.median, figures[l].warm.min, figures[l].warm.max);
    std::printf("\n");

    std::printf("Memory and disk\n");
    std::printf("  %-46s %8.1f MB\n", "VmRSS before listing", rssBefore);
    std::printf("  %-46s %8.1f MB  (+%.1f MB)\n", "VmRSS holding the four lists", rssAfter,
                rssAfter - rssBefore);
    std::printf("  %-46s %8.1f MB\n", "database file (library.db after close)", databaseMb);
    std::printf("\n");

    // ---- checks ----
    std::printf("Checks\n");
    bool allOk = true;
    for (size_t l = 0; l < listingCount; ++l)
        printCheck(QString::fromLatin1(listings[l].name) + QStringLiteral(": metaData unread"),
                   checkListing(listings[l], held[l]), allOk);

    // Reading the metadata of one listed record must then load it from the store.
    QStringList loadProblems;
    if (held[0].isEmpty()) {
        loadProblems.append(QStringLiteral("nothing listed"));
    } else {
        // held[0] is getAllFiles in descending order, so its first record is the last inserted,
        // index records - 1.
        const YdlFile &newest = held[0].first();
        const int index = records - 1;
        // Reading metaData now must load it from the store: at least 90 percent of the target, 200
        // * 1024 * 9 / 10 = 184,320 characters, and containing the record's own title.
        if (newest.metaData().size() < qsizetype(kMetaDataBytes * 9 / 10) ||
            !newest.metaData().contains(newest.title))
            loadProblems.append(
                QStringLiteral("metaData of %1 chars without its title").arg(newest.metaData().size()));
        // Parent folders loaded on use must match how the record was filed at insert time.
        if (newest.parentFolders() != foldersFor(index))
            loadProblems.append(QStringLiteral("parent folders differ"));
    }
    printCheck(QStringLiteral("newest record: metaData and folders load on use"), loadProblems, allOk);
    std::printf("\nResult: %s\n", allOk ? "OK" : "FAIL");
    // Exit 1 on any failed check; timings never affect it.
    return allOk ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // The first argument is the base folder, otherwise the system temporary folder.
    const QString base = arguments.size() > 1 ? arguments.at(1) : QDir::tempPath();
    // toInt gives 0 for text that is not a number, which the check below rejects as a count below
    // 1.
    const int records = arguments.size() > 2 ? arguments.at(2).toInt() : kDefaultRecords;
    if (records < 1 || !QFileInfo(base).isDir()) {
        std::fprintf(stderr, "usage: lumora_bench [existing-base-directory [record-count > 0]]\n");
        // Usage and setup problems exit with 2, apart from 1 for a failed run.
        return 2;
    }

    // The database takes about the metadata size times the records; keep a margin.
    const qint64 needed = qint64(records) * qint64(kMetaDataBytes) * 3 / 2 + (512LL << 20);
    const qint64 available = QStorageInfo(base).bytesAvailable();
    // A negative value means the free space could not be read, and then the check is skipped.
    if (available >= 0 && available < needed) {
        std::fprintf(stderr, "Not enough free space in %s: %lld MB, need %lld MB\n", qPrintable(base),
                     static_cast<long long>(available >> 20), static_cast<long long>(needed >> 20));
        return 2;
    }

    // The Xs are replaced by random characters, so runs in the same base folder never share a
    // store.
    QTemporaryDir directory(base + QStringLiteral("/lumora_bench-XXXXXX"));
    if (!directory.isValid()) {
        std::fprintf(stderr, "Cannot create a folder in %s: %s\n", qPrintable(base),
                     qPrintable(directory.errorString()));
        return 2;
    }
    int result = 1;
    // An exception thrown anywhere in the run ends the benchmark with 1, and control still reaches
    // the removal of the folder below.
    try {
        result = run(directory.path(), records);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "Benchmark aborted: %s\n", error.what());
        result = 1;
    }
    // The folder is removed here even when the run failed; only a failed removal is reported.
    if (!directory.remove()) std::fprintf(stderr, "Could not remove %s\n", qPrintable(directory.path()));
    return result;
}
