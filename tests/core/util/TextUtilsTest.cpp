// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "util/TextUtils.h"

#include <stdexcept>

class TextUtilsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The translator is process-wide state, so it is cleared after every test to keep an installed
    // translator from leaking into later rows.
    void cleanup() { setFolderNameTranslator({}); }

    void sanitizeFilename_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("colon, slash, question mark, spaces")
            << QStringLiteral(" Live: Intro  /  Outro?") << QStringLiteral("Live Intro Outro");
        QTest::newRow("all nine removed") << QStringLiteral("a<b>c:d\"e/f\\g|h?i*j") << QStringLiteral("abcdefghij");
        // A title made only of removed characters and spaces gives an empty name.
        QTest::newRow("only removed characters") << QStringLiteral(" <>:\"/\\|?* ") << QString();
        QTest::newRow("other punctuation kept") << QStringLiteral("It's #1 at 100%") << QStringLiteral("It's #1 at 100%");
        QTest::newRow("non-Latin kept") << QStringLiteral("Sơn Tùng – 東京 ナイト") << QStringLiteral("Sơn Tùng – 東京 ナイト");
        QTest::newRow("runs of spaces") << QStringLiteral("a     b") << QStringLiteral("a b");
        QTest::newRow("tabs and newlines trimmed") << QStringLiteral("\tTitle\n") << QStringLiteral("Title");
    }
    void sanitizeFilename()
    {
        QFETCH(QString, title);
        QFETCH(QString, fileName);
        QCOMPARE(::sanitizeFilename(title), fileName);
    }

    void uppercaseFirst_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        QTest::newRow("lower") << QStringLiteral("hello world") << QStringLiteral("Hello world");
        QTest::newRow("already upper") << QStringLiteral("Hello") << QStringLiteral("Hello");
        // Only the first character changes; the rest is not lowercased.
        QTest::newRow("rest unchanged") << QStringLiteral("mIXED") << QStringLiteral("MIXED");
        QTest::newRow("accented") << QStringLiteral("élan") << QStringLiteral("Élan");
        // A first character without an upper-case form is left as it is.
        QTest::newRow("digit") << QStringLiteral("1abc") << QStringLiteral("1abc");
    }
    void uppercaseFirst()
    {
        QFETCH(QString, text);
        QFETCH(QString, result);
        QCOMPARE(::uppercaseFirst(text), result);
    }

    void uppercaseFirstRejectsEmptyText()
    {
        // Empty text throws std::invalid_argument instead of returning an empty string.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ::uppercaseFirst(QString()));
    }

    // Only the six exact built-in names get labels, and only "All" differs from its key ("All
    // Files"); matching is case-sensitive, and any other name passes through unchanged.
    void getNameL10n_data()
    {
        QTest::addColumn<QString>("folderName");
        QTest::addColumn<QString>("english");
        QTest::newRow("All") << QStringLiteral("All") << QStringLiteral("All Files");
        QTest::newRow("Audio") << QStringLiteral("Audio") << QStringLiteral("Audio");
        QTest::newRow("Video") << QStringLiteral("Video") << QStringLiteral("Video");
        QTest::newRow("Playlist") << QStringLiteral("Playlist") << QStringLiteral("Playlist");
        QTest::newRow("Collections") << QStringLiteral("Collections") << QStringLiteral("Collections");
        QTest::newRow("Download") << QStringLiteral("Download") << QStringLiteral("Download");
        QTest::newRow("other case") << QStringLiteral("all") << QStringLiteral("all");
        QTest::newRow("user folder") << QStringLiteral("My Mixes") << QStringLiteral("My Mixes");
    }
    void getNameL10n()
    {
        QFETCH(QString, folderName);
        QFETCH(QString, english);
        QCOMPARE(::getNameL10n(folderName), english);
    }

    void getNameL10nUsesTheInstalledTranslator()
    {
        // The translator gets a lookup key and the English fallback; joining them with "|" shows
        // both values, so "All" yields key allFiles with "All Files".
        setFolderNameTranslator([](const QString &key, const QString &english) -> QString {
            return key + QStringLiteral("|") + english;
        });
        QCOMPARE(::getNameL10n(QStringLiteral("All")), QStringLiteral("allFiles|All Files"));
        QCOMPARE(::getNameL10n(QStringLiteral("Collections")), QStringLiteral("collections|Collections"));
        // Folder names outside the built-in set never reach the translator and come back
        // unchanged.
        QCOMPARE(::getNameL10n(QStringLiteral("My Mixes")), QStringLiteral("My Mixes"));

        // An empty function removes the translator and brings the English labels back.
        setFolderNameTranslator({});
        QCOMPARE(::getNameL10n(QStringLiteral("All")), QStringLiteral("All Files"));
    }
};

LUMORA_TEST_MAIN(TextUtilsTest)
#include "TextUtilsTest.moc"
