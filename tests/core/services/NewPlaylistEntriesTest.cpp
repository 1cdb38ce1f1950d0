// SPDX-License-Identifier: GPL-3.0-or-later
// Which entries of a playlist its folder does not hold yet: by yt-dlp's extractor and id when
// the listing gives them, else by the cleaned link (feeds read by the generic extractor).
#include "TestEnvironment.h"
#include "model/PlaylistPage.h"
#include "services/NewPlaylistEntries.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
// A record of the folder: its link and, once known, what yt-dlp said the media is.
YdlFile record(const QString &url, const QString &metaData = {})
{
    // Every record shares the same format, fixed date and quality; only the link and the metadata
    // differ between rows.
    YdlFile file(QStringLiteral("mp4"), QString(), 0, 3, QString(), QStringLiteral("1-1-2026"), url,
                 QStringLiteral("720"));
    // Metadata is set only when given, so a record without it can be matched by its link alone
    // (see the row "record without metadata yet").
    if (!metaData.isEmpty())
        file.setMetaData(metaData);
    return file;
}

// The extractor is Youtube and the webpage_url is built from the same id, so youtubeMeta("b2")
// names the b2 watch page.
QString youtubeMeta(const QString &id)
{
    return QString::fromUtf8(R"({"extractor_key": "Youtube", "id": "%1", "webpage_url": "https://www.youtube.com/watch?v=%1"})")
        .arg(id);
}

QString genericMeta(const QString &page)
{
    // The id is always "clip", so a generic record can only match through its webpage_url, the
    // page link.
    return QString::fromUtf8(R"({"extractor_key": "Generic", "id": "clip", "webpage_url": "%1"})").arg(page);
}

// yt-dlp's flat entries: a YouTube playlist names the extractor and id, a feed only the link.
const char *kYoutubeEntries =
    R"([{"_type": "url", "ie_key": "Youtube", "id": "a1", "url": "https://www.youtube.com/watch?v=a1", "title": "A"},)"
    R"({"_type": "url", "ie_key": "Youtube", "id": "b2", "url": "https://www.youtube.com/watch?v=b2", "title": "B"},)"
    R"({"_type": "url", "ie_key": "Youtube", "id": "c3", "url": "https://www.youtube.com/watch?v=c3", "title": "C"}])";
// Feed entries carry no ie_key or id. The second link ends in a smuggle fragment, and the
// "smuggled link" row shows that a record's plain link still matches it.
const char *kFeedEntries =
    R"([{"_type": "url_transparent", "url": "http://127.0.0.1:8000/one.html", "title": "One"},)"
    R"({"_type": "url_transparent", "url": "http://127.0.0.1:8000/two.html#__youtubedl_smuggle=x", "title": "Two"},)"
    R"({"_type": "url_transparent", "url": "http://127.0.0.1:8000/three.html", "title": "Three"}])";

// Wraps a JSON array in a playlist object with a title and parses it as an info file, so the
// entries go through the same reading a real listing does.
QList<VideoInfo> entries(const char *json)
{
    return PlaylistPage::fromInfoJson(QByteArray(R"({"title": "P", "entries": )") + json + "}").entries;
}

// One listed entry; an empty extractor is left out, as yt-dlp's feeds leave it out.
QJsonObject listing(const QString &ieKey, const QString &id, const QString &url)
{
    // The id and url are always present, and ie_key is added only when it is non-empty.
    QJsonObject entry{{QStringLiteral("id"), id}, {QStringLiteral("url"), url}};
    if (!ieKey.isEmpty())
        entry.insert(QStringLiteral("ie_key"), ieKey);
    return entry;
}
} // namespace

// Checks which positions of a listing a folder does not hold yet, and the key that each entry is
// matched by.
class NewPlaylistEntriesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void positions_data()
    {
        // Expected holds indexes into listed, in listing order, for the entries the folder lacks.
        QTest::addColumn<QList<VideoInfo>>("listed");
        QTest::addColumn<QList<YdlFile>>("folder");
        QTest::addColumn<QList<qsizetype>>("expected");
        const QList<VideoInfo> youtube = entries(kYoutubeEntries);
        const QList<VideoInfo> feed = entries(kFeedEntries);

        QTest::newRow("empty folder: every entry") << youtube << QList<YdlFile>{} << QList<qsizetype>{0, 1, 2};
        // The record's youtu.be link differs from the listing's watch link, yet Youtube plus b2
        // matches index 1, so only 0 and 2 remain.
        QTest::newRow("by extractor and id, whatever the link of the record")
            << youtube << QList<YdlFile>{record(QStringLiteral("https://youtu.be/b2"), youtubeMeta(QStringLiteral("b2")))}
            << QList<qsizetype>{0, 2};
        // Vimeo's b2 is not Youtube's b2: the extractor is part of the key, so nothing is held.
        QTest::newRow("same id of another extractor is another media")
            << youtube
            << QList<YdlFile>{record(QStringLiteral("https://vimeo.com/b2"),
                                     QString::fromUtf8(R"({"extractor_key": "Vimeo", "id": "b2"})"))}
            << QList<qsizetype>{0, 1, 2};
        QTest::newRow("record without metadata yet: by its link")
            << youtube << QList<YdlFile>{record(QStringLiteral("https://youtube.com/watch?v=c3&si=share"))}
            << QList<qsizetype>{0, 1};
        // These records have empty links and are matched only by metadata, which covers all three
        // entries.
        QTest::newRow("all held: none") << youtube
                                        << QList<YdlFile>{record(QString(), youtubeMeta(QStringLiteral("a1"))),
                                                          record(QString(), youtubeMeta(QStringLiteral("b2"))),
                                                          record(QString(), youtubeMeta(QStringLiteral("c3")))}
                                        << QList<qsizetype>{};
        // The record's own link points elsewhere, but its metadata webpage_url is one.html, so
        // entry 0 counts as held and 1 and 2 remain.
        QTest::newRow("feed: by the page link of a generic record")
            << feed << QList<YdlFile>{record(QStringLiteral("http://127.0.0.1:8000/elsewhere"),
                                              genericMeta(QStringLiteral("http://127.0.0.1:8000/one.html")))}
            << QList<qsizetype>{1, 2};
        QTest::newRow("feed: a smuggled link is the same link")
            << feed << QList<YdlFile>{record(QStringLiteral("http://127.0.0.1:8000/two.html"))}
            << QList<qsizetype>{0, 2};
        // A generic record with id "one" and a different link matches nothing: the generic id is
        // not used as a key.
        QTest::newRow("feed: the generic id alone is no match")
            << feed << QList<YdlFile>{record(QStringLiteral("http://127.0.0.1:9/x"),
                                              QString::fromUtf8(R"({"extractor_key": "Generic", "id": "one"})"))}
            << QList<qsizetype>{0, 1, 2};

        // The first entry is appended again as index 3; it is reported only at its first position,
        // so the result stays 0, 1, 2.
        QList<VideoInfo> repeated = youtube;
        repeated.append(youtube.first());
        QTest::newRow("an entry listed twice: once") << repeated << QList<YdlFile>{} << QList<qsizetype>{0, 1, 2};
        QList<VideoInfo> withoutLink = youtube;
        // Entry 1 loses its link, so it is left out even though the folder is empty.
        withoutLink[1].url.reset();
        QTest::newRow("an entry without a link cannot be downloaded")
            << withoutLink << QList<YdlFile>{} << QList<qsizetype>{0, 2};
    }

    void positions()
    {
        QFETCH(QList<VideoInfo>, listed);
        QFETCH(QList<YdlFile>, folder);
        QFETCH(QList<qsizetype>, expected);
        // The whole list is compared, so order and duplicates both count.
        QCOMPARE(NewPlaylistEntries::positions(listed, folder), expected);
    }

    // Each row gives the three parts of an EntryKey expected for one listed entry.
    void keyOfAnEntry_data()
    {
        QTest::addColumn<QJsonObject>("entry");
        QTest::addColumn<QString>("extractor");
        QTest::addColumn<QString>("mediaId");
        QTest::addColumn<QString>("cleanLink");
        QTest::newRow("listing with extractor and id")
            << listing(QStringLiteral("Youtube"), QStringLiteral("a1"), QStringLiteral("https://www.youtube.com/watch?v=a1"))
            << QStringLiteral("youtube") << QStringLiteral("a1") << QStringLiteral("https://youtube.com/watch?v=a1");
        // For the generic extractor, mediaId is the clean page link rather than "index". That link
        // has its scheme set to https, its host lower-cased and its trailing slash removed.
        QTest::newRow("generic extractor: by the page link")
            << listing(QStringLiteral("Generic"), QStringLiteral("index"), QStringLiteral("http://Example.com/a/index/"))
            << QStringLiteral("generic") << QStringLiteral("https://example.com/a/index")
            << QStringLiteral("https://example.com/a/index");
        // With no extractor, both extractor and mediaId are empty and only the cleaned https link
        // is left to match by.
        QTest::newRow("an id without an extractor is not enough")
            << listing(QString(), QStringLiteral("7"), QStringLiteral("http://example.com/7")) << QString() << QString()
            << QStringLiteral("https://example.com/7");
    }

    void keyOfAnEntry()
    {
        QFETCH(QJsonObject, entry);
        QFETCH(QString, extractor);
        QFETCH(QString, mediaId);
        QFETCH(QString, cleanLink);
        // The entry is put in a one-element array so it is parsed the same way a listing is before
        // keyOf reads it.
        const QByteArray list = "[" + QJsonDocument(entry).toJson(QJsonDocument::Compact) + "]";
        const NewPlaylistEntries::EntryKey key = NewPlaylistEntries::keyOf(entries(list.constData()).first());
        QCOMPARE(key.extractor, extractor);
        QCOMPARE(key.mediaId, mediaId);
        QCOMPARE(key.cleanLink, cleanLink);
    }
};

LUMORA_TEST_MAIN(NewPlaylistEntriesTest)
#include "NewPlaylistEntriesTest.moc"
