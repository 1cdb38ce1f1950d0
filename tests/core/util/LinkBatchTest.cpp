// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "util/LinkBatch.h"

class LinkBatchTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Columns: the input text, the accepted links in first-seen order, the rejected tokens in text
    // order, and how many duplicates were dropped.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<QStringList>("skipped");
        QTest::addColumn<int>("repeated");
        const QString a = QStringLiteral("https://example.com/a");
        const QString b = QStringLiteral("http://example.com/b?x=1&y=2");
        const QString c = QStringLiteral("https://video.example.org/watch?v=c");
        QTest::newRow("one a line") << a + QLatin1Char('\n') + b + QLatin1Char('\n') + c << QStringList{a, b, c}
                                    << QStringList{} << 0;
        QTest::newRow("spaces and tabs") << QStringLiteral("  %1 \t%2   %3 ").arg(a, b, c) << QStringList{a, b, c}
                                         << QStringList{} << 0;
        // Carriage returns and empty lines act as separators and produce no empty entries.
        QTest::newRow("CRLF and blank lines") << a + QStringLiteral("\r\n\r\n") + b + QStringLiteral("\r\n")
                                              << QStringList{a, b} << QStringList{} << 0;
        // Separators a text from the web or a word processor carries: no-break space, next line,
        // line and paragraph separators, ideographic and thin spaces.
        for (const char16_t separator : {u'\u00A0', u'\u0085', u'\u2028', u'\u2029', u'\u3000', u'\u2009'}) {
            // One row per separator, named by its code point (for example U+00A0); doubled and
            // trailing separators must still give exactly three links.
            const QString glue(QChar{separator});
            QTest::newRow(qPrintable(QStringLiteral("separated by U+%1").arg(int(separator), 4, 16, QLatin1Char('0'))))
                << a + glue + b + glue + glue + c + glue << QStringList{a, b, c} << QStringList{} << 0;
        }
        // The text reads c, a, c, b, a: the links keep first-seen order c, a, b, and the two later
        // copies make repeated equal 2.
        QTest::newRow("order kept, repeats once") << QStringLiteral("%1 %2 %1 %3 %2").arg(c, a, b)
                                                  << QStringList{c, a, b} << QStringList{} << 2;
        // Only http and https links are accepted; other schemes are reported in skipped, in the
        // order they appear, rather than dropped silently.
        QTest::newRow("other schemes skipped")
            << QStringLiteral("javascript:alert(1) %1 file:///etc/passwd ftp://example.com/f.mp4 %2").arg(a, b)
            << QStringList{a, b}
            << QStringList{QStringLiteral("javascript:alert(1)"), QStringLiteral("file:///etc/passwd"),
                           QStringLiteral("ftp://example.com/f.mp4")}
            << 0;
        // Surrounding punctuation such as commas, brackets, periods and quotes is stripped, while
        // the "?x=1&y=2" inside b stays.
        QTest::newRow("sentence punctuation")
            << QStringLiteral("Look: %1, and (%2). Also \"%3\"!").arg(a, b, c) << QStringList{a, b, c}
            << QStringList{} << 0;
        // A closing bracket matched by an opening one inside the link is kept, while the final
        // period is still cut.
        QTest::newRow("brackets that belong to the link")
            << QStringLiteral("https://en.example.org/wiki/Film_(2020).") << QStringList{QStringLiteral(
                                                                              "https://en.example.org/wiki/Film_(2020)")}
            << QStringList{} << 0;
        QTest::newRow("angle brackets") << QStringLiteral("<%1>").arg(a) << QStringList{a} << QStringList{} << 0;
        // "10:30" and "today:" contain colons but no scheme, so they are neither links nor skipped
        // tokens.
        QTest::newRow("words and times are no links") << QStringLiteral("watch this at 10:30 today: %1").arg(a)
                                                      << QStringList{a} << QStringList{} << 0;
        // After the trailing quote is stripped as punctuation, the token still contains a quote,
        // so the whole token is skipped instead of being cut back to a shorter link.
        QTest::newRow("hostile link") << QStringLiteral("https://example.com/\"--exec=rm\" %1").arg(a)
                                      << QStringList{a}
                                      << QStringList{QStringLiteral("https://example.com/\"--exec=rm")} << 0;
        // The prefix plus maxLinkLength characters is longer than the limit, so the link is
        // skipped as a whole rather than truncated.
        const QString longLink = QStringLiteral("https://example.com/") + QString(LinkBatch::maxLinkLength, QLatin1Char('x'));
        QTest::newRow("overlong link") << longLink + QLatin1Char(' ') + a << QStringList{a} << QStringList{longLink} << 0;
        QTest::newRow("nothing") << QStringLiteral(" \n\t ") << QStringList{} << QStringList{} << 0;
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, links);
        QFETCH(QStringList, skipped);
        QFETCH(int, repeated);
        const LinkBatch batch = LinkBatch::parse(text);
        QCOMPARE(batch.links, links);
        QCOMPARE(batch.skipped, skipped);
        QCOMPARE(batch.repeated, repeated);
        // hasSeveralLinks follows the number of accepted links only, so one link plus skipped or
        // repeated tokens still counts as a single link.
        QCOMPARE(batch.hasSeveralLinks(), links.size() > 1);
    }
};

LUMORA_TEST_MAIN(LinkBatchTest)
#include "LinkBatchTest.moc"
