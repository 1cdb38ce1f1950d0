// SPDX-License-Identifier: GPL-3.0-or-later
#include "WidgetTestMain.h"
#include "base/AppLocale.h"
#include "base/AppLocalizations.h"
#include "base/Localization.h"
#include "util/TextUtils.h"

#include <QDir>

class LocalizationTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyVariantHasEveryKey()
    {
        const QStringList files = QDir(QStringLiteral(":/translations")).entryList({QStringLiteral("*.json")});
        // The test expects exactly this many JSON tables in the translations resource.
        QCOMPARE(files.size(), 22); // 20 languages, with zh_CN and zh_TW beside zh
        const QStringList keys = AppLocalizations::keys();
        // Every table below must hold this many texts, so a key that is present in only some
        // languages fails the size check.
        QCOMPARE(keys.size(), 244);
        // English is the reference for how many %1 and %2 marks each text carries.
        const auto reference = AppLocalizations::lookup({QStringLiteral("en"), {}});
        for (const QString &file : files) {
            // chopped(5) drops ".json", so "zh_TW.json" becomes the variant "zh_TW".
            const QString variant = file.chopped(5);
            const auto table = AppLocalizations::load(QStringLiteral(":/translations/") + file, variant);
            // Matching the size rules out leftover keys that are not in the key list.
            QCOMPARE(table->texts().size(), keys.size());
            for (const QString &key : keys)
                QVERIFY2(!table->text(key).trimmed().isEmpty(), qPrintable(variant + QLatin1Char(' ') + key));
            // Every language keeps the application's name in this text instead of translating it
            // away.
            QVERIFY2(table->lumoraVideoWillBeHere().contains(QStringLiteral("Lumora")), qPrintable(variant));
            // Each language keeps the places where the window puts its values.
            for (const QString &key : keys)
                for (const QString &mark : {QStringLiteral("%1"), QStringLiteral("%2")})
                    QCOMPARE(table->text(key).count(mark), reference->text(key).count(mark));
        }
        const auto english = AppLocalizations::lookup({QStringLiteral("en"), {}});
        QCOMPARE(english->myFiles(), QStringLiteral("MY FILES"));
        QCOMPARE(english->minimizeToTrayOnClose(), QStringLiteral("Minimize To Tray On Close"));
        QCOMPARE(english->downloadNow(), QStringLiteral("Download now!!"));
        QCOMPARE(english->delete_(), QStringLiteral("Delete"));
        QCOMPARE(english->cantResloveMediaSource(), QStringLiteral("Can't resolve media source"));
        // The other program is usually `lumora` in a terminal, not a window.
        QCOMPARE(english->downloadsKeptInAnotherProgram(),
                 QStringLiteral("Downloads that run in another Lumora program were kept."));
        QCOMPARE(english->deleteThisFile(), QStringLiteral("Delete this file?"));
    }

    void lookup_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("variant");
        // The country picks between the two Chinese tables; zh_TW maps to its own table.
        QTest::newRow("zh_TW") << QStringLiteral("zh") << QStringLiteral("TW") << QStringLiteral("zh_TW");
        QTest::newRow("zh_CN") << QStringLiteral("zh") << QStringLiteral("CN") << QStringLiteral("zh_CN");
        QTest::newRow("plain zh") << QStringLiteral("zh") << QString() << QStringLiteral("zh");
        // HK has no table of its own, so it falls back to plain zh and not to zh_TW.
        QTest::newRow("zh_HK") << QStringLiteral("zh") << QStringLiteral("HK") << QStringLiteral("zh");
        QTest::newRow("Burmese") << QStringLiteral("my") << QString() << QStringLiteral("my");
        QTest::newRow("Tagalog") << QStringLiteral("tl") << QString() << QStringLiteral("tl");
        // The legacy code "in" is answered by the "id" table.
        QTest::newRow("old Indonesian code") << QStringLiteral("in") << QString() << QStringLiteral("id");
        // For a language with one table, the country plays no part: de_AT gives "de".
        QTest::newRow("country ignored") << QStringLiteral("de") << QStringLiteral("AT") << QStringLiteral("de");
    }
    void lookup()
    {
        QFETCH(QString, language);
        QFETCH(QString, country);
        QFETCH(QString, variant);
        // isSupported must agree with what lookup can serve.
        QVERIFY(AppLocalizations::isSupported({language, country}));
        QCOMPARE(lookupAppLocalizations({language, country})->variant(), variant);
    }

    void traditionalAndSimplifiedDiffer()
    {
        const auto traditional = AppLocalizations::lookup({QStringLiteral("zh"), QStringLiteral("TW")});
        const auto simplified = AppLocalizations::lookup({QStringLiteral("zh"), QStringLiteral("CN")});
        QVERIFY(traditional->texts() != simplified->texts());
        // Simplified Chinese is the same table as plain zh.
        QCOMPARE(simplified->texts(), AppLocalizations::lookup({QStringLiteral("zh"), {}})->texts());
    }

    void unsupportedLocaleIsAnError()
    {
        QVERIFY(!AppLocalizations::isSupported({QStringLiteral("xx"), {}}));
        // Lookup throws instead of falling back to English.
        QVERIFY_THROWS_EXCEPTION(UnsupportedLocaleError, AppLocalizations::lookup({QStringLiteral("xx"), {}}));
    }

    void offeredLanguages()
    {
        const auto &rows = AppLocale::supportedLocales();
        // The offered list has 19 rows, fewer than the 22 tables; the loop below only checks that
        // each offered row has a table.
        QCOMPARE(rows.size(), 19);
        QCOMPARE(rows.first().displayName, QStringLiteral("English"));
        // Index 16 is expected to be Traditional Chinese.
        QCOMPARE(rows.at(16).code().toString(), QStringLiteral("zh_TW"));
        QCOMPARE(rows.at(16).displayName, QStringLiteral("繁體中文"));
        for (const AppLocale &row : rows)
            QVERIFY(AppLocalizations::isSupported(row.code()));
        // Stored locales resolve against the offered rows.
        QCOMPARE(AppLocale::resolve({QStringLiteral("zh"), QStringLiteral("TW")}).displayName, QStringLiteral("繁體中文"));
        QCOMPARE(AppLocale::resolve({QStringLiteral("zh"), {}}).displayName, QStringLiteral("简体中文"));
        // Even though lookup supports tl, resolving it against the offered rows gives English.
        QCOMPARE(AppLocale::resolve({QStringLiteral("tl"), {}}).languageCode, QStringLiteral("en"));
    }

    void folderNamesFollowTheLanguage()
    {
        installLocalizations(AppLocalizations::lookup({QStringLiteral("de"), {}}));
        // Known root folder names are translated through the installed table.
        QCOMPARE(getNameL10n(QStringLiteral("All")), AppLocalizations::lookup({QStringLiteral("de"), {}})->allFiles());
        // A name that is not a known folder passes through unchanged.
        QCOMPARE(getNameL10n(QStringLiteral("My folder")), QStringLiteral("My folder"));
        installLocalizations(AppLocalizations::lookup({QStringLiteral("en"), {}}));
        QCOMPARE(getNameL10n(QStringLiteral("All")), QStringLiteral("All Files"));
    }
};

LUMORA_WIDGET_TEST_MAIN(LocalizationTest)
#include "LocalizationTest.moc"
