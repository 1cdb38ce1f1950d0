// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "util/LinkUtils.h"

class LinkUtilsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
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
        QTest::newRow("broken host") << QStringLiteral("https://[::1/video") << false;
    }
    void validateUrl()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(::validateUrl(text), valid);
    }

    void validateUrlOfNoneIsFalse() { QVERIFY(!::validateUrl(std::nullopt)); }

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
};

LUMORA_TEST_MAIN(LinkUtilsTest)
#include "LinkUtilsTest.moc"
