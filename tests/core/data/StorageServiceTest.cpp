// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "data/StorageService.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

namespace {
// QVERIFY in this void helper returns only from the helper and records the failure; the calling
// test goes on with whatever file exists.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A file that cannot be opened yields an empty array, so contains() checks on it fail instead of
// crashing.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lists the copies the service sets aside when it cannot read the settings file, matched by their
// unreadable- suffix.
QStringList asideFiles(const QString &directory)
{
    return QDir(directory).entryList({QStringLiteral("lumora_settings.json.unreadable-*")}, QDir::Files);
}
} // namespace

class StorageServiceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Flushing before the existence check keeps the test independent of when the service writes on
    // its own; the file lands directly in the given directory.
    void newContainerHasTheDefaults()
    {
        const QString directory = makeTestFolder(QStringLiteral("settings"));
        StorageService storage(directory);
        storage.init();
        QCOMPARE(storage.themeMode(), 1);
        QCOMPARE(storage.locale(), (LocaleCode{QStringLiteral("en"), QString()}));
        QCOMPARE(storage.pathDonwload(), QString());
        QVERIFY(storage.isCreateSubFolder());
        QVERIFY(storage.isMinimizeToTray());
        QVERIFY(storage.isShowPopup());
        QVERIFY(!storage.isUseExternalPlayer());
        QCOMPARE(storage.ffmpegVersion(), QStringLiteral("0.0.0"));
        QCOMPARE(storage.ytdlpVersion(), QStringLiteral("0.0.0"));
        storage.flush();
        QVERIFY(QFile::exists(storage.filePath()));
        QCOMPARE(storage.filePath(), directory + QStringLiteral("/lumora_settings.json"));
    }

    // Stored locale text splits at an underscore into language and country; with two separators,
    // as in sr_Latn_RS, only the language is kept and the country is left empty.
    void localeTextForm_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("country");
        QTest::newRow("language only") << QStringLiteral("de") << QStringLiteral("de") << QString();
        QTest::newRow("with country") << QStringLiteral("zh_TW") << QStringLiteral("zh") << QStringLiteral("TW");
        QTest::newRow("two separators") << QStringLiteral("sr_Latn_RS") << QStringLiteral("sr") << QString();
    }
    void localeTextForm()
    {
        QFETCH(QString, stored);
        QFETCH(QString, language);
        QFETCH(QString, country);
        const QString directory = makeTestFolder(QStringLiteral("settings"));
        // Built by concatenation, which stays valid JSON only because the stored texts carry no
        // quotes or backslashes.
        writeFile(directory + QStringLiteral("/lumora_settings.json"),
                  QByteArray("{\"locale\": \"") + stored.toUtf8() + "\"}");
        StorageService storage(directory);
        storage.init();
        QCOMPARE(storage.locale(), (LocaleCode{language, country}));
    }

    // No flush is called before the first service is destroyed, so leaving the scope must write
    // the pending values that the restarted service reads.
    void writesAreVisibleAtOnceAndSurviveARestart()
    {
        const QString directory = makeTestFolder(QStringLiteral("settings"));
        {
            StorageService storage(directory);
            storage.init();
            QSignalSpy changes(&storage, &StorageService::valueChanged);
            storage.setPathDonwload(QStringLiteral("/media/Vidéos"));
            QCOMPARE(storage.pathDonwload(), QStringLiteral("/media/Vidéos"));
            storage.setLocale({QStringLiteral("zh"), QStringLiteral("TW")});
            storage.setThemeMode(2);
            storage.setIsMinimizeToTray(false);
            storage.setIsShowPopup(false);
            storage.setIsUseExternalPlayer(true);
            storage.setFfmpegVersion(QStringLiteral("6.1"));
            storage.setYtdlpVersion(QStringLiteral("2024.03.10"));
            // Eight setters emit eight valueChanged signals, each carrying the changed key's name
            // as its first argument.
            QCOMPARE(changes.count(), 8);
            QCOMPARE(changes.first().first().toString(), QStringLiteral("pathDonwload"));
        }
        StorageService restarted(directory);
        restarted.init();
        QCOMPARE(restarted.pathDonwload(), QStringLiteral("/media/Vidéos"));
        QCOMPARE(restarted.locale(), (LocaleCode{QStringLiteral("zh"), QStringLiteral("TW")}));
        QCOMPARE(restarted.themeMode(), 2);
        QVERIFY(!restarted.isMinimizeToTray());
        QVERIFY(!restarted.isShowPopup());
        QVERIFY(restarted.isUseExternalPlayer());
        QCOMPARE(restarted.ffmpegVersion(), QStringLiteral("6.1"));
        QCOMPARE(restarted.ytdlpVersion(), QStringLiteral("2024.03.10"));
        const QByteArray stored = readFile(restarted.filePath());
        // The locale is kept as language_country text and the theme as a JSON number, written with
        // a space after the colon.
        QVERIFY(stored.contains("\"locale\": \"zh_TW\""));
        QVERIFY(stored.contains("\"themeMode\": 2"));
    }

    void theLastOfManyWritesWins()
    {
        const QString directory = makeTestFolder(QStringLiteral("settings"));
        {
            StorageService storage(directory);
            storage.init();
            // Five hundred writes in a row with no flush: however the service batches them, the
            // last one must reach the file.
            for (int i = 0; i < 500; ++i)
                storage.setPathDonwload(QStringLiteral("/path/%1").arg(i));
        }
        StorageService restarted(directory);
        restarted.init();
        QCOMPARE(restarted.pathDonwload(), QStringLiteral("/path/499"));
    }

    void twoProgramsKeepEachOthersWrites()
    {
        const QString directory = makeTestFolder(QStringLiteral("settings"));
        StorageService window(directory);
        window.init();
        StorageService commandLine(directory);
        commandLine.init();
        QSignalSpy windowHears(&window, &StorageService::valueChanged);

        // write() stores a key that no typed setter covers; each service flushes its own change,
        // and the restarted service sees both, so a flush merges with the file on disk instead of
        // replacing it.
        commandLine.write("ytdlpChannel", "nightly");
        commandLine.flush();
        window.setThemeMode(2);
        window.flush();

        // Neither write replaced the other's key, and the window was told of the outside change.
        StorageService restarted(directory);
        restarted.init();
        QCOMPARE(restarted.text("ytdlpChannel", {}), QStringLiteral("nightly"));
        QCOMPARE(restarted.themeMode(), 2);
        // QTRY_COMPARE keeps the event loop running until the file change reaches each live
        // service, which must take in the other's key and emit valueChanged for it.
        QTRY_COMPARE(window.text("ytdlpChannel", {}), QStringLiteral("nightly"));
        QVERIFY(windowHears.contains(QVariantList{QStringLiteral("ytdlpChannel")}));
        QTRY_COMPARE(commandLine.themeMode(), 2);
    }

    void ownWriteIsNotUndoneByTheFileItReplaces()
    {
        const QString directory = makeTestFolder(QStringLiteral("settings"));
        StorageService storage(directory);
        storage.init();
        // The first flush creates the file before the spy starts, so only the fifty writes below
        // are counted.
        storage.flush();
        QSignalSpy changes(&storage, &StorageService::valueChanged);
        for (int i = 0; i < 50; ++i)
            storage.setPathDonwload(QStringLiteral("/path/%1").arg(i));
        storage.flush();
        QCoreApplication::processEvents();
        QTest::qWait(200); // lets the folder watcher report the writes
        // Reading back its own file must not restore an older path, and every recorded signal must
        // name pathDonwload.
        QCOMPARE(storage.pathDonwload(), QStringLiteral("/path/49"));
        for (const QList<QVariant> &change : changes)
            QCOMPARE(change.first().toString(), QString::fromLatin1(SettingsKey::pathDonwload));
        QCOMPARE(changes.size(), 50); // one per write: none from reading its own file back
    }

    void unknownKeysAreKept()
    {
        const QString directory = makeTestFolder(QStringLiteral("settings"));
        // The file holds a key the service does not know next to a known one; after a change and
        // the save on destruction, futureKey must still be in the file.
        writeFile(directory + QStringLiteral("/lumora_settings.json"), "{\"futureKey\": [1, 2], \"themeMode\": 0}");
        {
            StorageService storage(directory);
            storage.init();
            QCOMPARE(storage.themeMode(), 0);
            storage.setIsShowPopup(false);
        }
        QVERIFY(readFile(directory + QStringLiteral("/lumora_settings.json")).contains("futureKey"));
    }

    // Each row holds content the service cannot fully read, and themeMode 1 and isShowPopup true
    // are the defaults it falls back to. In the wrong-types row the well-typed pathDonwload
    // survives while the mistyped keys fall back, so keys are judged one by one; 2.5 is rejected
    // under the integer key themeMode.
    void unreadableFileIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("themeMode");
        QTest::addColumn<QString>("path");
        QTest::newRow("broken JSON") << QByteArray("{\"themeMode\": 2, \"pathDonw") << 1 << QString();
        QTest::newRow("not an object") << QByteArray("[1, 2, 3]") << 1 << QString();
        QTest::newRow("empty file") << QByteArray() << 1 << QString();
        QTest::newRow("wrong types") << QByteArray("{\"themeMode\": \"dark\", \"isShowPopup\": 1, \"pathDonwload\": \"/keep\"}")
                                     << 1 << QStringLiteral("/keep");
        QTest::newRow("fraction under an integer key") << QByteArray("{\"themeMode\": 2.5}") << 1 << QString();
    }
    void unreadableFileIsKeptAside()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, themeMode);
        QFETCH(QString, path);
        const QString directory = makeTestFolder(QStringLiteral("settings"));
        writeFile(directory + QStringLiteral("/lumora_settings.json"), content);

        // The warning is logged during init, so it must be announced before the service is built.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be read fully")));
        StorageService storage(directory);
        storage.init();
        QCOMPARE(storage.themeMode(), themeMode);
        QVERIFY(storage.isShowPopup());
        QCOMPARE(storage.pathDonwload(), path);

        const QStringList aside = asideFiles(directory);
        // Exactly one aside copy is made, and it holds the original bytes unchanged, even for the
        // empty file.
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readFile(directory + QLatin1Char('/') + aside.first()), content);

        // The program goes on writing a sound file.
        storage.setThemeMode(2);
        // After setting the bad file aside the service writes a new one, which a restart reads
        // with both the new theme and any value kept from the bad file.
        storage.flush();
        StorageService restarted(directory);
        restarted.init();
        QCOMPARE(restarted.themeMode(), 2);
        QCOMPARE(restarted.pathDonwload(), path);
    }
};

LUMORA_TEST_MAIN(StorageServiceTest)
#include "StorageServiceTest.moc"
