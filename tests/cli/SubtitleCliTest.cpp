// SPDX-License-Identifier: GPL-3.0-or-later
// `lumora download` with subtitles, against a local page whose HTML5 video names its subtitles
// in <track> elements, with the real yt-dlp and ffmpeg: SubRip files beside the media, or
// streams inside it in the codec of its container, cut with it; removed with the record.
#include "LocalMediaServer.h"
#include "LumoraProcess.h"
#include "MediaFixtures.h"
#include "SubtitledPage.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

namespace {
// Each lumora run in these tests may take up to 180 s, because the real yt-dlp and ffmpeg fetch,
// re-encode and cut. The runner in m_lumora is built with the same limit.
constexpr int kRunTimeoutMs = 180000;

// Returns only the tool's standard output; standard error is never read. If the tool has not
// finished within 60 s the result is empty, so the callers' parses give an empty list, 0.0 or
// empty text, and the comparisons fail rather than wait.
QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return {};
    return process.readAllStandardOutput();
}

// "codec:language" of each subtitle stream, as ffprobe reports them.
QStringList subtitleStreams(const QString &path)
{
    // "-select_streams s" keeps ffprobe to subtitle streams. "csv=p=0" prints each stream as
    // "codec,language" on its own line, with no section name in front.
    const QByteArray out = run(ffprobeProgram(), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                                  QStringLiteral("s"), QStringLiteral("-show_entries"),
                                                  QStringLiteral("stream=codec_name:stream_tags=language"),
                                                  QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
    // Each comma becomes a colon, so a mov_text stream tagged eng reads "mov_text:eng". Empty
    // lines are dropped, so a file without subtitle streams gives an empty list, which is what the
    // rows with no embedded streams expect. Streams keep the order ffprobe lists them in.
    return QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts).replaceInStrings(QStringLiteral(","), QStringLiteral(":"));
}

// When the first video stream starts, in seconds.
double videoStart(const QString &path)
{
    return run(ffprobeProgram(), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                  QStringLiteral("v:0"), QStringLiteral("-show_entries"), QStringLiteral("stream=start_time"),
                                  QStringLiteral("-of"), QStringLiteral("csv=p=0"), path})
        .trimmed()
        .toDouble();
}

// The first subtitle stream of a media file as SubRip text.
QString embeddedSubtitle(const QString &path)
{
    // Maps input 0's first subtitle stream and writes it as SubRip to standard output ("-"). Cue
    // times are therefore read in one format whether the container holds mov_text, SubRip or
    // WebVTT.
    return QString::fromUtf8(run(ffmpegProgram(), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                                                   QStringLiteral("-map"), QStringLiteral("0:s:0"), QStringLiteral("-f"),
                                                   QStringLiteral("srt"), QStringLiteral("-")}));
}

// Gives empty text when the file cannot be opened, so a missing subtitle file fails the callers'
// contains checks.
QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The names in the media's folder that start like it, sorted.
QStringList namesBeside(const QString &mediaPath)
{
    // completeBaseName drops only the last suffix. For a.mp4 the filter "a*" matches a.mp4,
    // a.en.srt and also a.notes.en.srt, which is how the user's file in
    // removingTheRecordRemovesItsSubtitles shows up. QDir::Files leaves folders out.
    const QFileInfo media(mediaPath);
    QStringList names =
        QDir(media.absolutePath()).entryList({media.completeBaseName() + QStringLiteral("*")}, QDir::Files);
    // Sorted so the list can be compared with the tests' sorted expectations, whatever order the
    // folder yields.
    names.sort();
    return names;
}
} // namespace

// Each test runs the built lumora program against a LocalMediaServer made afresh in init. Only
// wrongSubtitleOptionsAreRefused runs without REQUIRE_TOOLS, because its options must be refused
// before anything is fetched.
class SubtitleCliTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // With proxy variables unset, the child reaches the local server directly.
        unsetProxyVariables();
        // The clip is made once for the whole class and lasts 6 s; the cut tests' times (from 3 s,
        // 1 s to 4 s) depend on that length. Without the media tools m_clip stays empty.
        if (mediaToolsInstalled()) {
            m_clip = makeTestFolder(QStringLiteral("clip")) + QStringLiteral("/clip.mp4");
            QString error;
            QVERIFY2(makeVideoClip(m_clip, 6, &error), qPrintable(error));
        }
    }

    void init()
    {
        QVERIFY(m_lumora.makeHome());
        // A new server for each test, so its requestLog starts empty;
        // wrongSubtitleOptionsAreRefused depends on that.
        m_server = std::make_unique<LocalMediaServer>();
        QVERIFY(m_server->start());
        m_server->addFile(QStringLiteral("/media/clip.mp4"), m_clip, QByteArrayLiteral("video/mp4"));
        // The cue texts the tests look for ("Hello from the start", "Later words", "Spätere
        // Worte") come from sampleSubtitleTracks() behind this page.
        addSubtitledVideoPage(*m_server, QStringLiteral("/watch/subtitled"), QStringLiteral("Subtitled clip"),
                              QStringLiteral("/media/clip.mp4"), sampleSubtitleTracks());
    }

    void cleanup()
    {
        // Children are killed before the server goes away.
        m_lumora.killAll();
        m_server.reset();
    }

    void wrongSubtitleOptionsAreRefused_data()
    {
        // Each row gives the extra options and a piece of the error text. Every row must end with
        // exit code 2.
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("message");
        QTest::newRow("pattern") << QStringList{QStringLiteral("--subs"), QStringLiteral("en.*")}
                                 << QStringLiteral("--subs takes none, own or language tags");
        QTest::newRow("flags without subtitles")
            << QStringList{QStringLiteral("--subs"), QStringLiteral("none"), QStringLiteral("--embed-subs")}
            << QStringLiteral("need subtitles");
        // --auto-subs on its own: no --subs is given, and the settings name no subtitles either.
        QTest::newRow("flags, none in the settings") << QStringList{QStringLiteral("--auto-subs")}
                                                     << QStringLiteral("need subtitles");
    }
    void wrongSubtitleOptionsAreRefused()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, message);
        // Runs with the runner's default timeout.
        const LumoraOutcome outcome = m_lumora.run(QStringList{QStringLiteral("download"), link()} + options);
        QVERIFY2(outcome.exitedWith(2), qPrintable(outcome.describe()));
        QVERIFY2(QString::fromUtf8(outcome.err).contains(message), qPrintable(outcome.describe()));
        // Nothing reached the server: the options were refused before the page was asked for.
        QVERIFY(m_server->requestLog().isEmpty());
    }

    void placement_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("beside");  // the files' suffixes after the media's name
        QTest::addColumn<QStringList>("streams"); // codec:language of the embedded subtitle streams
        // Requested languages come back as three-letter tags in request order: "en,de" gives eng
        // then deu.
        QTest::newRow("beside an mp4")
            << QStringList{QStringLiteral("--subs"), QStringLiteral("en,de")}
            << QStringList{QStringLiteral(".de.srt"), QStringLiteral(".en.srt")} << QStringList();
        QTest::newRow("own language unknown: yt-dlp's pick, English")
            << QStringList{QStringLiteral("--subs"), QStringLiteral("own")} << QStringList{QStringLiteral(".en.srt")}
            << QStringList();
        QTest::newRow("embedded in an mp4 as mov_text")
            << QStringList{QStringLiteral("--subs"), QStringLiteral("en,de"), QStringLiteral("--embed-subs")}
            << QStringList()
            << QStringList{QStringLiteral("mov_text:eng"), QStringLiteral("mov_text:deu")};
        QTest::newRow("embedded in an mkv as SubRip")
            << QStringList{QStringLiteral("--subs"), QStringLiteral("en,de"), QStringLiteral("--embed-subs"),
                           QStringLiteral("--video"), QStringLiteral("mkv")}
            << QStringList() << QStringList{QStringLiteral("subrip:eng"), QStringLiteral("subrip:deu")};
        QTest::newRow("embedded in a webm as WebVTT")
            << QStringList{QStringLiteral("--subs"), QStringLiteral("de"), QStringLiteral("--embed-subs"),
                           QStringLiteral("--video"), QStringLiteral("webm")}
            << QStringList() << QStringList{QStringLiteral("webvtt:deu")};
        // The mp3 gets no subtitle stream, so ffprobe's list is empty; the German file ends up
        // beside it.
        QTest::newRow("beside an mp3 when embedding is asked")
            << QStringList{QStringLiteral("--subs"), QStringLiteral("de"), QStringLiteral("--embed-subs"),
                           QStringLiteral("--audio"), QStringLiteral("mp3")}
            << QStringList{QStringLiteral(".de.srt")} << QStringList();
    }
    void placement()
    {
        REQUIRE_TOOLS();
        QFETCH(QStringList, options);
        QFETCH(QStringList, beside);
        QFETCH(QStringList, streams);
        // download() returns empty on failure and logs the outcome, so the next check stops the
        // row.
        const QString media = download(options);
        QVERIFY(!media.isEmpty());
        const QFileInfo info(media);
        QStringList expected{info.fileName()};
        // Expected names: the media plus its base name with each suffix. For a.mp4 and {".de.srt",
        // ".en.srt"} that sorts to {a.de.srt, a.en.srt, a.mp4}. No other file may start like the
        // media.
        for (const QString &suffix : beside)
            expected.append(info.completeBaseName() + suffix);
        expected.sort();
        QCOMPARE(namesBeside(media), expected);
        // Compared in order, so the streams must follow the requested language order.
        QCOMPARE(subtitleStreams(media), streams);
        // Only the German file is read; its "ä" is matched after UTF-8 decoding.
        if (beside.contains(QStringLiteral(".de.srt")))
            QVERIFY(readText(info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".de.srt"))
                        .contains(QStringLiteral("Sp\u00e4tere Worte")));
    }

    void cutMovesTheSubtitles_data()
    {
        QTest::addColumn<QStringList>("options");
        // Every row starts at 3 s; the test itself adds "--subs en".
        QTest::newRow("embedded in an mp4, encoded from 3 s")
            << QStringList{QStringLiteral("--embed-subs"), QStringLiteral("--from"), QStringLiteral("00:00:03")};
        QTest::newRow("embedded in a webm, encoded from 3 s")
            << QStringList{QStringLiteral("--embed-subs"), QStringLiteral("--video"), QStringLiteral("webm"),
                           QStringLiteral("--from"), QStringLiteral("00:00:03")};
        QTest::newRow("beside, from 3 s to 5 s")
            << QStringList{QStringLiteral("--from"), QStringLiteral("00:00:03"), QStringLiteral("--to"),
                           QStringLiteral("00:00:05")};
    }
    void cutMovesTheSubtitles()
    {
        REQUIRE_TOOLS();
        QFETCH(QStringList, options);
        const QString media = download(QStringList{QStringLiteral("--subs"), QStringLiteral("en")} + options);
        QVERIFY(!media.isEmpty());
        const QFileInfo info(media);
        // Rows with --embed-subs read the cues from the media's first subtitle stream; the others
        // read the English SubRip file beside it.
        const bool embedded = options.contains(QStringLiteral("--embed-subs"));
        const QString text =
            embedded ? embeddedSubtitle(media)
                     : readText(info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".en.srt"));
        // The cue at 3.5 s to 5 s now starts half a second in (a container's own start offset
        // of a few milliseconds aside); the one before 3 s is gone.
        static const QRegularExpression firstCue(QStringLiteral("00:00:00,(\\d{3}) --> 00:00:0(\\d),(\\d{3})"));
        // With the early cue gone, the first match is the later cue, shifted to 0.5 s. Group 1
        // holds its milliseconds; groups 2 and 3 are not used.
        const QRegularExpressionMatch cue = firstCue.match(text);
        QVERIFY2(cue.hasMatch(), qPrintable(text));
        // Allows 450 to 550 ms, so "00:00:00,512" passes and "00:00:00,600" fails.
        QVERIFY2(qAbs(cue.captured(1).toInt() - 500) <= 50, qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Later words")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("Hello from the start")), qPrintable(text));
        // And the picture starts with the file, not seconds late.
        QVERIFY2(videoStart(media) < 0.1, qPrintable(QString::number(videoStart(media))));
    }

    // A part with a start and an end, 1–4 s of the 6 s clip: the embedded streams end with the
    // picture, the cue over each edge clipped (English: 0.5–2 s and 3.5–5 s), in every container.
    void embeddedSubtitlesEndWithThePart_data()
    {
        QTest::addColumn<QString>("container");
        QTest::addColumn<QStringList>("streams");
        QTest::newRow("mp4") << QStringLiteral("mp4")
                             << QStringList{QStringLiteral("mov_text:eng"), QStringLiteral("mov_text:deu")};
        QTest::newRow("mkv") << QStringLiteral("mkv")
                             << QStringList{QStringLiteral("subrip:eng"), QStringLiteral("subrip:deu")};
        QTest::newRow("webm") << QStringLiteral("webm")
                              << QStringList{QStringLiteral("webvtt:eng"), QStringLiteral("webvtt:deu")};
    }
    void embeddedSubtitlesEndWithThePart()
    {
        REQUIRE_TOOLS();
        QFETCH(QString, container);
        QFETCH(QStringList, streams);
        // English and German, embedded, cut from 1 s to 4 s in the given container.
        const QString media = download({QStringLiteral("--subs"), QStringLiteral("en,de"), QStringLiteral("--embed-subs"),
                                        QStringLiteral("--video"), container, QStringLiteral("--from"),
                                        QStringLiteral("00:00:01"), QStringLiteral("--to"), QStringLiteral("00:00:04")});
        QVERIFY(!media.isEmpty());
        // Only the media file carries the name: embedding leaves no subtitle files beside it.
        QCOMPARE(namesBeside(media), QStringList{QFileInfo(media).fileName()});
        QCOMPARE(subtitleStreams(media), streams);
        const std::optional<double> seconds = probeDurationSeconds(media);
        QVERIFY(seconds);
        // The part is 4 s − 1 s = 3 s long, with 0.3 s allowed either way.
        QVERIFY2(qAbs(*seconds - 3.0) < 0.3, qPrintable(QString::number(*seconds)));
        const QString text = embeddedSubtitle(media);
        // Groups 1 to 4 are the start's hours, minutes, seconds and milliseconds; groups 5 to 8
        // are the end's.
        static const QRegularExpression cue(
            QStringLiteral("(\\d\\d):(\\d\\d):(\\d\\d),(\\d{3}) --> (\\d\\d):(\\d\\d):(\\d\\d),(\\d{3})"));
        QList<double> starts;
        QList<double> ends;
        for (auto it = cue.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            // Turns four groups into seconds. "00:00:02,500" gives 0·3600 + 0·60 + 2 + 500/1000 =
            // 2.5.
            const auto at = [&match](int first) {
                return match.captured(first).toInt() * 3600 + match.captured(first + 1).toInt() * 60 +
                       match.captured(first + 2).toInt() + match.captured(first + 3).toInt() / 1000.0;
            };
            starts.append(at(1));
            ends.append(at(5));
        }
        // The first subtitle stream is English and holds two cues.
        QCOMPARE(starts.size(), 2);
        // Shifted by the 1 s start, 0.5–2 becomes −0.5–1, and it is clipped to 0–1.
        QVERIFY2(starts.at(0) < 0.05 && qAbs(ends.at(0) - 1.0) < 0.05, qPrintable(text));
        // 3.5–5 becomes 2.5–4 after the shift and is clipped at the part's end, 4 − 1 = 3, so
        // 2.5–3.
        QVERIFY2(qAbs(starts.at(1) - 2.5) < 0.05 && qAbs(ends.at(1) - 3.0) < 0.05, qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Hello from the start")) && text.contains(QStringLiteral("Later words")),
                 qPrintable(text));
    }

    // Languages the site has not are named; the download itself succeeds with what there is.
    void languagesNotOfferedAreNamed_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("beside");
        // The exact notice for stderr and the record; empty means no notice at all.
        QTest::addColumn<QString>("notice");
        QTest::newRow("none of them") << QStringList{QStringLiteral("--subs"), QStringLiteral("fr")} << QStringList()
                                      << QStringLiteral("Subtitles not offered by the site: fr");
        // Of fr, de and ja only de is offered, and it is embedded in the mkv, so no file lies
        // beside the media. The missing languages are named in request order.
        QTest::newRow("one of two, embedded")
            << QStringList{QStringLiteral("--subs"), QStringLiteral("fr,de,ja"), QStringLiteral("--embed-subs"),
                           QStringLiteral("--video"), QStringLiteral("mkv")}
            << QStringList() << QStringLiteral("Subtitles not offered by the site: fr, ja");
        QTest::newRow("all offered: nothing said")
            << QStringList{QStringLiteral("--subs"), QStringLiteral("de")} << QStringList{QStringLiteral(".de.srt")}
            << QString();
    }
    void languagesNotOfferedAreNamed()
    {
        REQUIRE_TOOLS();
        QFETCH(QStringList, options);
        QFETCH(QStringList, beside);
        QFETCH(QString, notice);
        // Run directly rather than through download(), so stderr can be read.
        const LumoraOutcome outcome =
            m_lumora.run(QStringList{QStringLiteral("download"), link()} + options, kRunTimeoutMs);
        QVERIFY2(outcome.exitedWith(0), qPrintable(outcome.describe()));
        // As in download(), the last line on stdout is the media's path.
        const QString media = outcome.outLines().constLast();
        const QFileInfo info(media);
        QStringList expected{info.fileName()};
        for (const QString &suffix : beside)
            expected.append(info.completeBaseName() + suffix);
        expected.sort();
        QCOMPARE(namesBeside(media), expected);
        const QString err = QString::fromUtf8(outcome.err);
        if (notice.isEmpty())
            QVERIFY2(!err.contains(QStringLiteral("not offered")), qPrintable(outcome.describe()));
        else
            QVERIFY2(err.contains(QStringLiteral(": download ")) && err.contains(notice), qPrintable(outcome.describe()));
        // The record keeps it for the window's row.
        const QJsonArray records = listRecords();
        QCOMPARE(records.size(), 1);
        // The record's "error" field holds the same notice text, and stays empty when every
        // language was offered.
        QCOMPARE(records.first().toObject().value(QStringLiteral("error")).toString(), notice);
    }

    void removingTheRecordRemovesItsSubtitles()
    {
        REQUIRE_TOOLS();
        const QString media = download({QStringLiteral("--subs"), QStringLiteral("en,de")});
        QVERIFY(!media.isEmpty());
        // Three names: the media, its .de.srt and its .en.srt.
        QCOMPARE(namesBeside(media).size(), 3);
        // A file of the user's that only looks alike stays.
        const QFileInfo info(media);
        const QString usersFile = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() +
                                  QStringLiteral(".notes.en.srt");
        QFile note(usersFile);
        QVERIFY(note.open(QIODevice::WriteOnly));
        note.close();
        const QJsonArray records = listRecords();
        QCOMPARE(records.size(), 1);
        // The record's integer id, passed as text to "remove".
        const QString id = QString::number(records.first().toObject().value(QStringLiteral("id")).toInteger());
        const LumoraOutcome removed = m_lumora.run({QStringLiteral("remove"), id});
        QVERIFY2(removed.exitedWith(0), qPrintable(removed.describe()));
        // Only the user's file is left, so remove took exactly the media and its two subtitle
        // files.
        QCOMPARE(namesBeside(media), QStringList{QFileInfo(usersFile).fileName()});
    }

private:
    QString link() const { return m_server->url(QStringLiteral("/watch/subtitled")).toString(); }

    // The finished file's path; empty (and the outcome logged) when the download failed.
    QString download(const QStringList &options)
    {
        const LumoraOutcome outcome =
            m_lumora.run(QStringList{QStringLiteral("download"), link()} + options, kRunTimeoutMs);
        // A run that exits 0 but prints nothing also counts as failed. Otherwise the last stdout
        // line is taken as the path.
        if (!outcome.exitedWith(0) || outcome.outLines().isEmpty()) {
            qWarning().noquote() << outcome.describe();
            return {};
        }
        return outcome.outLines().constLast();
    }

    QJsonArray listRecords()
    {
        // 30 s is enough here, since listing fetches nothing.
        const LumoraOutcome outcome = m_lumora.run({QStringLiteral("list"), QStringLiteral("--json")}, 30000);
        // Gives an empty array when list fails, or when its output is not a JSON array.
        return outcome.exitedWith(0) ? QJsonDocument::fromJson(outcome.out).array() : QJsonArray();
    }

    LumoraRunner m_lumora{lumoraProgram(), kRunTimeoutMs};
    // Remade for each test in init; it is released in cleanup after the children are killed.
    std::unique_ptr<LocalMediaServer> m_server;
    // Set once in initTestCase and served by every test's server.
    QString m_clip;
};

LUMORA_TEST_MAIN(SubtitleCliTest)
#include "SubtitleCliTest.moc"
