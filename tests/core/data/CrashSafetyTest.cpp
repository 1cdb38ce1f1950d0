// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestPaths.h"
#include "TestEnvironment.h"
#include "data/LibraryStore.h"
#include "data/StorageService.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <nlohmann/json.hpp>

// Kills a writer in the middle of library and settings writes, then starts again.
class CrashSafetyTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row is how many committed ids are read before the kill. Only a row under 50 may find no
    // settings file afterwards, so the 120 and 400 rows must see a settings file.
    void killedWriterLosesNothingCommitted_data()
    {
        QTest::addColumn<int>("recordsBeforeKill");
        QTest::newRow("early") << 5;
        QTest::newRow("later") << 120;
        QTest::newRow("much later") << 400;
    }
    void killedWriterLosesNothingCommitted()
    {
        QFETCH(int, recordsBeforeKill);
        const QString directory = makeTestFolder(QStringLiteral("crash"));
        // The writer is a helper binary built with the tests; it is given the folder as its only
        // argument and prints one id per line, each read here as the last committed record.
        const QString writer = TestPaths::binaryDir() + QStringLiteral("/tests/crash_writer");
        QVERIFY2(QFile::exists(writer), qPrintable(writer));

        QProcess child;
        child.start(writer, {directory});
        QVERIFY(child.waitForStarted());
        qint64 lastCommitted = 0;
        int seen = 0;
        // The inner loop drains every line already buffered, so seen may pass recordsBeforeKill
        // and the kill lands a little later than the row asks.
        while (seen < recordsBeforeKill) {
            // Ten seconds without a new line fails the test, since the writer has stalled or quit
            // before the kill.
            if (!child.canReadLine())
                QVERIFY2(child.waitForReadyRead(10000), "the writer stopped writing");
            while (child.canReadLine()) {
                lastCommitted = child.readLine().trimmed().toLongLong();
                ++seen;
            }
        }
        child.kill(); // SIGKILL: no clean-up of any kind
        QVERIFY(child.waitForFinished());
        // Lines already in the pipe were printed before the kill, so they still raise
        // lastCommitted; ignoring them would check fewer records than were reported.
        while (child.canReadLine())
            lastCommitted = child.readLine().trimmed().toLongLong();

        // Reopening the library after the kill is what must recover every committed record.
        auto store = LibraryStore::open(directory + QStringLiteral("/lumora_library"));
        // Ids are taken to run from 1 without gaps: each id up to the last one reported must come
        // back with its percentDownloaded of 50.
        for (qint64 id = 1; id <= lastCommitted; ++id) {
            const auto file = store->getFile(id);
            QVERIFY2(file, qPrintable(QStringLiteral("record %1 was lost").arg(id)));
            QCOMPARE(file->percentDownloaded, 50.0);
        }
        // Folder 6 must hold as many records as the whole library, so no record is left outside it
        // by the kill.
        QCOMPARE(store->numberOfItemsInFolder(6), store->getAllFiles().size());

        // The settings file is a whole JSON object: the old or a new content, never a torn one.
        QFile settings(directory + QStringLiteral("/lumora_settings.json"));
        if (!settings.exists()) {
            // Killed before the first settings write finished: the old state, no file.
            QVERIFY(recordsBeforeKill < 50);
            return;
        }
        QVERIFY(settings.open(QIODevice::ReadOnly));
        const QByteArray content = settings.readAll();
        // With no callback and exceptions off, a torn or half-written file parses to a discarded
        // value instead of throwing, and the is_object check then fails.
        const auto parsed = nlohmann::json::parse(content.constData(), content.constData() + content.size(),
                                                  nullptr, false);
        QVERIFY(parsed.is_object());
        // The key is looked up under this spelling exactly. When present, its value must be one
        // whole "/value-…" string as the writer wrote it.
        if (parsed.contains("pathDonwload"))
            QVERIFY(parsed["pathDonwload"].get<std::string>().starts_with("/value-"));
        // Starting the storage service on the folder must find nothing to set aside: no file
        // matching *.unreadable-* may appear.
        StorageService restarted(directory);
        restarted.init();
        QVERIFY(QDir(directory).entryList({QStringLiteral("*.unreadable-*")}).isEmpty());
    }
};

LUMORA_TEST_MAIN(CrashSafetyTest)
#include "CrashSafetyTest.moc"
