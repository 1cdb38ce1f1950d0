// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "shell/MediaCheck.h"

#include <QDir>
#include <QFile>

// When a finished download counts as one.
class MediaCheckTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row feeds MediaCheck::problem one set of facts about a finished download; the
    // last-but-one column is a fragment the returned message must contain, and an empty fragment
    // means no problem may be reported at all.
    void problem_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("probe");
        QTest::addColumn<double>("probed"); // -1: ffprobe cannot read it
        QTest::addColumn<qint64>("expected"); // -1: not known in advance
        QTest::addColumn<QString>("problem"); // empty: sound
        QTest::addColumn<bool>("startsLater");
        QTest::newRow("sound") << true << qint64(5000) << true << 60.02 << qint64(60) << QString() << false;
        // A probed length 1.9 s over the 60 s asked for still passes, so an overrun of that size
        // is tolerated.
        QTest::newRow("a key frame longer") << true << qint64(5000) << true << 61.9 << qint64(60) << QString() << false;
        // A shortfall of 5 s passes on 3600 s of media, while the "cut off" row below fails at 1.5
        // s of 60, so the allowed gap is not one fixed number of seconds for every length.
        QTest::newRow("long media, a few seconds off") << true << qint64(5000) << true << 3595.0 << qint64(3600) << QString() << false;
        QTest::newRow("no file") << false << qint64(0) << true << -1.0 << qint64(60) << QStringLiteral("produced no file") << false;
        QTest::newRow("empty file") << true << qint64(0) << true << -1.0 << qint64(60) << QStringLiteral("empty file") << false;
        QTest::newRow("not media") << true << qint64(5000) << true << -1.0 << qint64(60) << QStringLiteral("cannot be read") << false;
        QTest::newRow("cut off") << true << qint64(5000) << true << 1.5 << qint64(60)
                                 << QStringLiteral("lasts 1.5 s instead of the 60 s asked for") << false;
        // Overruns are not always tolerated: 20 s probed against 10 s asked for is reported.
        QTest::newRow("twice as long") << true << qint64(5000) << true << 20.0 << qint64(10) << QStringLiteral("lasts 20.0 s") << false;
        // With no expected length, a probed length of exactly 0 is still a problem, while 3.0 s in
        // the next row passes.
        QTest::newRow("nothing of unknown media") << true << qint64(300) << true << 0.0 << qint64(-1)
                                                  << QStringLiteral("past the end") << false;
        QTest::newRow("some of unknown media") << true << qint64(300) << true << 3.0 << qint64(-1) << QString() << false;
        // When ffprobe is not available, only existence and size decide: 300 bytes passes even
        // though 60 s were asked for.
        QTest::newRow("no ffprobe: the file alone") << true << qint64(300) << false << -1.0 << qint64(60) << QString() << false;
        QTest::newRow("no ffprobe, empty") << true << qint64(0) << false << -1.0 << qint64(60) << QStringLiteral("empty") << false;
        // The startsLater flag changes the wording of the unreadable case so that it names a start
        // point past the end.
        QTest::newRow("unreadable after a later start") << true << qint64(900) << true << -1.0 << qint64(-1)
                                                        << QStringLiteral("cannot be read as media: the chosen part may lie past the end") << true;
    }
    void problem()
    {
        QFETCH(bool, exists);
        QFETCH(qint64, size);
        QFETCH(bool, probe);
        QFETCH(double, probed);
        QFETCH(qint64, expected);
        QFETCH(QString, problem);
        QFETCH(bool, startsLater);
        // The -1 sentinels in the table become std::nullopt here; probed < 0 catches -1.0, so a
        // real probed length of 0.0 stays a value.
        const std::optional<QString> found =
            MediaCheck::problem(exists, size, probe, probed < 0 ? std::nullopt : std::optional<double>(probed),
                                expected < 0 ? std::nullopt : std::optional<qint64>(expected), startsLater);
        // Presence is compared first; the substring check then runs only when a message exists,
        // and prints the whole message if it fails.
        QCOMPARE(found.has_value(), !problem.isEmpty());
        if (found)
            QVERIFY2(found->contains(problem), qPrintable(*found));
    }

    // readDuration turns ffprobe's printed text into seconds: "N/A" counts as a readable length of
    // 0, while empty text and "nan" give no value.
    void durationOutput_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<double>("seconds"); // -1: none
        QTest::newRow("number") << QStringLiteral("3.023000\n") << 3.023;
        QTest::newRow("no length: nothing in it") << QStringLiteral("N/A\n") << 0.0;
        QTest::newRow("nothing") << QString() << -1.0;
        QTest::newRow("not finite") << QStringLiteral("nan") << -1.0;
    }
    void durationOutput()
    {
        QFETCH(QString, output);
        QFETCH(double, seconds);
        const std::optional<double> read = MediaCheck::readDuration(output);
        // A table value of -1 stands for "no value"; for the value rows QCOMPARE on doubles
        // compares fuzzily, so 3.023 matches the parsed number.
        QCOMPARE(read.has_value(), seconds >= 0);
        if (read)
            QCOMPARE(*read, seconds);
    }

    // ffprobeFor must prefer an ffprobe lying in the same folder as the given ffmpeg, fall back to
    // one found on PATH, and give an empty string when neither exists.
    void ffprobeBesideTheFfmpegInUse()
    {
        const QString folder = makeTestFolder(QStringLiteral("tools"));
        // Empty files with owner read and execute permission are all the lookup is expected to
        // need here.
        for (const char *name : {"ffmpeg", "ffprobe"}) {
            QFile tool(folder + QLatin1Char('/') + QString::fromLatin1(name));
            QVERIFY(tool.open(QIODevice::WriteOnly));
            tool.close();
            tool.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
        QCOMPARE(MediaCheck::ffprobeFor(folder + QStringLiteral("/ffmpeg")), folder + QStringLiteral("/ffprobe"));
        // Elsewhere, the one on PATH.
        const QString bin = makeTestFolder(QStringLiteral("bin"));
        QFile::copy(folder + QStringLiteral("/ffprobe"), bin + QStringLiteral("/ffprobe"));
        // PATH is saved here and put back at the end, because the test points it at its own
        // folders in between.
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.toUtf8());
        // The "lonely" folder holds no ffprobe, so the only candidate is the one in bin, now the
        // sole PATH entry.
        QCOMPARE(MediaCheck::ffprobeFor(makeTestFolder(QStringLiteral("lonely")) + QStringLiteral("/ffmpeg")),
                 bin + QStringLiteral("/ffprobe"));
        // With PATH naming only a folder that does not exist, nothing can be found, so an empty
        // string is expected.
        qputenv("PATH", QByteArray("/nonexistent"));
        QCOMPARE(MediaCheck::ffprobeFor(makeTestFolder(QStringLiteral("lonely")) + QStringLiteral("/ffmpeg")), QString());
        qputenv("PATH", path);
    }
};

LUMORA_TEST_MAIN(MediaCheckTest)
#include "MediaCheckTest.moc"
