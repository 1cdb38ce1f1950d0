// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "shell/CommandLine.h"
#include "shell/DownloadCommands.h"

// Registering these types with Qt's meta-type system lets them be used as columns in
// QTest::addColumn and read back with QFETCH in the data-driven slots below.
Q_DECLARE_METATYPE(SettingDownloadMapper)
Q_DECLARE_METATYPE(TimeWindow)

// The three command lines, as text and as the words the process runner makes of them.
namespace {
// Builds one DownloadJob with id 7 that every slot shares. The URL and the work folder contain
// spaces and double quotes, and the second tool path contains a space, so each check also shows
// that the command text quotes these values well enough to survive splitting into words. An empty
// jsRuntime means no JavaScript runtime is known, and the tests then expect no --js-runtimes
// argument.
DownloadJob job(const SettingDownloadMapper &options = {}, const QString &jsRuntime = {})
{
    DownloadJob job;
    job.id = 7;
    job.options = options;
    // The space and the double quote must come back unchanged as a single word after words()
    // splits the command.
    job.url = QStringLiteral("https://example.org/watch?v=a b\"c");
    // Every expected path below is built from this folder, for example the folder plus
    // /meta.%(ext)s for the info step and the folder plus /input.%(ext)s for the download step.
    job.workFolder = QStringLiteral("/media/My \"Videos\"/.lumora-work-7-ab12");
    // The second path is the value that download() is expected to pass after --ffmpeg-location.
    // The third path is the runtime value that javascriptRuntimeOnlyWhenKnown checks.
    job.tools = ToolPaths{QStringLiteral("/opt/yt-dlp"), QStringLiteral("/opt/ff mpeg"), jsRuntime};
    return job;
}

// Options without tags: the commands as they are without them (TagArgumentsTest has the tags).
SettingDownloadMapper untagged()
{
    SettingDownloadMapper options;
    // With tags turned off, no expected list in this file has to account for tag arguments. Every
    // data table starts from this value and changes single fields through set().
    options.embedTags = false;
    return options;
}

// The builders return only the argument text. Prefixing "tool" gives CommandLine::split a program
// word to consume, and mid(1) drops that word again. For example, the text ` -o "a b"` becomes
// `tool -o "a b"`, which splits to tool, -o, a b, and the result is -o followed by a b.
QStringList words(const QString &arguments)
{
    return CommandLine::split(QStringLiteral("tool") + arguments).mid(1);
}
} // namespace

class DownloadCommandsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The info step only fetches metadata. It skips the media, writes the info JSON into the work
    // folder under the meta name, and stays on the single linked item.
    void info()
    {
        // The whole list is compared in order, so moving the URL, or moving -o away from its
        // value, fails the test.
        QCOMPARE(words(DownloadCommands::info(job())),
                 (QStringList{QStringLiteral("--no-update"), QStringLiteral("--skip-download"),
                              QStringLiteral("--write-info-json"),
                              QStringLiteral("https://example.org/watch?v=a b\"c"), QStringLiteral("-o"),
                              QStringLiteral("/media/My \"Videos\"/.lumora-work-7-ab12/meta.%(ext)s"),
                              QStringLiteral("--no-playlist")}));
        // The leading space is required because words() prefixes "tool" with no separator between
        // them. Without the space, the first argument would fuse with the program word.
        QVERIFY(DownloadCommands::info(job()).startsWith(QLatin1Char(' ')));
    }

    // Each row gives only the format-selection words. The download slot places them between the
    // --load-info-json pair and the -o pair.
    void download_data()
    {
        QTest::addColumn<SettingDownloadMapper>("options");
        QTest::addColumn<QStringList>("media");
        const SettingDownloadMapper defaults = untagged();
        // The defaults select video at 720 and mp4. So -S prefers +res:720 and the result is
        // recoded to mp4.
        QTest::newRow("video") << defaults
                               << QStringList{QStringLiteral("-f"), QStringLiteral("bv*[ext=mp4]+ba[ext=m4a]/b"),
                                              QStringLiteral("-S"), QStringLiteral("+res:720,ext,proto"),
                                              QStringLiteral("--recode-video"), QStringLiteral("mp4")};
        // In video mode the audio bitrate has no effect. vSize 1080p becomes +res:1080 and vFormat
        // mkv becomes the --recode-video value, while the -f selector stays the same mp4 plus m4a
        // choice.
        QTest::newRow("video ignores the audio options")
            << defaults.set({.aBitrate = AudioBitrate::a320k, .vFormat = VideoFormat::mkv, .vSize = VideoSize::v1080p})
            << QStringList{QStringLiteral("-f"), QStringLiteral("bv*[ext=mp4]+ba[ext=m4a]/b"), QStringLiteral("-S"),
                           QStringLiteral("+res:1080,ext,proto"), QStringLiteral("--recode-video"), QStringLiteral("mkv")};
        // When dlAudio is on and dlVideo is off, the command switches to extraction. -x takes its
        // --audio-format from aFormat and its --audio-quality from aBitrate (192k here), and no
        // -f, -S or recode words appear.
        QTest::newRow("audio ignores the video options")
            << defaults.set({.aBitrate = AudioBitrate::a192k, .aFormat = AudioFormat::m4a, .dlAudio = true, .dlVideo = false})
            << QStringList{QStringLiteral("-x"), QStringLiteral("--audio-format"), QStringLiteral("m4a"),
                           QStringLiteral("--audio-quality"), QStringLiteral("192k")};
    }
    void download()
    {
        QFETCH(SettingDownloadMapper, options);
        QFETCH(QStringList, media);
        const QString work = QStringLiteral("/media/My \"Videos\"/.lumora-work-7-ab12");
        // The download step reads back the meta.info.json file written next to the work folder's
        // contents by the info step, instead of taking its details from the URL alone. The media
        // goes to input.%(ext)s in the same folder.
        const QStringList expected = QStringList{QStringLiteral("--no-update"), QStringLiteral("--load-info-json"),
                                                 work + QStringLiteral("/meta.info.json")} +
                                     media +
                                     QStringList{QStringLiteral("-o"), work + QStringLiteral("/input.%(ext)s"),
                                                 QStringLiteral("--ffmpeg-location"), QStringLiteral("/opt/ff mpeg"),
                                                 QStringLiteral("https://example.org/watch?v=a b\"c"),
                                                 QStringLiteral("--no-playlist")};
        // The list is compared as a whole, so both the fixed words and the media words must keep
        // their exact positions.
        QCOMPARE(words(DownloadCommands::download(job(options))), expected);
    }

    void javascriptRuntimeOnlyWhenKnown()
    {
        // A known runtime is passed in its name:path form.
        const DownloadJob with = job({}, QStringLiteral("deno:/home/me/.deno/bin/deno"));
        // Both yt-dlp steps must carry the runtime. The raw-text check fixes the exact quoting and
        // the leading space, and the split check confirms that the value is the word right after
        // the flag.
        for (const QString &command : {DownloadCommands::info(with), DownloadCommands::download(with)}) {
            QVERIFY2(command.contains(QStringLiteral(" --js-runtimes \"deno:/home/me/.deno/bin/deno\"")),
                     qPrintable(command));
            const QStringList list = words(command);
            QCOMPARE(list.at(list.indexOf(QStringLiteral("--js-runtimes")) + 1),
                     QStringLiteral("deno:/home/me/.deno/bin/deno"));
        }
        // With an empty jsRuntime, neither yt-dlp step may name the flag at all.
        for (const QString &command : {DownloadCommands::info(job()), DownloadCommands::download(job())})
            QVERIFY(!command.contains(QStringLiteral("--js-runtimes")));
        // The ffmpeg command never takes the runtime, even when one is known.
        QVERIFY(!DownloadCommands::formatAndCut(with, {}, 10).contains(QStringLiteral("--js-runtimes")));
    }

    // yt-dlp's "-t sleep" preset, split between the metadata and the download step.
    void pacedDownloadsSleepAsYtDlpRecommends()
    {
        DownloadJob paced = job();
        // Pacing is a per-job switch, and unpaced jobs must stay free of every sleep option.
        paced.paced = true;
        // Only the metadata step gets --sleep-requests, at 0.75.
        const QStringList info = words(DownloadCommands::info(paced));
        QCOMPARE(info.at(info.indexOf(QStringLiteral("--sleep-requests")) + 1), QStringLiteral("0.75"));
        // Only the download step gets the interval pair, 10 and 20, and --sleep-subtitles 5.
        const QStringList download = words(DownloadCommands::download(paced));
        QCOMPARE(download.at(download.indexOf(QStringLiteral("--sleep-interval")) + 1), QStringLiteral("10"));
        QCOMPARE(download.at(download.indexOf(QStringLiteral("--max-sleep-interval")) + 1), QStringLiteral("20"));
        QCOMPARE(download.at(download.indexOf(QStringLiteral("--sleep-subtitles")) + 1), QStringLiteral("5"));
        // Matching the substring "--sleep" rules out all four sleep options at once for unpaced
        // jobs.
        for (const QString &command : {DownloadCommands::info(job()), DownloadCommands::download(job())})
            QVERIFY(!command.contains(QStringLiteral("--sleep")));
    }

    void percentSignsStayPartOfThePath()
    {
        DownloadJob percent = job();
        // The folder contains a bare percent sign and something that looks like a yt-dlp template
        // field.
        percent.workFolder = QStringLiteral("/media/100% %(title)s/.lumora-work-7-ab12");
        const QStringList info = words(DownloadCommands::info(percent));
        // The -o value is read as an output template. So each % that comes from the folder is
        // doubled ("100%" becomes "100%%" and "%(title)s" becomes "%%(title)s") and is read
        // literally. The builder's own %(ext)s stays single, so the extension is still filled in.
        QCOMPARE(info.at(info.indexOf(QStringLiteral("-o")) + 1),
                 QStringLiteral("/media/100%% %%(title)s/.lumora-work-7-ab12/meta.%(ext)s"));
        const QStringList download = words(DownloadCommands::download(percent));
        QCOMPARE(download.at(download.indexOf(QStringLiteral("-o")) + 1),
                 QStringLiteral("/media/100%% %%(title)s/.lumora-work-7-ab12/input.%(ext)s"));
        // Not a template: as it is.
        QCOMPARE(download.at(download.indexOf(QStringLiteral("--load-info-json")) + 1),
                 QStringLiteral("/media/100% %(title)s/.lumora-work-7-ab12/meta.info.json"));
    }

    // A TimeWindow holds a start in seconds and an optional end. A mediaLength of 0 means the
    // length is unknown. The expected strings write the work folder's input and output paths as IN
    // and OUT, matching the rewriting done in formatAndCut().
    void formatAndCut_data()
    {
        QTest::addColumn<SettingDownloadMapper>("options");
        QTest::addColumn<TimeWindow>("window");
        QTest::addColumn<qint64>("mediaLength");
        QTest::addColumn<QString>("expected");
        const SettingDownloadMapper defaults = untagged();
        // A window from 0 to the full length cuts nothing, so neither -ss nor -to appears and the
        // streams are copied. The extension follows the default vFormat, mp4.
        QTest::newRow("whole media: no start at all")
            << defaults << TimeWindow{0, 600} << qint64(600) << QStringLiteral("-i IN.mp4 -c copy OUT.mp4");
        // The extension of both the input and the output follows vFormat.
        QTest::newRow("flv, whole media")
            << defaults.set({.vFormat = VideoFormat::flv}) << TimeWindow{0, 600} << qint64(600)
            << QStringLiteral("-i IN.flv -c copy OUT.flv");
        // With no end and an unknown length, the whole media is copied.
        QTest::newRow("unknown length") << defaults << TimeWindow{0, std::nullopt} << qint64(0)
                                        << QStringLiteral("-i IN.mp4 -c copy OUT.mp4");
        // An end of 120 seconds before the 600-second length gives -to 00:02:00, placed before -i.
        // A start of 0 gives no -ss, and without a start the streams are copied, not re-encoded.
        QTest::newRow("end only: copied") << defaults << TimeWindow{0, 120} << qint64(600)
                                          << QStringLiteral("-to 00:02:00 -i IN.mp4 -c copy OUT.mp4");
        // When the length is unknown, the end is kept, because it cannot be shown to reach the end
        // of the media.
        QTest::newRow("end of unknown media") << defaults << TimeWindow{0, 120} << qint64(0)
                                              << QStringLiteral("-to 00:02:00 -i IN.mp4 -c copy OUT.mp4");
        // A start of 10 gives -ss 00:00:10, and the end of 20 is below the length of 30, so -to
        // stays. With a start, the first video stream is re-encoded to libx264 and the audio to
        // aac at 192k. The -c copy that comes first still applies to every other stream.
        QTest::newRow("mkv window: re-encoded")
            << defaults.set({.vFormat = VideoFormat::mkv}) << TimeWindow{10, 20} << qint64(30)
            << QStringLiteral("-ss 00:00:10 -to 00:00:20 -i IN.mkv -c copy -c:v:0 libx264 -preset veryfast -crf 20 -c:a aac "
                              "-b:a 192k OUT.mkv");
        // The end of 30 equals the length, so -to is dropped and only -ss 00:00:05 remains. The
        // webm encoder settings are vp9 for video and opus for audio.
        QTest::newRow("webm from a start to the end")
            << defaults.set({.vFormat = VideoFormat::webm}) << TimeWindow{5, 30} << qint64(30)
            << QStringLiteral("-ss 00:00:05 -i IN.webm -c copy -c:v:0 libvpx-vp9 -deadline realtime -cpu-used 8 -row-mt 1 "
                              "-b:v 0 -crf 33 -c:a libopus OUT.webm");
        // The avi format uses mpeg4 video and mp3 audio, both with quality-based settings, for a 1
        // to 2 second window.
        QTest::newRow("avi window")
            << defaults.set({.vFormat = VideoFormat::avi}) << TimeWindow{1, 2} << qint64(30)
            << QStringLiteral("-ss 00:00:01 -to 00:00:02 -i IN.avi -c copy -c:v:0 mpeg4 -q:v 3 -c:a libmp3lame -q:a 3 OUT.avi");
        // Even with a start of 90 seconds (00:01:30), the audio-only mode copies the streams
        // rather than re-encoding.
        QTest::newRow("audio window: copied, frames are short")
            << defaults.set({.aFormat = AudioFormat::mp3, .dlAudio = true, .dlVideo = false}) << TimeWindow{90, 120}
            << qint64(600) << QStringLiteral("-ss 00:01:30 -to 00:02:00 -i IN.mp3 -c copy OUT.mp3");
    }
    void formatAndCut()
    {
        QFETCH(SettingDownloadMapper, options);
        QFETCH(TimeWindow, window);
        QFETCH(qint64, mediaLength);
        QFETCH(QString, expected);
        const DownloadJob cut = job(options);
        const QString folder = cut.workFolder;
        QString command = DownloadCommands::formatAndCut(cut, window, mediaLength);
        // Every ffmpeg command begins with these same four words, plus the leading space that
        // words() needs.
        QVERIFY(command.startsWith(QStringLiteral(" -hide_banner -nostdin -loglevel error ")));
        // mid(4) drops the four fixed words (-hide_banner, -nostdin, -loglevel, error), so the
        // rows only describe the cut and the codecs.
        QStringList list = words(command).mid(4);
        // replaceInStrings works inside each word, so the folder plus /input.mp4 becomes IN.mp4.
        // This holds even though the folder itself contains spaces and quotes.
        list.replaceInStrings(folder + QStringLiteral("/input"), QStringLiteral("IN"));
        list.replaceInStrings(folder + QStringLiteral("/output"), QStringLiteral("OUT"));
        // The words are joined with single spaces so that each row can state its expectation as
        // one readable string.
        QCOMPARE(list.join(QLatin1Char(' ')), expected);
    }
};

LUMORA_TEST_MAIN(DownloadCommandsTest)
#include "DownloadCommandsTest.moc"
