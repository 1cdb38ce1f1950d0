// SPDX-License-Identifier: GPL-3.0-or-later
// The subtitle pieces of a download's commands: for each choice and container, what yt-dlp and
// the final ffmpeg step are told, as the process runner splits them.
#include "TestEnvironment.h"
#include "shell/CommandLine.h"
#include "shell/DownloadCommands.h"
#include "shell/SubtitleArguments.h"

// Registered so the choice struct can be a data column.
Q_DECLARE_METATYPE(SubtitleChoice)

namespace {
// Same splitting helper as in the other command tests: a placeholder program word is added and
// then dropped, leaving only the arguments.
QStringList words(const QString &arguments)
{
    return CommandLine::split(QStringLiteral("tool") + arguments).mid(1);
}

// The flags are set after parsing, so they apply whatever the text holds; the none row shows that
// they then add nothing.
SubtitleChoice choice(const QString &languages, bool automatic = false, bool embed = false)
{
    SubtitleChoice result = SubtitleChoice::fromLanguagesText(languages).value();
    result.automatic = automatic;
    result.embed = embed;
    return result;
}

// A container that parses as an AudioFormat makes an audio-only job, and anything else is read as
// a VideoFormat with video on. An empty language means the media language is unknown.
DownloadJob job(const SubtitleChoice &subtitles, const QString &container, const QString &language = {})
{
    DownloadJob job;
    job.id = 3;
    const bool video = !optionFromValue<AudioFormat>(container);
    job.options = video ? job.options.set({.dlVideo = true, .vFormat = optionFromValue<VideoFormat>(container)})
                        : job.options.set({.aFormat = optionFromValue<AudioFormat>(container), .dlAudio = true,
                                           .dlVideo = false});
    job.options.subtitles = subtitles;
    job.options.embedTags = false; // tags map every stream themselves: see embedsTheCutFiles
    job.url = QStringLiteral("https://example.org/watch");
    job.workFolder = QStringLiteral("/media/.lumora-work-3-ab");
    job.tools = ToolPaths{QStringLiteral("/opt/yt-dlp"), QStringLiteral("/opt/ffmpeg"), {}};
    job.mediaLanguage = language;
    return job;
}

// `count` words of `all` from `first` on; empty when `first` is absent.
QStringList piece(const QStringList &all, const QString &first, qsizetype count)
{
    const qsizetype at = all.indexOf(first);
    // A count of 0 returns an empty list whether or not the flag is present, which is why commands
    // checks the empty case separately.
    return at < 0 ? QStringList() : all.mid(at, count);
}
} // namespace

class SubtitleArgumentsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void commands_data()
    {
        QTest::addColumn<SubtitleChoice>("subtitles");
        QTest::addColumn<QString>("container");
        QTest::addColumn<QString>("mediaLanguage");
        QTest::addColumn<QStringList>("ytDlp");
        QTest::addColumn<bool>("embedded");
        const QString write = QStringLiteral("--write-subs");
        const QString langs = QStringLiteral("--sub-langs");
        const QString convert = QStringLiteral("--convert-subs");
        const QString srt = QStringLiteral("srt");

        QTest::newRow("none, mp4") << SubtitleChoice() << QStringLiteral("mp4") << QString() << QStringList() << false;
        // Automatic and embed without any language still produce no subtitle words.
        QTest::newRow("none with flags, mkv")
            << choice(QStringLiteral("none"), true, true) << QStringLiteral("mkv") << QString() << QStringList() << false;
        // Languages pass through in the given order and are always converted to SubRip.
        QTest::newRow("listed beside, mp4")
            << choice(QStringLiteral("en,pt-BR")) << QStringLiteral("mp4") << QString()
            << QStringList{write, langs, QStringLiteral("en,pt-BR"), convert, srt} << false;
        // --write-auto-subs sits between --write-subs and --sub-langs when automatic captions are
        // asked for.
        QTest::newRow("listed with captions beside, webm")
            << choice(QStringLiteral("de"), true) << QStringLiteral("webm") << QString()
            << QStringList{write, QStringLiteral("--write-auto-subs"), langs, QStringLiteral("de"), convert, srt} << false;
        // Embedded ones come as SubRip files too: the final step cuts and embeds them.
        QTest::newRow("embedded, mp4")
            << choice(QStringLiteral("en,de"), false, true) << QStringLiteral("mp4") << QString()
            << QStringList{write, langs, QStringLiteral("en,de"), convert, srt} << true;
        QTest::newRow("embedded, webm")
            << choice(QStringLiteral("en"), false, true) << QStringLiteral("webm") << QString()
            << QStringList{write, langs, QStringLiteral("en"), convert, srt} << true;
        // For avi, flv, mp3 and m4a, embedding is not offered. These rows expect the same yt-dlp
        // words as the embedded ones but with placement beside.
        QTest::newRow("embed asked, avi gets them beside")
            << choice(QStringLiteral("en"), false, true) << QStringLiteral("avi") << QString()
            << QStringList{write, langs, QStringLiteral("en"), convert, srt} << false;
        QTest::newRow("embed asked, flv gets them beside")
            << choice(QStringLiteral("en"), false, true) << QStringLiteral("flv") << QString()
            << QStringList{write, langs, QStringLiteral("en"), convert, srt} << false;
        QTest::newRow("embed asked, mp3 gets them beside")
            << choice(QStringLiteral("en"), true, true) << QStringLiteral("mp3") << QString()
            << QStringList{write, QStringLiteral("--write-auto-subs"), langs, QStringLiteral("en"), convert, srt} << false;
        QTest::newRow("embed asked, m4a gets them beside")
            << choice(QStringLiteral("en"), false, true) << QStringLiteral("m4a") << QString()
            << QStringList{write, langs, QStringLiteral("en"), convert, srt} << false;
        // own is replaced by the job's media language, here ja.
        QTest::newRow("own language, known")
            << choice(QStringLiteral("own")) << QStringLiteral("mp4") << QStringLiteral("ja")
            << QStringList{write, langs, QStringLiteral("ja"), convert, srt} << false;
        // With the media language unknown, the --sub-langs pair is left out, yet mkv still embeds.
        QTest::newRow("own language, unknown: yt-dlp's own pick")
            << choice(QStringLiteral("own"), false, true) << QStringLiteral("mkv") << QString()
            << QStringList{write, convert, srt} << true;
    }
    void commands()
    {
        QFETCH(SubtitleChoice, subtitles);
        QFETCH(QString, container);
        QFETCH(QString, mediaLanguage);
        QFETCH(QStringList, ytDlp);
        QFETCH(bool, embedded);
        const DownloadJob download = job(subtitles, container, mediaLanguage);
        const QStringList media = words(DownloadCommands::download(download));
        // Compares exactly as many words as expected, starting at --write-subs.
        QCOMPARE(piece(media, QStringLiteral("--write-subs"), ytDlp.size()), ytDlp);
        // The download step never embeds; embedding belongs to the final ffmpeg step.
        QVERIFY(!media.contains(QStringLiteral("--embed-subs")));
        if (ytDlp.isEmpty())
            QVERIFY(!media.join(QLatin1Char(' ')).contains(QStringLiteral("sub")));
        // The third argument tells placement whether the container is a video one, decided by the
        // same test the job helper uses.
        QCOMPARE(SubtitleArguments::placement(subtitles, container, !optionFromValue<AudioFormat>(container)) ==
                     SubtitleArguments::Placement::embedded,
                 embedded);
    }

    // The cut files go in after the media, whole (the seek is the media's alone), each with its
    // language, in the codec of the container; the media's own subtitle streams make way.
    void embedsTheCutFiles_data()
    {
        QTest::addColumn<QString>("container");
        QTest::addColumn<bool>("tags");
        QTest::addColumn<QString>("expected"); // after the media's input, W: the work folder
        // The SubRip files are inputs 1 and 2, each mapped by its first stream. Only the media's
        // video and audio are mapped, so its own subtitles never enter. en becomes eng while pt-BR
        // stays as it is, and the 3–5 s cut re-encodes the video.
        QTest::newRow("mp4, untagged: mov_text")
            << QStringLiteral("mp4") << false
            << QStringLiteral("-i W/output.en.srt -i W/output.pt-BR.srt -c copy -c:v:0 libx264 -preset veryfast -crf 20 "
                              "-c:a aac -b:a 192k -map 0:v? -map 0:a? -map 1:0 -metadata:s:s:0 language=eng -map 2:0 "
                              "-metadata:s:s:1 language=pt-BR -c:s mov_text W/output.mp4");
        // The chapters file takes input 1, which pushes the SubRip inputs to 2 and 3. Because -map
        // 0 takes every media stream, -map -0:s? removes its subtitles before the new ones are
        // added.
        QTest::newRow("mkv, tagged: after the chapters, SubRip")
            << QStringLiteral("mkv") << true
            << QStringLiteral("-i W/chapters.ffmeta -i W/output.en.srt -i W/output.pt-BR.srt -map 0 -map -0:d? "
                              "-map_metadata 0 -map_chapters 1 -c copy -c:v:0 libx264 -preset veryfast -crf 20 -c:a aac "
                              "-b:a 192k -map -0:s? -map 2:0 -metadata:s:s:0 language=eng -map 3:0 -metadata:s:s:1 "
                              "language=pt-BR -c:s srt W/output.mkv");
        // WebM re-encodes with VP9 and Opus and stores the subtitles as WebVTT.
        QTest::newRow("webm, untagged: WebVTT")
            << QStringLiteral("webm") << false
            << QStringLiteral("-i W/output.en.srt -i W/output.pt-BR.srt -c copy -c:v:0 libvpx-vp9 -deadline realtime "
                              "-cpu-used 8 -row-mt 1 -b:v 0 -crf 33 -c:a libopus -map 0:v? -map 0:a? -map 1:0 "
                              "-metadata:s:s:0 language=eng -map 2:0 -metadata:s:s:1 language=pt-BR -c:s webvtt W/output.webm");
    }
    void embedsTheCutFiles()
    {
        QFETCH(QString, container);
        QFETCH(bool, tags);
        QFETCH(QString, expected);
        DownloadJob download = job(choice(QStringLiteral("en,pt-BR"), false, true), container);
        download.options.embedTags = tags;
        // A chapters file is reported exactly when tags are on, which matches the tagged row's
        // extra input.
        const TaggedInput tagged{.chaptersFile = tags};
        // The language list names the cut files, giving output.en.srt and then output.pt-BR.srt.
        QString command = words(DownloadCommands::formatAndCut(download, TimeWindow{3, 5}, 10, tagged,
                                                               {QStringLiteral("en"), QStringLiteral("pt-BR")}))
                              .join(QLatin1Char(' '));
        // Swapping the folder for W keeps the expectations independent of the path.
        command.replace(download.workFolder, QStringLiteral("W"));
        const QString media = QStringLiteral("-ss 00:00:03 -to 00:00:05 -i W/input.") + container + QLatin1Char(' ');
        QVERIFY2(command.contains(media), qPrintable(command));
        // Everything after the media input is compared, so the fixed flags before it are not
        // checked here.
        QCOMPARE(command.mid(command.indexOf(media) + media.size()), expected);
    }

    // Two-letter tags become three-letter codes; tags with a region, three-letter tags and unknown
    // codes pass through unchanged.
    void streamLanguage_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("expected");
        QTest::newRow("German") << QStringLiteral("de") << QStringLiteral("deu");
        // fr maps to fra, the ISO 639-2 terminology code, not the bibliographic fre.
        QTest::newRow("French: the terminology code") << QStringLiteral("fr") << QStringLiteral("fra");
        QTest::newRow("Chinese") << QStringLiteral("zh") << QStringLiteral("zho");
        QTest::newRow("with a region: as it is") << QStringLiteral("pt-BR") << QStringLiteral("pt-BR");
        QTest::newRow("three letters already") << QStringLiteral("fil") << QStringLiteral("fil");
        // An unknown code is kept as it is rather than dropped.
        QTest::newRow("no language") << QStringLiteral("xx") << QStringLiteral("xx");
    }
    void streamLanguage()
    {
        QFETCH(QString, tag);
        QFETCH(QString, expected);
        QCOMPARE(SubtitleArguments::streamLanguage(tag), expected);
    }
};

LUMORA_TEST_MAIN(SubtitleArgumentsTest)
#include "SubtitleArgumentsTest.moc"
