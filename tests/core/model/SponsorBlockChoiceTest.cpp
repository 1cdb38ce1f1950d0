// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/SettingDownload.h"
#include "data/StorageService.h"
#include "data/YdlFile.h"
#include "model/SponsorBlockChoice.h"
#include "services/SponsorBlockSettings.h"

#include <QTemporaryDir>
#include <QTest>

// The SponsorBlock choice: its categories as a command line and the settings give them, the
// setting, and the record's own options that a resumed download keeps.
class SponsorBlockChoiceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Names are taken in the order the choice offers them, each once, so outro before sponsor
    // becomes sponsor, outro; all expands to every offered category; empty text gives an empty
    // list, while any unknown name, chapter included, rejects the whole text with nullopt.
    void categoriesFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QStringList>>("expected");
        QTest::newRow("in the offered order, once")
            << QStringLiteral("outro, sponsor,outro") << std::optional(QStringList{QStringLiteral("sponsor"), QStringLiteral("outro")});
        QTest::newRow("all") << QStringLiteral("all") << std::optional(SponsorBlockChoice::allCategories());
        QTest::newRow("empty") << QString() << std::optional(QStringList{});
        QTest::newRow("unknown name") << QStringLiteral("sponsor,ads") << std::optional<QStringList>();
        QTest::newRow("yt-dlp's chapter category is not offered") << QStringLiteral("chapter") << std::optional<QStringList>();
    }

    void categoriesFromText()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QStringList>, expected);
        QCOMPARE(SponsorBlockChoice::categoriesFromText(text), expected);
    }

    void settingDefaultsToOffAndIsKept()
    {
        // The temporary folder is removed when the test ends.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        {
            StorageService storage(folder.path());
            storage.init();
            SponsorBlockSettings settings(storage);
            // A fresh settings file gives mode off, a category list without filler and the public
            // API address.
            QCOMPARE(settings.choice().mode, SponsorBlockMode::off);
            QVERIFY(!settings.choice().categories.contains(QStringLiteral("filler")));
            QCOMPARE(settings.api(), QStringLiteral("https://sponsor.ajay.app"));
            settings.setChoice({SponsorBlockMode::remove, {QStringLiteral("intro"), QStringLiteral("outro")}});
            storage.write(SponsorBlockSettingsKey::sponsorBlockApi, "http://127.0.0.1:4711");
            // Flushing before the scope ends makes the second service read the choice and the API
            // address from the file.
            storage.flush();
        }
        StorageService again(folder.path());
        again.init();
        const SponsorBlockChoice expected{SponsorBlockMode::remove, {QStringLiteral("intro"), QStringLiteral("outro")}};
        QCOMPARE(SponsorBlockSettings(again).choice(), expected);
        QCOMPARE(SponsorBlockSettings(again).api(), QStringLiteral("http://127.0.0.1:4711"));
        // This unflushed write is read from memory by the new SponsorBlockSettings, and a mode
        // text it does not know reads as off.
        again.write(SponsorBlockSettingsKey::sponsorBlockMode, "sometimes");
        QCOMPARE(SponsorBlockSettings(again).choice().mode, SponsorBlockMode::off);
    }

    void recordKeepsItsChoice()
    {
        SettingDownloadMapper options;
        options.sponsorBlockChoice = {SponsorBlockMode::mark, {QStringLiteral("preview")}};
        YdlFile record;
        record.setDownloadOptions(options);
        // setDownloadOptions and downloadOptions round-trip the choice through the record, so both
        // mode and categories survive.
        QCOMPARE(record.downloadOptions()->sponsorBlockChoice, options.sponsorBlockChoice);
        // Options stored before the choice existed: off.
        record.setDownloadOptionsText(QStringLiteral("{\"dlVideo\": true, \"vFormat\": \"mp4\"}"));
        QCOMPARE(record.downloadOptions()->sponsorBlockChoice.mode, SponsorBlockMode::off);
    }
};

// Runs without a GUI application object, unlike the tests that use LUMORA_TEST_MAIN.
QTEST_GUILESS_MAIN(SponsorBlockChoiceTest)
#include "SponsorBlockChoiceTest.moc"
