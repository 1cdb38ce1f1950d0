// SPDX-License-Identifier: GPL-3.0-or-later
// The subtitle pieces of a download's commands: for each choice and container, what yt-dlp and
// the final ffmpeg step are told, as the process runner splits them.
#include "TestEnvironment.h"
#include "shell/CommandLine.h"
#include "shell/DownloadCommands.h"
#include "shell/SubtitleArguments.h"

Q_DECLARE_METATYPE(SubtitleChoice)

namespace {
QStringList words(const QString &arguments)
{
    return CommandLine::split(QStringLiteral("tool") + arguments).mid(1);
}

SubtitleChoice choice(const QString &languages, bool automatic = false, bool embed = false)
{
    SubtitleChoice result = SubtitleChoice::fromLanguagesText(languages).value();
    result.automatic = automatic;
    result.embed = embed;
    return result;
}

DownloadJob job(const SubtitleChoice &subtitles, const QString &container, const QString &language = {})
{
    DownloadJob job;
    job.id = 3;
    const bool video = !optionFromValue<AudioFormat>(container);
    job.options = video ? job.options.set({.dlVideo = true, .vFormat = optionFromValue<VideoFormat>(container)})
                        : job.options.set({.aFormat = optionFromValue<AudioFormat>(container), .dlAudio = true,
                                           .dlVideo = false});
    job.options.subtitles = subtitles;
    job.options.embedTags = false; // tags map every stream themselves: see taggedCutMapsEachStreamOnce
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
        QTest::addColumn<QStringList>("ffmpeg");
        const QStringList none;
        const QString write = QStringLiteral("--write-subs");
        const QString langs = QStringLiteral("--sub-langs");
        const QString convert = QStringLiteral("--convert-subs");
        const QString srt = QStringLiteral("srt");
        const QString embed = QStringLiteral("--embed-subs");
        const QStringList keepAll{QStringLiteral("-map"), QStringLiteral("0:v?"), QStringLiteral("-map"),
                                  QStringLiteral("0:a?"), QStringLiteral("-map"), QStringLiteral("0:s?"),
                                  QStringLiteral("-c:s")};

        QTest::newRow("none, mp4") << SubtitleChoice() << QStringLiteral("mp4") << QString() << none << none;
        QTest::newRow("none with flags, mkv")
            << choice(QStringLiteral("none"), true, true) << QStringLiteral("mkv") << QString() << none << none;
        QTest::newRow("listed beside, mp4")
            << choice(QStringLiteral("en,pt-BR")) << QStringLiteral("mp4") << QString()
            << QStringList{write, langs, QStringLiteral("en,pt-BR"), convert, srt} << none;
        QTest::newRow("listed with captions beside, webm")
            << choice(QStringLiteral("de"), true) << QStringLiteral("webm") << QString()
            << QStringList{write, QStringLiteral("--write-auto-subs"), langs, QStringLiteral("de"), convert, srt}
            << none;
        QTest::newRow("embedded, mp4 as mov_text")
            << choice(QStringLiteral("en,de"), false, true) << QStringLiteral("mp4") << QString()
            << QStringList{write, langs, QStringLiteral("en,de"), convert, srt, embed}
            << keepAll + QStringList{QStringLiteral("mov_text")};
        QTest::newRow("embedded, mkv as it is")
            << choice(QStringLiteral("en"), false, true) << QStringLiteral("mkv") << QString()
            << QStringList{write, langs, QStringLiteral("en"), convert, srt, embed}
            << keepAll + QStringList{QStringLiteral("copy")};
        QTest::newRow("embedded, webm holds WebVTT only")
            << choice(QStringLiteral("en"), false, true) << QStringLiteral("webm") << QString()
            << QStringList{write, langs, QStringLiteral("en"), convert, QStringLiteral("vtt"), embed}
            << keepAll + QStringList{QStringLiteral("copy")};
        QTest::newRow("embed asked, avi gets them beside")
            << choice(QStringLiteral("en"), false, true) << QStringLiteral("avi") << QString()
            << QStringList{write, langs, QStringLiteral("en"), convert, srt} << none;
        QTest::newRow("embed asked, flv gets them beside")
            << choice(QStringLiteral("en"), false, true) << QStringLiteral("flv") << QString()
            << QStringList{write, langs, QStringLiteral("en"), convert, srt} << none;
        QTest::newRow("embed asked, mp3 gets them beside")
            << choice(QStringLiteral("en"), true, true) << QStringLiteral("mp3") << QString()
            << QStringList{write, QStringLiteral("--write-auto-subs"), langs, QStringLiteral("en"), convert, srt}
            << none;
        QTest::newRow("embed asked, m4a gets them beside")
            << choice(QStringLiteral("en"), false, true) << QStringLiteral("m4a") << QString()
            << QStringList{write, langs, QStringLiteral("en"), convert, srt} << none;
        QTest::newRow("own language, known")
            << choice(QStringLiteral("own")) << QStringLiteral("mp4") << QStringLiteral("ja")
            << QStringList{write, langs, QStringLiteral("ja"), convert, srt} << none;
        QTest::newRow("own language, unknown: yt-dlp's own pick")
            << choice(QStringLiteral("own"), false, true) << QStringLiteral("mkv") << QString()
            << QStringList{write, convert, srt, embed} << keepAll + QStringList{QStringLiteral("copy")};
    }
    void commands()
    {
        QFETCH(SubtitleChoice, subtitles);
        QFETCH(QString, container);
        QFETCH(QString, mediaLanguage);
        QFETCH(QStringList, ytDlp);
        QFETCH(QStringList, ffmpeg);
        const DownloadJob download = job(subtitles, container, mediaLanguage);
        const QStringList media = words(DownloadCommands::download(download));
        QCOMPARE(piece(media, QStringLiteral("--write-subs"), ytDlp.size()), ytDlp);
        if (ytDlp.isEmpty())
            QVERIFY(!media.join(QLatin1Char(' ')).contains(QStringLiteral("sub")));
        // The same streams kept whether the cut copies or encodes, before the output file; cues
        // copied from before a start are dropped.
        for (const TimeWindow &window : {TimeWindow{}, TimeWindow{0, 5}, TimeWindow{3, 5}}) {
            const QStringList cut = words(DownloadCommands::formatAndCut(download, window, 10));
            const QStringList expected =
                ffmpeg + (window.start > 0 && !ffmpeg.isEmpty() ? QStringList{QStringLiteral("-copypriorss"), QStringLiteral("0")}
                                                                : QStringList());
            QCOMPARE(piece(cut, QStringLiteral("-map"), expected.size()), expected);
            if (ffmpeg.isEmpty())
                QVERIFY(!cut.contains(QStringLiteral("-c:s")) && !cut.contains(QStringLiteral("-copypriorss")));
            QCOMPARE(cut.constLast(), DownloadCommands::outputFile(download));
        }
    }
    void taggedCutMapsEachStreamOnce()
    {
        DownloadJob download = job(choice(QStringLiteral("en,de"), false, true), QStringLiteral("mp4"));
        download.options.embedTags = true;
        const QStringList cut = words(DownloadCommands::formatAndCut(download, TimeWindow{3, 5}, 10));
        QCOMPARE(cut.count(QStringLiteral("-map")), 2); // "-map 0" and "-map -0:d?" from the tags
        QVERIFY(!cut.contains(QStringLiteral("0:s?")));
        QCOMPARE(piece(cut, QStringLiteral("-c:s"), 4),
                 (QStringList{QStringLiteral("-c:s"), QStringLiteral("mov_text"), QStringLiteral("-copypriorss"),
                              QStringLiteral("0")}));
        // After the blanket "-c copy", so that does not override the subtitle codec.
        QVERIFY(cut.indexOf(QStringLiteral("-c:s")) > cut.indexOf(QStringLiteral("-c")));
    }
};

LUMORA_TEST_MAIN(SubtitleArgumentsTest)
#include "SubtitleArgumentsTest.moc"
