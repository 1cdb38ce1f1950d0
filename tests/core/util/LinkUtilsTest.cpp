// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "util/LinkUtils.h"

class LinkUtilsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Only http and https links with a parsable host pass; the scheme check ignores case.
    void validateUrl_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("https") << QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ") << true;
        QTest::newRow("http, any host") << QStringLiteral("http://example.org/a/b") << true;
        QTest::newRow("scheme in capitals") << QStringLiteral("HTTPS://EXAMPLE.COM/") << true;
        QTest::newRow("ftp") << QStringLiteral("ftp://example.com/file.mp4") << false;
        QTest::newRow("no scheme") << QStringLiteral("www.youtube.com/watch?v=x") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("words") << QStringLiteral("not a link at all") << false;
        // The unclosed IPv6 bracket makes the host unparsable, so a valid scheme alone is not
        // enough.
        QTest::newRow("broken host") << QStringLiteral("https://[::1/video") << false;
    }
    void validateUrl()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(::validateUrl(text), valid);
    }

    // validateUrl also takes an optional, and an empty optional gives false instead of an error.
    void validateUrlOfNoneIsFalse() { QVERIFY(!::validateUrl(std::nullopt)); }

    // The youtu.be host counts only when followed by watch, and matching is case-sensitive: the
    // capitals row is false although the same link in lower case matches the watch row.
    void isYouTubeVideoLink_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("video");
        QTest::newRow("watch") << QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ") << true;
        QTest::newRow("shorts") << QStringLiteral("https://youtube.com/shorts/abc123") << true;
        QTest::newRow("playlist") << QStringLiteral("https://www.youtube.com/playlist?list=PL1") << true;
        QTest::newRow("short link with watch") << QStringLiteral("https://youtu.be/watch?v=abc") << true;
        QTest::newRow("bare short link") << QStringLiteral("https://youtu.be/dQw4w9WgXcQ") << false;
        QTest::newRow("channel page") << QStringLiteral("https://www.youtube.com/@someone") << false;
        QTest::newRow("other domain") << QStringLiteral("https://example.com/watch?v=abc") << false;
        QTest::newRow("capitals") << QStringLiteral("https://WWW.YOUTUBE.COM/WATCH?V=abc") << false;
    }
    void isYouTubeVideoLink()
    {
        QFETCH(QString, text);
        QFETCH(bool, video);
        QCOMPARE(::isYouTubeVideoLink(text), video);
    }

    void isFacebookVideoLink_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("video");
        QTest::newRow("watch") << QStringLiteral("https://www.facebook.com/watch?v=1234") << true;
        QTest::newRow("story") << QStringLiteral("https://www.facebook.com/stories/1234") << true;
        QTest::newRow("without www") << QStringLiteral("https://facebook.com/watch?v=1234") << false;
        QTest::newRow("mobile host") << QStringLiteral("https://m.facebook.com/watch?v=1234") << false;
        QTest::newRow("profile") << QStringLiteral("https://www.facebook.com/someone") << false;
    }
    void isFacebookVideoLink()
    {
        QFETCH(QString, text);
        QFETCH(bool, video);
        QCOMPARE(::isFacebookVideoLink(text), video);
    }
    void cleanedLink_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("cleaned");
        const QString plain = QStringLiteral("https://example.com/watch?v=abc");
        QTest::newRow("already clean") << plain << plain;
        QTest::newRow("http, www, capitals") << QStringLiteral("http://WWW.Example.com/watch?v=abc") << plain;
        QTest::newRow("mobile host") << QStringLiteral("https://m.example.com/watch?v=abc") << plain;
        // The fragment and the utm_source, si and fbclid parameters are removed and v stays, so
        // every row up to here ends as the same plain link.
        QTest::newRow("fragment and tracking")
            << QStringLiteral("https://example.com/watch?utm_source=x&v=abc&si=q1&fbclid=z#t=10") << plain;
        // Port 443 is dropped as the https default, and the trailing slash on the path is removed.
        QTest::newRow("default port and trailing slash")
            << QStringLiteral("https://example.com:443/clip/") << QStringLiteral("https://example.com/clip");
        // The http scheme is still turned into https, but a port other than the default stays.
        QTest::newRow("other port kept")
            << QStringLiteral("http://127.0.0.1:8080/clip.mp4") << QStringLiteral("https://127.0.0.1:8080/clip.mp4");
        // The remaining parameters keep their original order; they are not sorted.
        QTest::newRow("other parameters kept in order")
            << QStringLiteral("https://example.com/p?b=2&a=1") << QStringLiteral("https://example.com/p?b=2&a=1");
        // Links that are neither http nor https come back unchanged, trailing slash included.
        QTest::newRow("no web link") << QStringLiteral("ftp://example.com/") << QStringLiteral("ftp://example.com/");
    }
    void cleanedLink()
    {
        QFETCH(QString, link);
        QFETCH(QString, cleaned);
        QCOMPARE(::cleanedLink(link), cleaned);
    }
};

LUMORA_TEST_MAIN(LinkUtilsTest)
#include "LinkUtilsTest.moc"
