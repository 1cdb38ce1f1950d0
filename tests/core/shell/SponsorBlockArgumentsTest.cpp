// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/CommandLine.h"
#include "shell/DownloadCommands.h"
#include "shell/SponsorBlockArguments.h"

#include <QTest>

// Registered so QTest data columns and QFETCH can carry the mode enum; the data table needs it to
// compile.
Q_DECLARE_METATYPE(SponsorBlockMode)

// yt-dlp's SponsorBlock options as the media step gets them, word by word.
namespace {
// The built arguments begin with a space, so a placeholder program word is put in front for
// CommandLine::split and dropped again by mid(1). That leaves the words yt-dlp would receive, and
// an empty string gives an empty list.
QStringList words(const QString &arguments)
{
    return CommandLine::split(QStringLiteral("tool") + arguments).mid(1);
}

// The space and the quotes check that the path survives quoting and comes back from splitting as a
// single word.
const QString kReport = QStringLiteral("/work/my \"clip\"/sponsorblock.json");
// Template expected right after --print-to-file in every row that produces options; the report
// path follows it.
const QString kPrint = QStringLiteral("after_move:%(.{duration,sponsorblock_chapters,chapters})j");
} // namespace

class SponsorBlockArgumentsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void arguments_data()
    {
        QTest::addColumn<SponsorBlockMode>("mode");
        QTest::addColumn<QStringList>("categories");
        QTest::addColumn<QString>("api");
        QTest::addColumn<QStringList>("expected");

        const QString real = QStringLiteral("https://sponsor.ajay.app");
        const QString local = QStringLiteral("http://127.0.0.1:4711");
        const QStringList two{QStringLiteral("sponsor"), QStringLiteral("selfpromo")};
        // Every row with options ends in these three words, after the API pair when there is one.
        const QStringList tail{QStringLiteral("--print-to-file"), kPrint, kReport};
        // Off yields an empty string even with categories chosen.
        QTest::newRow("off asks nothing") << SponsorBlockMode::off << two << real << QStringList();
        // With no categories even remove yields nothing, the report included.
        QTest::newRow("no category asks nothing") << SponsorBlockMode::remove << QStringList() << real << QStringList();
        // Categories are joined with commas in the order given, and the API address is passed on
        // unchanged.
        QTest::newRow("mark, the real service")
            << SponsorBlockMode::mark << two << real
            << (QStringList{QStringLiteral("--sponsorblock-mark"), QStringLiteral("sponsor,selfpromo"),
                            QStringLiteral("--sponsorblock-api"), real} + tail);
        QTest::newRow("remove, a local stand-in")
            << SponsorBlockMode::remove << QStringList{QStringLiteral("intro")} << local
            << (QStringList{QStringLiteral("--sponsorblock-remove"), QStringLiteral("intro"),
                            QStringLiteral("--sponsorblock-api"), local} + tail);
        // The expected comma list fixes both the eight names allCategories returns and their
        // order.
        QTest::newRow("remove, every category")
            << SponsorBlockMode::remove << SponsorBlockChoice::allCategories() << real
            << (QStringList{QStringLiteral("--sponsorblock-remove"),
                            QStringLiteral("sponsor,selfpromo,interaction,intro,outro,preview,music_offtopic,filler"),
                            QStringLiteral("--sponsorblock-api"), real} + tail);
        // An empty API drops only the --sponsorblock-api pair; the mode flag and the report stay.
        QTest::newRow("no api: yt-dlp's own default")
            << SponsorBlockMode::mark << two << QString()
            << (QStringList{QStringLiteral("--sponsorblock-mark"), QStringLiteral("sponsor,selfpromo")} + tail);
    }

    void arguments()
    {
        QFETCH(SponsorBlockMode, mode);
        QFETCH(QStringList, categories);
        QFETCH(QString, api);
        QFETCH(QStringList, expected);
        const QString built = SponsorBlockArguments::forDownload({mode, categories}, api, kReport);
        QCOMPARE(words(built), expected);
        // The result is empty or starts with a space, so it can be appended straight onto a
        // command string.
        QVERIFY(built.isEmpty() || built.startsWith(QLatin1Char(' ')));
    }

    // The media step carries them, with the report in the work folder ("%" doubled there, as
    // yt-dlp reads the file name as an output template); the metadata step does not.
    void mediaStepCarriesThem()
    {
        DownloadJob job;
        job.id = 3;
        job.url = QStringLiteral("https://www.youtube.com/watch?v=abcdefghijk");
        // The % in this folder is what makes the doubling show in the expected report path below.
        job.workFolder = QStringLiteral("/videos/100%/.lumora-work-3");
        job.tools.ffmpeg = QStringLiteral("/usr/bin/ffmpeg");
        job.tools.sponsorBlockApi = QStringLiteral("http://127.0.0.1:4711");
        job.options.sponsorBlockChoice = {SponsorBlockMode::remove, {QStringLiteral("sponsor")}};
        const QStringList download = words(DownloadCommands::download(job));
        // indexOf gives -1 when the flag is missing; a value above 0 also means other words come
        // before it.
        const qsizetype at = download.indexOf(QStringLiteral("--sponsorblock-remove"));
        QVERIFY(at > 0);
        // The seven words must sit together in this order: mode flag, category, API pair, print
        // flag, template and report path.
        QCOMPARE(download.mid(at, 7),
                 (QStringList{QStringLiteral("--sponsorblock-remove"), QStringLiteral("sponsor"),
                              QStringLiteral("--sponsorblock-api"), QStringLiteral("http://127.0.0.1:4711"),
                              QStringLiteral("--print-to-file"), kPrint,
                              QStringLiteral("/videos/100%%/.lumora-work-3/sponsorblock.json")}));
        // The metadata command must not contain the lowercase text anywhere, not just as a flag.
        QVERIFY(!DownloadCommands::info(job).contains(QLatin1String("sponsorblock")));
        job.options.sponsorBlockChoice.mode = SponsorBlockMode::off;
        // Switching to off on the same job, with its categories still set, removes every such word
        // from the media step.
        QVERIFY(!DownloadCommands::download(job).contains(QLatin1String("sponsorblock")));
    }
};

// Runs the test without a GUI; the moc include supplies the meta-object code for the Q_OBJECT
// class declared in this .cpp.
QTEST_GUILESS_MAIN(SponsorBlockArgumentsTest)
#include "SponsorBlockArgumentsTest.moc"
