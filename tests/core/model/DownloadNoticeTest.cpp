// SPDX-License-Identifier: GPL-3.0-or-later
// The notices of a finished download, as a record keeps them and as they are read back.
#include "TestEnvironment.h"
#include "model/DownloadNotice.h"

// Registers the list type so it can serve as a QTest data column and be fetched.
Q_DECLARE_METATYPE(QList<DownloadNotice>)

class DownloadNoticeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsBackWhatWasWritten_data()
    {
        QTest::addColumn<QList<DownloadNotice>>("notices");
        using Kind = DownloadNotice::Kind;
        QTest::newRow("none") << QList<DownloadNotice>{};
        QTest::newRow("languages not offered")
            << QList<DownloadNotice>{{Kind::subtitlesNotOffered, {QStringLiteral("fr"), QStringLiteral("pt-BR")}}};
        QTest::newRow("no subtitles at all") << QList<DownloadNotice>{{Kind::subtitlesNotOffered, {}}};
        QTest::newRow("both kinds")
            << QList<DownloadNotice>{{Kind::subtitlesNotOffered, {QStringLiteral("de")}}, {Kind::coverLeftOut, {}}};
    }
    void readsBackWhatWasWritten()
    {
        QFETCH(QList<DownloadNotice>, notices);
        // joined turns the list into the text a record keeps and read parses it back; every row
        // must round-trip, including an empty list and a notice with no languages.
        QCOMPARE(DownloadNotice::read(DownloadNotice::joined(notices)), notices);
    }

    void namesTheLanguagesInEnglish()
    {
        const DownloadNotice notice{DownloadNotice::Kind::subtitlesNotOffered, {QStringLiteral("fr"), QStringLiteral("de")}};
        // The languages follow the fixed English text in the order given, separated by a comma and
        // a space.
        QCOMPARE(notice.text(), QStringLiteral("Subtitles not offered by the site: fr, de"));
    }

    // A failure's message is no notice, whatever it says.
    void failuresAreNoNotices()
    {
        QCOMPARE(DownloadNotice::read(QStringLiteral("ERROR: Unable to download webpage: HTTP Error 404")).size(), 0);
        // Text that only begins like a notice's English wording is not taken for a notice.
        QCOMPARE(DownloadNotice::read(QStringLiteral("Subtitles not offered by the sitemap")).size(), 0);
    }
};

LUMORA_TEST_MAIN(DownloadNoticeTest)
#include "DownloadNoticeTest.moc"
