// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "shell/CommandLine.h"
#include "shell/DownloadCommands.h"
#include "shell/TagArguments.h"

#include <QDir>
#include <QFile>

// Registered so the options, window and found-input structs can be data columns.
Q_DECLARE_METATYPE(SettingDownloadMapper)
Q_DECLARE_METATYPE(TimeWindow)
Q_DECLARE_METATYPE(TaggedInput)

// The arguments that keep title, artist, date, cover and chapters, per setting, container and cut.
namespace {
// The space in the folder tests quoting; shown replaces the folder with W.
constexpr char kWork[] = "/media/My Videos/.lumora-work-3";

// Every row shares this job and differs only in its options.
DownloadJob job(const SettingDownloadMapper &options)
{
    DownloadJob job;
    job.id = 3;
    job.options = options;
    job.url = QStringLiteral("http://127.0.0.1/clip.html");
    job.workFolder = QString::fromLatin1(kWork);
    job.tools = ToolPaths{QStringLiteral("/opt/yt-dlp"), QStringLiteral("/opt/ffmpeg"), {}};
    return job;
}

// Tags default to on; embedTags is assigned after set(), so the argument decides it.
SettingDownloadMapper video(VideoFormat format, bool tags = true)
{
    SettingDownloadMapper options = SettingDownloadMapper{}.set({.dlAudio = false, .dlVideo = true, .vFormat = format});
    options.embedTags = tags;
    return options;
}

SettingDownloadMapper audio(AudioFormat format, bool tags = true)
{
    SettingDownloadMapper options = SettingDownloadMapper{}.set({.aFormat = format, .dlAudio = true, .dlVideo = false});
    options.embedTags = tags;
    return options;
}

// The words of a command line, the work folder written as W.
QString shown(const QString &arguments)
{
    QStringList words = CommandLine::split(QStringLiteral("tool") + arguments).mid(1);
    // The replacement runs word by word after splitting, so the space in the folder cannot break
    // words, and paths read as W/input.mp4.
    words.replaceInStrings(QString::fromLatin1(kWork), QStringLiteral("W"));
    return words.join(QLatin1Char(' '));
}
} // namespace

class TagArgumentsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void commands_data()
    {
        QTest::addColumn<SettingDownloadMapper>("options");
        QTest::addColumn<TimeWindow>("window");
        QTest::addColumn<TaggedInput>("found");
        QTest::addColumn<QString>("ytDlp");  // what the download step adds
        QTest::addColumn<QString>("ffmpeg"); // the final step after its fixed start

        // Here yt-dlp embeds the cover itself; only the mp3 rows expect this.
        const QString embedded = QStringLiteral("--embed-metadata --embed-chapters --no-embed-info-json --embed-thumbnail "
                                                "--convert-thumbnails jpg");
        // yt-dlp cannot put a cover into an MP4 or M4A well without mutagen or AtomicParsley.
        const QString beside = QStringLiteral("--embed-metadata --embed-chapters --no-embed-info-json --write-thumbnail "
                                              "--convert-thumbnails jpg");
        // Containers that take no cover get no thumbnail options; mkv adds --write-thumbnail so
        // that the final step can attach the file.
        const QString noCover = QStringLiteral("--embed-metadata --embed-chapters --no-embed-info-json");
        // Maps every media stream except data streams and keeps the media's global metadata and
        // chapters.
        const QString keep = QStringLiteral("-map 0 -map -0:d? -map_metadata 0 -map_chapters 0");
        // For a cut, chapters come from input 1, the file written for the part, because the
        // media's own chapters no longer fit.
        const QString keepCut = QStringLiteral("-i W/chapters.ffmeta -map 0 -map -0:d? -map_metadata 0 -map_chapters 1");
        // With 20 passed as the length, {0, 20} yields no -ss or -to, while {5, 15} yields both.
        const TimeWindow whole{0, 20};
        const TimeWindow cut{5, 15};
        const TaggedInput nothing;
        const TaggedInput chapters{.chaptersFile = true};

        // Without a cut everything is copied, and no cover file means no second input.
        QTest::newRow("mp4, whole, no cover found") << video(VideoFormat::mp4) << whole << nothing << beside
                                    << QStringLiteral("-i W/input.mp4 ") + keep + QStringLiteral(" -c copy W/output.mp4");
        // The cover is input 1 and becomes video stream 1, so the disposition targets v:1 while
        // the media's picture stays v:0.
        QTest::newRow("mp4, whole, cover beside it: mapped as the attached picture")
            << video(VideoFormat::mp4) << whole << TaggedInput{.coverFile = true} << beside
            << QStringLiteral("-i W/input.mp4 -i W/input.jpg ") + keep +
                   QStringLiteral(" -map 1:0 -disposition:v:1 attached_pic -c copy W/output.mp4");
        // The chapters file is input 1 and the cover is input 2. Only v:0 is re-encoded, so -c
        // copy still copies the attached picture.
        QTest::newRow("mp4, cut: chapters of the part, cover copied while the picture is re-encoded")
            << video(VideoFormat::mp4) << cut << TaggedInput{.chaptersFile = true, .coverFile = true} << beside
            << QStringLiteral("-ss 00:00:05 -to 00:00:15 -i W/input.mp4 -i W/chapters.ffmeta -i W/input.jpg -map 0 -map "
                              "-0:d? -map_metadata 0 -map_chapters 1 -map 2:0 -disposition:v:1 attached_pic -c copy "
                              "-c:v:0 libx264 -preset veryfast -crf 20 -c:a aac -b:a 192k W/output.mp4");
        // Matroska takes the cover as an attachment with a mime type and file name, not as a
        // mapped video stream.
        QTest::newRow("mkv, whole, cover beside it: attached")
            << video(VideoFormat::mkv) << whole << TaggedInput{.coverFile = true}
            << noCover + QStringLiteral(" --write-thumbnail --convert-thumbnails jpg")
            << QStringLiteral("-i W/input.mkv ") + keep +
                   QStringLiteral(" -attach W/input.jpg -metadata:s:t:0 mimetype=image/jpeg -metadata:s:t:0 "
                                  "filename=cover.jpg -c copy W/output.mkv");
        // There is no cover here, but the cut still needs its chapters file.
        QTest::newRow("mkv, cut, no cover found")
            << video(VideoFormat::mkv) << cut << chapters << noCover + QStringLiteral(" --write-thumbnail --convert-thumbnails jpg")
            << QStringLiteral("-ss 00:00:05 -to 00:00:15 -i W/input.mkv ") + keepCut +
                   QStringLiteral(" -c copy -c:v:0 libx264 -preset veryfast -crf 20 -c:a aac -b:a 192k W/output.mkv");
        QTest::newRow("webm: no cover") << video(VideoFormat::webm) << whole << nothing << noCover
                                        << QStringLiteral("-i W/input.webm ") + keep + QStringLiteral(" -c copy W/output.webm");
        QTest::newRow("avi: no cover") << video(VideoFormat::avi) << whole << nothing << noCover
                                       << QStringLiteral("-i W/input.avi ") + keep + QStringLiteral(" -c copy W/output.avi");
        QTest::newRow("flv: no cover") << video(VideoFormat::flv) << whole << nothing << noCover
                                       << QStringLiteral("-i W/input.flv ") + keep + QStringLiteral(" -c copy W/output.flv");
        // MP3 gets ID3v2.3 and ID3v1 tags, with the stream copied.
        QTest::newRow("mp3, whole: ID3v2.3 and v1")
            << audio(AudioFormat::mp3) << whole << nothing << embedded
            << QStringLiteral("-i W/input.mp3 ") + keep + QStringLiteral(" -id3v2_version 3 -write_id3v1 1 -c copy W/output.mp3");
        // An audio cut is stream-copied rather than re-encoded.
        QTest::newRow("mp3, cut: copied")
            << audio(AudioFormat::mp3) << cut << chapters << embedded
            << QStringLiteral("-ss 00:00:05 -to 00:00:15 -i W/input.mp3 ") + keepCut +
                   QStringLiteral(" -id3v2_version 3 -write_id3v1 1 -c copy W/output.mp3");
        // {0, 15} gives -to alone. The audio has no video stream, so the cover becomes v:0.
        QTest::newRow("m4a, end only: the cover is its first video stream")
            << audio(AudioFormat::m4a) << TimeWindow{0, 15} << TaggedInput{.chaptersFile = true, .coverFile = true} << beside
            << QStringLiteral("-to 00:00:15 -i W/input.m4a -i W/chapters.ffmeta -i W/input.jpg -map 0 -map -0:d? "
                              "-map_metadata 0 -map_chapters 1 -map 2:0 -disposition:v:0 attached_pic -c copy W/output.m4a");
        QTest::newRow("wav: no cover") << audio(AudioFormat::wav) << whole << nothing << noCover
                                       << QStringLiteral("-i W/input.wav ") + keep + QStringLiteral(" -c copy W/output.wav");
        // With tags off, yt-dlp gets nothing and ffmpeg gets no maps, yet the cut still
        // re-encodes.
        QTest::newRow("off: nothing added, mp4")
            << video(VideoFormat::mp4, false) << cut << nothing << QString()
            << QStringLiteral("-ss 00:00:05 -to 00:00:15 -i W/input.mp4 -c copy -c:v:0 libx264 -preset veryfast -crf 20 "
                              "-c:a aac -b:a 192k W/output.mp4");
        // There are no ID3 options either when tags are off.
        QTest::newRow("off: nothing added, mp3") << audio(AudioFormat::mp3, false) << whole << nothing << QString()
                                                 << QStringLiteral("-i W/input.mp3 -c copy W/output.mp3");
    }
    void commands()
    {
        QFETCH(SettingDownloadMapper, options);
        QFETCH(TimeWindow, window);
        QFETCH(TaggedInput, found);
        QFETCH(QString, ytDlp);
        QFETCH(QString, ffmpeg);
        const DownloadJob download = job(options);
        QCOMPARE(shown(TagArguments::download(download)), ytDlp);
        // In the download step, before the link.
        const QString command = DownloadCommands::download(download);
        // The tag arguments must appear as one contiguous run, followed by a space, in the full
        // download command.
        QVERIFY2(command.contains(TagArguments::download(download) + QLatin1Char(' ')), qPrintable(command));
        const QString final = shown(DownloadCommands::formatAndCut(download, window, 20, found));
        // Every final command starts with the same three ffmpeg options; the row gives the rest.
        QCOMPARE(final, QStringLiteral("-hide_banner -nostdin -loglevel error ") + ffmpeg);
    }

    // The chapters file is written only for a cut with tags, from yt-dlp's chapter list.
    void prepareWritesTheChaptersOfACut_data()
    {
        QTest::addColumn<bool>("tags");
        QTest::addColumn<TimeWindow>("window");
        QTest::addColumn<QString>("written"); // empty: no file
        // The chapters are One at 0–2 s and Two at 2–9 s. A 3–5 s cut drops One, clips Two to 3–5
        // and shifts it to 0–2000 ms.
        const QString part = QStringLiteral(";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=2000\ntitle=Two\n");
        QTest::newRow("cut") << true << TimeWindow{3, 5} << part;
        // The window end of 9 equals the length passed to prepare, so Two runs from 3 to 9,
        // written as 0–6000.
        QTest::newRow("start only") << true << TimeWindow{3, 9} << QStringLiteral(
            ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=6000\ntitle=Two\n");
        // A start of 0 with the end at the length is no cut, so no file is written.
        QTest::newRow("whole media: its file keeps its own chapters") << true << TimeWindow{0, 9} << QString();
        // An unknown end with a start of 0 also counts as the whole media.
        QTest::newRow("unknown length, whole") << true << TimeWindow{0, std::nullopt} << QString();
        // With tags off, nothing is written even for a cut.
        QTest::newRow("cut without tags") << false << TimeWindow{3, 5} << QString();
    }
    void prepareWritesTheChaptersOfACut()
    {
        QFETCH(bool, tags);
        QFETCH(TimeWindow, window);
        QFETCH(QString, written);
        // A real folder is needed because prepare writes the file there.
        const QString folder = makeTestFolder(QStringLiteral("tagged-input"));
        DownloadJob download = job(video(VideoFormat::mp4, tags));
        download.workFolder = folder;
        const QString metaData = QStringLiteral(
            R"({"chapters": [{"start_time": 0, "end_time": 2, "title": "One"}, {"start_time": 2, "end_time": 9, "title": "Two"}]})");
        // prepare gets the window, the length 9 and the chapters parsed from the info JSON.
        const TaggedInput found = TaggedInput::prepare(download, window, 9, ChapterCut::fromInfoJson(metaData));
        QCOMPARE(found.chaptersFile, !written.isEmpty());
        // The path comes from the job's work folder, so the file's presence is checked directly on
        // disk.
        QFile file(TagArguments::chaptersFile(download));
        QCOMPARE(file.exists(), !written.isEmpty());
        // Opening fails when no file exists, so the content is compared only when a file is
        // expected.
        if (file.open(QIODevice::ReadOnly))
            QCOMPARE(QString::fromUtf8(file.readAll()), written);
    }

    // coverFile follows the presence of input.jpg in the work folder for mkv and mp4, and stays
    // false for mp3 and webm even with the file there.
    void coverBesideTheMediaIsFound()
    {
        const QString folder = makeTestFolder(QStringLiteral("tagged-cover"));
        DownloadJob mkv = job(video(VideoFormat::mkv));
        mkv.workFolder = folder;
        // An empty window, zero length and no chapters mean only the cover search matters.
        QVERIFY(!TaggedInput::prepare(mkv, {}, 0, {}).coverFile);
        QFile cover(folder + QStringLiteral("/input.jpg"));
        // Writes a three-byte input.jpg into the work folder.
        QVERIFY(cover.open(QIODevice::WriteOnly) && cover.write("\xff\xd8\xff") == 3);
        cover.close();
        QVERIFY(TaggedInput::prepare(mkv, {}, 0, {}).coverFile);
        // The copies share the work folder, so the same cover file is seen under the other
        // options.
        DownloadJob mp4 = mkv;
        mp4.options = video(VideoFormat::mp4);
        QVERIFY(TaggedInput::prepare(mp4, {}, 0, {}).coverFile);
        // MP3 has its cover inside already; WebM takes none.
        DownloadJob mp3 = mkv;
        mp3.options = audio(AudioFormat::mp3);
        QVERIFY(!TaggedInput::prepare(mp3, {}, 0, {}).coverFile);
        DownloadJob webm = mkv;
        webm.options = video(VideoFormat::webm);
        QVERIFY(!TaggedInput::prepare(webm, {}, 0, {}).coverFile);
    }
};

LUMORA_TEST_MAIN(TagArgumentsTest)
#include "TagArgumentsTest.moc"
