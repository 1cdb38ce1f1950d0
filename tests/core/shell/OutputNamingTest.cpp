// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "shell/OutputNaming.h"

#include <QFile>

// Naming the finished file after the media's title.
class OutputNamingTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The rows demand that fileTitle trims outer whitespace, drops characters such as ':' and '?',
    // turns line breaks, tabs and other control characters (DEL, U+0085, U+2028) into single
    // spaces, and strips leading dots.
    void fileTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        QTest::newRow("forbidden characters") << QStringLiteral(" My: Clip?  ") << QStringLiteral("My Clip");
        // A title made only of dots yields an empty string rather than a name that refers to the
        // folder itself or its parent.
        QTest::newRow("dot") << QStringLiteral(".") << QString();
        QTest::newRow("dot dot") << QStringLiteral("..") << QString();
        QTest::newRow("hidden") << QStringLiteral(".hidden") << QStringLiteral("hidden");
        // The whole leading run of dots and spaces is removed, not just its first character: " .
        // .. .x" leaves "x".
        QTest::newRow("dots and spaces first") << QStringLiteral(" . .. .x") << QStringLiteral("x");
        QTest::newRow("line breaks and tabs") << QStringLiteral("One\nTwo\tThree\r\n") << QStringLiteral("One Two Three");
        QTest::newRow("other control characters") << QString::fromUtf8("a\x01" "b\x7f" "c\u0085d\u2028e")
                                                  << QStringLiteral("a b c d e");
        // Apostrophes, accented letters, '#', '%', dashes and symbols pass through unchanged; only
        // the characters covered above are touched.
        QTest::newRow("kept as they are") << QString::fromUtf8("L'été #1 — 100% ♪") << QString::fromUtf8("L'été #1 — 100% ♪");
        QTest::newRow("a dot inside") << QStringLiteral("v1.2 release") << QStringLiteral("v1.2 release");
    }
    void fileTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, expected);
        QCOMPARE(OutputNaming::fileTitle(title), expected);
    }

    // In chooseName, a title counts as taken when an existing entry has that name before its last
    // dot, or exactly that name with no extension, as the folder row shows; then "_<id>" is tried,
    // then "_<id>_2", "_<id>_3" and so on.
    void chooseName_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << QStringLiteral("Clip") << QStringList{QStringLiteral("Other.mp4")} << QStringLiteral("Clip.mp4");
        QTest::newRow("title taken by any extension") << QStringLiteral("Clip") << QStringList{QStringLiteral("Clip.txt")}
                                                      << QStringLiteral("Clip_7.mp4");
        QTest::newRow("both taken") << QStringLiteral("Clip")
                                    << QStringList{QStringLiteral("Clip.mp4"), QStringLiteral("Clip_7.mp4")}
                                    << QStringLiteral("Clip_7_2.mp4");
        QTest::newRow("a chain") << QStringLiteral("Clip")
                                 << QStringList{QStringLiteral("Clip.mp4"), QStringLiteral("Clip_7.mp4"), QStringLiteral("Clip_7_2.mp4")}
                                 << QStringLiteral("Clip_7_3.mp4");
        QTest::newRow("a folder of that name") << QStringLiteral("Clip") << QStringList{QStringLiteral("Clip")}
                                               << QStringLiteral("Clip_7.mp4");
        // Only the last extension is compared: "v1.2.mkv" blocks the title "v1.2", and the suffix
        // goes after the whole title.
        QTest::newRow("dotted title") << QStringLiteral("v1.2") << QStringList{QStringLiteral("v1.2.mkv")}
                                      << QStringLiteral("v1.2_7.mp4");
        // With no usable title, the id alone becomes the name, and it follows the same "_2" chain
        // when taken.
        QTest::newRow("no title") << QString() << QStringList() << QStringLiteral("7.mp4");
        QTest::newRow("no title, id taken") << QString() << QStringList{QStringLiteral("7.mp4")} << QStringLiteral("7_2.mp4");
    }
    void chooseName()
    {
        QFETCH(QString, title);
        QFETCH(QStringList, existing);
        QFETCH(QString, expected);
        // The id 7 passed here is where every "_7" in the expected names comes from.
        QCOMPARE(OutputNaming::chooseName(title, QStringLiteral("mp4"), 7, existing), expected);
    }

    // Every title is longer than kMaxNameBytes allows: 400 ASCII bytes, 200 two-byte 'é', 100
    // four-byte emoji (2 UTF-16 units each), and 150 'e' plus a combining accent, which is 3 bytes
    // and 2 units per character.
    void longNamesFit_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("unit"); // UTF-16 units of one character as the reader sees it
        QTest::newRow("ASCII") << QString(400, QLatin1Char('a')) << 1;
        QTest::newRow("two bytes each") << QString(200, QChar(0x00e9)) << 1;
        QTest::newRow("four bytes each") << QString::fromUtf8("😀").repeated(100) << 2;
        QTest::newRow("combining marks") << QString::fromUtf8("e\u0301").repeated(150) << 2;
    }
    void longNamesFit()
    {
        QFETCH(QString, title);
        QFETCH(int, unit);
        // The second pass fills the folder with the name fitName gives for the plain title, which
        // forces the "_12345" fallback so that the suffix also has to fit.
        for (const QStringList &existing : {QStringList{}, QStringList{OutputNaming::fitName(title, {}, QStringLiteral("webm"))}}) {
            const QString name = OutputNaming::chooseName(title, QStringLiteral("webm"), 12345, existing);
            QVERIFY2(QFile::encodeName(name).size() <= OutputNaming::kMaxNameBytes, qPrintable(name));
            // The name must come within 8 bytes of the limit, so the cut removes no more of the
            // title than needed.
            QVERIFY(QFile::encodeName(name).size() > OutputNaming::kMaxNameBytes - 8);
            QVERIFY(name.endsWith(existing.isEmpty() ? QStringLiteral(".webm") : QStringLiteral("_12345.webm")));
            // Cut between characters: what is left of the title is where the title starts.
            const QString base = name.left(name.size() - (existing.isEmpty() ? 5 : 11));
            QVERIFY(title.startsWith(base));
            QVERIFY(!base.isEmpty());
            // A length that is a multiple of the unit means no emoji was split between its
            // surrogates and no accent was parted from its 'e'.
            QCOMPARE(base.size() % unit, 0);
            // Decoding the encoded bytes as UTF-8 must give back the same name, which fails if
            // half a character was left at the cut.
            QCOMPARE(QString::fromUtf8(QFile::encodeName(name)), name);
        }
    }
};

LUMORA_TEST_MAIN(OutputNamingTest)
#include "OutputNamingTest.moc"
