// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "model/MetadataTypeError.h"
#include "model/VideoInfo.h"

#include <limits>

namespace {

// Shaped like the info file yt-dlp writes for a YouTube video, trimmed to a few formats, with
// keys the record does not know about (fps, tags, _version, ...) left in. Built in code rather
// than as a raw string literal because moc misreads the "//" of a link inside one.
nlohmann::ordered_json realisticInfo()
{
    using Json = nlohmann::ordered_json;
    // Each format and thumbnail link is built by appending its own ending to one of these
    // prefixes.
    const std::string video = "https://rr3---sn-example.googlevideo.com/videoplayback?itag=";
    const std::string images = "https://i.ytimg.com/";
    // Each braced list of a key and a value becomes an object member, kept in insertion order by
    // ordered_json; the null aspect_ratio of format 140 and the view_count above the 32-bit range
    // are values the round trip checks closely.
    return Json{
        {"id", "aB3dE5fG7hI"},
        {"title", "Mira Sol - Lanterns (Official Video)"},
        {"formats",
         Json::array({
             {{"format_id", "sb0"}, {"format_note", "storyboard"}, {"ext", "mhtml"},
              {"protocol", "mhtml"}, {"width", 48}, {"height", 27}, {"fps", 0.5}, {"rows", 10},
              {"columns", 10}, {"url", images + "sb/aB3dE5fG7hI/storyboard3_L0/default.jpg"},
              {"resolution", "48x27"}, {"aspect_ratio", 1.78}, {"audio_ext", "none"},
              {"video_ext", "none"}, {"format", "sb0 - 48x27 (storyboard)"}},
             {{"format_id", "140"}, {"format_note", "medium"}, {"ext", "m4a"},
              {"acodec", "mp4a.40.2"}, {"vcodec", "none"}, {"abr", 129.482}, {"asr", 44100},
              {"filesize", 3449128}, {"url", video + "140"}, {"protocol", "https"},
              {"resolution", "audio only"}, {"aspect_ratio", nullptr}, {"dynamic_range", nullptr},
              {"format", "140 - audio only (medium)"}},
             {{"format_id", "18"}, {"format_note", "360p"}, {"ext", "mp4"}, {"width", 640},
              {"height", 360}, {"fps", 25}, {"vcodec", "avc1.42001E"}, {"acodec", "mp4a.40.2"},
              {"url", video + "18"}, {"protocol", "https"}, {"resolution", "640x360"},
              {"aspect_ratio", 1.78}, {"dynamic_range", "SDR"}, {"format", "18 - 640x360 (360p)"}},
         })},
        {"thumbnails",
         Json::array({
             {{"url", images + "vi/aB3dE5fG7hI/default.jpg"}, {"preference", -13}, {"id", "0"},
              {"height", 90}, {"width", 120}, {"resolution", "120x90"}},
             {{"url", images + "vi_webp/aB3dE5fG7hI/maxresdefault.webp"}, {"preference", -1},
              {"id", "41"}},
         })},
        {"thumbnail", images + "vi_webp/aB3dE5fG7hI/maxresdefault.webp"},
        {"description", "Official video for \"Lanterns\".\nStream it everywhere."},
        {"channel_id", "UCx9Kq2mR7bT4vW1yZ3nP5sA"},
        {"channel_url", "https://www.youtube.com/channel/UCx9Kq2mR7bT4vW1yZ3nP5sA"},
        {"duration", 282},
        {"view_count", 8512345678LL},
        {"average_rating", nullptr},
        {"age_limit", 0},
        {"webpage_url", "https://www.youtube.com/watch?v=aB3dE5fG7hI"},
        {"categories", Json::array({"Music"})},
        {"tags", Json::array({"Mira Sol", "Lanterns"})},
        {"playable_in_embed", true},
        {"live_status", "not_live"},
        {"comment_count", 45210},
        {"like_count", 530912},
        {"channel", "Mira Sol"},
        {"channel_follower_count", 1342000},
        {"uploader", "Mira Sol"},
        {"uploader_id", "@MiraSolMusic"},
        {"uploader_url", "https://www.youtube.com/@MiraSolMusic"},
        {"upload_date", "20230914"},
        {"timestamp", 1694700000},
        {"availability", "public"},
        {"original_url", "https://youtu.be/aB3dE5fG7hI?si=Xy12"},
        {"webpage_url_basename", "watch"},
        {"extractor", "youtube"},
        {"display_id", "aB3dE5fG7hI"},
        {"fulltitle", "Mira Sol - Lanterns (Official Video)"},
        {"duration_string", "4:42"},
        {"track", "Lanterns"},
        {"artists", Json::array({"Mira Sol", "Theo Vale"})},
        {"artist", "Mira Sol, Theo Vale"},
        {"creators", Json::array({"Mira Sol"})},
        {"creator", "Mira Sol"},
        {"is_live", false},
        {"format_id", "18"},
        {"url", video + "18"},
        {"ext", "mp4"},
        {"width", 640},
        {"height", 360},
        {"protocol", "https"},
        {"resolution", "640x360"},
        {"dynamic_range", "SDR"},
        {"aspect_ratio", 1.78},
        {"filename", "Mira Sol - Lanterns (Official Video) [aB3dE5fG7hI].mp4"},
        {"epoch", 1700000000},
        {"_type", "video"},
        {"_version",
         {{"version", "2024.08.06"}, {"release_git_head", nullptr}, {"repository", "yt-dlp/yt-dlp"}}},
    };
}

// The exact keys and order that VideoInfo::toJson writes; repost_count and ie_key are absent from
// the realistic source, so they are written as null, which firstDifference accepts.
const QStringList videoInfoKeys = {
    QStringLiteral("id"), QStringLiteral("title"), QStringLiteral("description"),
    QStringLiteral("duration"), QStringLiteral("timestamp"), QStringLiteral("creators"),
    QStringLiteral("channel"), QStringLiteral("uploader"), QStringLiteral("uploader_id"),
    QStringLiteral("view_count"), QStringLiteral("like_count"), QStringLiteral("repost_count"),
    QStringLiteral("comment_count"), QStringLiteral("track"), QStringLiteral("artists"),
    QStringLiteral("channel_id"), QStringLiteral("uploader_url"), QStringLiteral("formats"),
    QStringLiteral("thumbnails"), QStringLiteral("webpage_url"), QStringLiteral("original_url"),
    QStringLiteral("display_id"), QStringLiteral("fulltitle"), QStringLiteral("duration_string"),
    QStringLiteral("upload_date"), QStringLiteral("artist"), QStringLiteral("creator"),
    QStringLiteral("format_id"), QStringLiteral("url"), QStringLiteral("ext"),
    QStringLiteral("width"), QStringLiteral("height"), QStringLiteral("protocol"),
    QStringLiteral("resolution"), QStringLiteral("dynamic_range"), QStringLiteral("aspect_ratio"),
    QStringLiteral("thumbnail"), QStringLiteral("filename"), QStringLiteral("ie_key"),
};

// The keys and order that Format::toJson writes; the realistic formats carry many more, which are
// dropped.
const QStringList formatKeys = {
    QStringLiteral("url"), QStringLiteral("ext"), QStringLiteral("width"),
    QStringLiteral("height"), QStringLiteral("protocol"), QStringLiteral("resolution"),
    QStringLiteral("dynamic_range"), QStringLiteral("aspect_ratio"), QStringLiteral("format_id"),
    QStringLiteral("format"),
};

// The keys and order that Thumbnail::toJson writes; the realistic source's preference is not among
// them.
const QStringList thumbnailKeys = {
    QStringLiteral("url"), QStringLiteral("width"), QStringLiteral("height"),
    QStringLiteral("id"), QStringLiteral("resolution"),
};

// Compact text with no spaces, so comparisons against literals such as [] and null are exact.
QString dump(const nlohmann::ordered_json &value)
{
    return QString::fromStdString(value.dump());
}

// Keys come back in insertion order because the object is ordered, so comparing with the lists
// above checks the order too.
QStringList keysOf(const nlohmann::ordered_json &object)
{
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.append(QString::fromStdString(it.key()));
    return keys;
}

// Every value written must be the source's value under the same key, or null where the source
// has none; extra source keys are ignored. Leaves compare by their text so 2 and 2.0 differ.
// Returns the path of the first difference, empty when there is none.
QString firstDifference(const nlohmann::ordered_json &written, const nlohmann::ordered_json &source,
                        const QString &path = {})
{
    // Each written member is compared with the source member of the same key; a key the source
    // lacks is compared with null, so only a written null passes.
    if (written.is_object() && source.is_object()) {
        for (auto it = written.begin(); it != written.end(); ++it) {
            const auto found = source.find(it.key());
            // A copy is taken so that the missing case can hold a null value.
            const nlohmann::ordered_json expected = found == source.end() ? nullptr : *found;
            const QString difference = firstDifference(
                it.value(), expected, path + QLatin1Char('.') + QString::fromStdString(it.key()));
            if (!difference.isEmpty())
                return difference;
        }
        return {};
    }
    // Arrays of equal length compare element by element; arrays of different lengths fall through
    // to the text comparison and are reported whole.
    if (written.is_array() && source.is_array() && written.size() == source.size()) {
        for (std::size_t index = 0; index < written.size(); ++index) {
            const QString difference = firstDifference(
                written[index], source[index], path + QStringLiteral("[%1]").arg(index));
            if (!difference.isEmpty())
                return difference;
        }
        return {};
    }
    // Leaves, and an object or array facing a different kind, compare by their compact text: 1.78
    // matches 1.78, while a written 2.0 against a source 2 differs.
    if (written.dump() == source.dump())
        return {};
    // The path gains a dot before each key, so a wrong duration reports as .duration: wrote 283,
    // source has 282, and a format width as .formats[0].width.
    return path + QStringLiteral(": wrote ") + dump(written) + QStringLiteral(", source has ")
        + dump(source);
}

} // namespace

// Tests reading yt-dlp info JSON into VideoInfo and its nested Format and Thumbnail records, and
// writing them back out.
class VideoInfoTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // duration is a plain integer defaulting to 0, while the other scalar fields are optionals, so
    // an empty object leaves them unset and equals a default-built record.
    void emptyObjectGivesEmptyRecord()
    {
        // fromJson takes an already parsed value; fromJsonText, used below, starts from text.
        const VideoInfo info = VideoInfo::fromJson(nlohmann::json::object());
        QCOMPARE(info.duration, 0);
        QVERIFY(!info.title.has_value());
        QVERIFY(!info.aspectRatio.has_value());
        QVERIFY(info.formats.isEmpty() && info.thumbnails.isEmpty());
        QVERIFY(info.creators.isEmpty() && info.artists.isEmpty());
        QVERIFY(info == VideoInfo{});
    }

    void toJsonWritesEveryKeyInOrder_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QStringList>("keys");
        const auto empty = nlohmann::json::object();
        // Each row stores the compact text of an empty record's JSON next to the key list it must
        // match.
        QTest::newRow("video info") << dump(VideoInfo::fromJson(empty).toJson()) << videoInfoKeys;
        QTest::newRow("format") << dump(Format::fromJson(empty).toJson()) << formatKeys;
        QTest::newRow("thumbnail") << dump(Thumbnail::fromJson(empty).toJson()) << thumbnailKeys;
    }

    void toJsonWritesEveryKeyInOrder()
    {
        QFETCH(QString, written);
        QFETCH(QStringList, keys);
        // Parsed as ordered_json so that keysOf sees the key order of the text.
        const auto object = nlohmann::ordered_json::parse(written.toStdString());
        QCOMPARE(keysOf(object), keys);
        const QStringList lists = {QStringLiteral("creators"), QStringLiteral("artists"),
                                   QStringLiteral("formats"), QStringLiteral("thumbnails")};
        for (auto it = object.begin(); it != object.end(); ++it) {
            const QString key = QString::fromStdString(it.key());
            // Every value of an empty record is null except duration, written as 0, and the four
            // list fields, written as empty arrays.
            QString expected = QStringLiteral("null");
            if (key == QLatin1String("duration"))
                expected = QStringLiteral("0");
            else if (lists.contains(key))
                expected = QStringLiteral("[]");
            // Prefixing the key makes a failure name the field that was written wrongly.
            QCOMPARE(key + QLatin1Char('=') + dump(it.value()), key + QLatin1Char('=') + expected);
        }
    }

    // Duration is read leniently, unlike the typed keys below: fractions and numeric text truncate
    // toward zero; text that is no finite number, booleans, lists and null give 0; values beyond
    // the 64-bit range clamp to its limits; and a whole number in text keeps every digit, which
    // reading it through a double could not do.
    void duration_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("expected");
        const qint64 max = std::numeric_limits<qint64>::max();
        const qint64 min = std::numeric_limits<qint64>::min();
        QTest::newRow("integer") << QByteArray(R"({"duration": 213})") << qint64(213);
        QTest::newRow("fraction") << QByteArray(R"({"duration": 213.7})") << qint64(213);
        QTest::newRow("fraction text") << QByteArray(R"({"duration": "213.7"})") << qint64(213);
        QTest::newRow("just under a minute") << QByteArray(R"({"duration": 59.99})") << qint64(59);
        QTest::newRow("negative truncates toward zero")
            << QByteArray(R"({"duration": -3.9})") << qint64(-3);
        QTest::newRow("null") << QByteArray(R"({"duration": null})") << qint64(0);
        QTest::newRow("absent") << QByteArray(R"({"title": "x"})") << qint64(0);
        QTest::newRow("text not a number") << QByteArray(R"({"duration": "abc"})") << qint64(0);
        QTest::newRow("boolean") << QByteArray(R"({"duration": true})") << qint64(0);
        QTest::newRow("list") << QByteArray(R"({"duration": [213]})") << qint64(0);
        QTest::newRow("infinity text") << QByteArray(R"({"duration": "inf"})") << qint64(0);
        QTest::newRow("nan text") << QByteArray(R"({"duration": "nan"})") << qint64(0);
        // 1e300 is far above the qint64 maximum, so it clamps to max; the unsigned 64-bit maximum
        // in a later row is also too large and clamps the same way.
        QTest::newRow("huge fraction clamps") << QByteArray(R"({"duration": 1e300})") << max;
        QTest::newRow("huge negative text clamps")
            << QByteArray(R"({"duration": "-1e300"})") << min;
        QTest::newRow("unsigned beyond range clamps")
            << QByteArray(R"({"duration": 18446744073709551615})") << max;
        QTest::newRow("large whole text keeps every digit")
            << QByteArray(R"({"duration": "9007199254740993"})") << qint64(9007199254740993LL);
    }

    void duration()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, expected);
        // fromJsonText parses the text first, so these rows also test reading numbers from JSON
        // text.
        QCOMPARE(VideoInfo::fromJsonText(QString::fromUtf8(json)).duration, expected);
    }

    void listsKeepTheirOrder()
    {
        using Json = nlohmann::json;
        // Thumbnails that lack keys keep them unset, a null artists value reads as an empty list,
        // and an absent formats key gives an empty list.
        const VideoInfo info = VideoInfo::fromJson(Json{
            {"creators", Json::array({"Ana", "Ben"})},
            {"artists", nullptr},
            {"thumbnails",
             Json::array({
                 {{"url", "https://img.example/a.jpg"}, {"id", "a"}, {"width", 120}, {"height", 90},
                  {"resolution", "120x90"}},
                 {{"url", "https://img.example/b.jpg"}, {"id", "b"}},
             })},
        });
        QVERIFY(info.formats.isEmpty());
        QVERIFY(info.artists.isEmpty());
        QCOMPARE(info.creators, (QList<QString>{QStringLiteral("Ana"), QStringLiteral("Ben")}));
        QCOMPARE(info.thumbnails.size(), 2);
        const Thumbnail first = info.thumbnails.at(0);
        QCOMPARE(first.id, std::optional<QString>(QStringLiteral("a")));
        QCOMPARE(first.url, std::optional<QString>(QStringLiteral("https://img.example/a.jpg")));
        QCOMPARE(first.width, std::optional<qint64>(120));
        QCOMPARE(first.height, std::optional<qint64>(90));
        QCOMPARE(first.resolution, std::optional<QString>(QStringLiteral("120x90")));
        QCOMPARE(info.thumbnails.at(1).id, std::optional<QString>(QStringLiteral("b")));
        QVERIFY(!info.thumbnails.at(1).width.has_value());
    }

    // Typed keys are strict, unlike duration: an integer key rejects a fraction, numeric text and
    // a value past 64 bits; aspect_ratio rejects a whole number; and nested errors name their
    // path, such as formats[1] or thumbnails[0] followed by the key.
    void wrongTypesFail_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("integer key with a fraction")
            << QByteArray(R"({"view_count": 12.5})")
            << QStringLiteral("\"view_count\": expected an integer");
        QTest::newRow("integer key with text")
            << QByteArray(R"({"timestamp": "1694700000"})")
            << QStringLiteral("\"timestamp\": expected an integer");
        QTest::newRow("integer beyond 64 bits")
            << QByteArray(R"({"like_count": 18446744073709551615})")
            << QStringLiteral("\"like_count\": expected an integer within the 64-bit range");
        QTest::newRow("text key with a number")
            << QByteArray(R"({"title": 5})") << QStringLiteral("\"title\": expected a string");
        QTest::newRow("aspect ratio without a fraction")
            << QByteArray(R"({"aspect_ratio": 2})")
            << QStringLiteral("\"aspect_ratio\": expected a number with a fraction");
        QTest::newRow("format entry not an object")
            << QByteArray(R"({"formats": [{"format_id": "18"}, "22"]})")
            << QStringLiteral("\"formats\"[1]: expected a JSON object");
        QTest::newRow("format key of the wrong type")
            << QByteArray(R"({"formats": [{"width": "640"}]})")
            << QStringLiteral("\"formats\"[0]: \"width\": expected an integer");
        QTest::newRow("thumbnail key of the wrong type")
            << QByteArray(R"({"thumbnails": [{"id": 0}]})")
            << QStringLiteral("\"thumbnails\"[0]: \"id\": expected a string");
        QTest::newRow("thumbnails not a list")
            << QByteArray(R"({"thumbnails": {"id": "0"}})")
            << QStringLiteral("\"thumbnails\": expected a list of objects");
        QTest::newRow("creator not a string")
            << QByteArray(R"({"creators": ["Ana", 7]})")
            << QStringLiteral("\"creators\": expected a list of strings");
        QTest::newRow("artists not a list")
            << QByteArray(R"({"artists": "Ana"})")
            << QStringLiteral("\"artists\": expected a list of strings");
        // Only an object is accepted at the top level; a list or a string fails before any key is
        // read.
        QTest::newRow("list instead of an object")
            << QByteArray(R"([{"title": "x"}])") << QStringLiteral("expected a JSON object");
        QTest::newRow("text instead of an object")
            << QByteArray(R"("title")") << QStringLiteral("expected a JSON object");
        QTest::newRow("not JSON")
            << QByteArray(R"({"title": )") << QStringLiteral("not valid JSON");
    }

    void wrongTypesFail()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        // A conversion that succeeds reaches QFAIL; a MetadataTypeError is checked with contains,
        // so the message may carry more context around the expected text.
        try {
            VideoInfo::fromJsonText(QString::fromUtf8(text));
            QFAIL("conversion must fail");
        } catch (const MetadataTypeError &error) {
            const QString what = QString::fromUtf8(error.what());
            // QVERIFY2 prints the full message when it lacks the expected text.
            QVERIFY2(what.contains(message), qPrintable(what));
        }
    }

    void roundTripsRealisticInfo()
    {
        const nlohmann::ordered_json source = realisticInfo();
        // The source is parsed from indented text, so layout whitespace must not matter.
        VideoInfo info = VideoInfo::fromJsonText(QString::fromStdString(source.dump(2)));
        QCOMPARE(info.title, std::optional<QString>(QStringLiteral("Mira Sol - Lanterns (Official Video)")));
        QCOMPARE(info.duration, 282);
        // 8512345678 exceeds the 32-bit range and must come back exactly as a qint64.
        QCOMPARE(info.viewCount, std::optional<qint64>(8512345678LL));
        QCOMPARE(info.artists.value(0), QStringLiteral("Mira Sol"));
        QCOMPARE(info.aspectRatio, std::optional<double>(1.78));
        // repost_count is absent from the source, so the optional stays unset; the null
        // aspect_ratio of format 140 leaves its optional unset the same way.
        QVERIFY(!info.repostCount.has_value());
        QCOMPARE(info.formats.size(), 3);
        // The storyboard entry is kept as a format, so the mp4 format 18 is third, at index 2.
        QCOMPARE(info.formats.at(2).formatId, std::optional<QString>(QStringLiteral("18")));
        QVERIFY(!info.formats.at(1).aspectRatio.has_value());
        QCOMPARE(info.thumbnails.size(), 2);

        // A target folder id is set only to show that toJson leaves it out, since the record read
        // back lacks it.
        info.targetFolderId = 6;
        const nlohmann::ordered_json written = info.toJson();
        // Written keys match videoInfoKeys exactly, so every source key outside that list, such as
        // fps or tags, is dropped.
        QCOMPARE(keysOf(written), videoInfoKeys);
        // Every written value equals the source's value, or is null where the source has none,
        // with numbers compared by their text.
        QCOMPARE(firstDifference(written, source), QString());

        VideoInfo back = VideoInfo::fromJson(written);
        QVERIFY(!back.targetFolderId.has_value());
        // Restoring the one field that the JSON leaves out makes the records equal, so every other
        // field survives the round trip.
        back.targetFolderId = info.targetFolderId;
        QVERIFY(back == info);
    }
};

LUMORA_TEST_MAIN(VideoInfoTest)
#include "VideoInfoTest.moc"
