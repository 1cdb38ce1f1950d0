// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "util/CookieText.h"

#include <nlohmann/json.hpp>

// Cookies a tool prints or writes into its metadata go no further.
class CookieTextTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cookieContentsAreCutFromToolLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("kept");
        // The quoted entry is cut together with the colon before it, so the tab-separated fields
        // inside the quotes never show and only the warning and the length remain.
        QTest::newRow("skipped entry")
            << QStringLiteral("WARNING: skipping cookie file entry due to invalid length 3: '.example.org\\tTRUE\\tsecret-value\\n'")
            << QStringLiteral("WARNING: skipping cookie file entry due to invalid length 3");
        // Everything after the header name becomes one ellipsis character, so the second pair
        // (HSID) goes as well as the first.
        QTest::newRow("request header") << QStringLiteral("header: Cookie: SID=secret-value; HSID=other")
                                        << QStringLiteral("header: Cookie: …");
        QTest::newRow("answer header") << QStringLiteral("reply: Set-Cookie: SID=secret-value; Path=/")
                                       << QStringLiteral("reply: Set-Cookie: …");
        // These two rows check that lines without cookie contents pass through unchanged, even
        // when they mention cookies by name.
        QTest::newRow("other lines stay") << QStringLiteral("[download]  42.0% of 1.00MiB") << QStringLiteral("[download]  42.0% of 1.00MiB");
        QTest::newRow("a word about cookies stays")
            << QStringLiteral("ERROR: could not find firefox cookies database in '/x'")
            << QStringLiteral("ERROR: could not find firefox cookies database in '/x'");
    }

    void cookieContentsAreCutFromToolLines()
    {
        QFETCH(QString, line);
        QFETCH(QString, kept);
        QCOMPARE(CookieText::redacted(line), kept);
    }

    void metadataLosesItsCookies()
    {
        // As yt-dlp writes them: a "cookies" member where the cookies were sent (current
        // releases), a Cookie header in http_headers (releases before 2023.07.06).
        const QByteArray metadata = R"({"title": "Members", "url": "media.mp4",
            "cookies": "session=secret-value-42; Domain=127.0.0.1; Path=/",
            "http_headers": {"User-Agent": "yt-dlp", "Cookie": "session=secret-value-42"},
            "formats": [{"format_id": "0", "cookies": "session=secret-value-42",
                         "http_headers": {"Cookie": "session=secret-value-42", "Accept": "video/mp4"}}],
            "requested_formats": [{"format_id": "0", "cookies": "session=secret-value-42"}]})";
        const QByteArray clean = CookieText::metadataWithoutCookies(metadata);
        // The secret sits at three depths (the top level, inside formats and inside
        // requested_formats), so this single check covers every copy.
        QVERIFY(!clean.contains("secret-value-42"));
        // Parsing the output shows it is still valid JSON after the cookie members are taken out.
        const nlohmann::json parsed = nlohmann::json::parse(clean.toStdString());
        QCOMPARE(parsed.at("title").get<std::string>(), std::string("Members"));
        // Only the Cookie header goes: sibling headers such as User-Agent and Accept, and plain
        // fields such as format_id, must stay.
        QCOMPARE(parsed.at("http_headers").at("User-Agent").get<std::string>(), std::string("yt-dlp"));
        QCOMPARE(parsed.at("formats").at(0).at("http_headers").at("Accept").get<std::string>(), std::string("video/mp4"));
        QCOMPARE(parsed.at("formats").at(0).at("format_id").get<std::string>(), std::string("0"));
    }

    void metadataWithoutCookiesStaysAsItIs()
    {
        // The doubled spaces make the comparison byte-exact: metadata without cookies comes back
        // untouched rather than re-serialized, and "Cookie" inside a title is no reason to change
        // it.
        const QByteArray plain = R"({"title": "Cookie recipes",   "formats": []})";
        QCOMPARE(CookieText::metadataWithoutCookies(plain), plain);
        // Text that does not parse as JSON comes back as is instead of throwing.
        const QByteArray broken = "{\"cookies\": ";
        QCOMPARE(CookieText::metadataWithoutCookies(broken), broken);
    }
};

LUMORA_TEST_MAIN(CookieTextTest)
#include "CookieTextTest.moc"
