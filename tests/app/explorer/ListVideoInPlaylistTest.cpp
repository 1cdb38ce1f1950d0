// SPDX-License-Identifier: GPL-3.0-or-later
#include "WidgetTestMain.h"
#include "base/AppLocalizations.h"
#include "base/Localization.h"
#include "explorer/ListVideoInPlaylist.h"
#include "explorer/PlaylistEntryModel.h"
#include "widgets/CustomTextButton.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QSignalSpy>

namespace {
// Builds a page of count entries numbered from start, each titled "Entry N" with artists A and B;
// playlistCount defaults to the last entry's number, so makePage(20, 101) reports 120, and entries
// whose number is in withoutLink get no url.
PlaylistPage makePage(int count, int start = 1, std::optional<qint64> total = std::nullopt,
                      const QList<int> &withoutLink = {})
{
    PlaylistPage page;
    page.title = QStringLiteral("Road trip");
    page.start = start;
    // The test checks whether total holds a value rather than whether it is nonzero, so an
    // explicit total of 0 is kept.
    page.playlistCount = total ? total : std::optional<qint64>(start - 1 + count);
    for (int i = 0; i < count; ++i) {
        const int number = start + i;
        VideoInfo entry;
        entry.title = QStringLiteral("Entry %1").arg(number);
        entry.artists = {QStringLiteral("A"), QStringLiteral("B")};
        if (!withoutLink.contains(number))
            entry.url = QStringLiteral("https://media.example/v%1").arg(number);
        page.entries.append(entry);
    }
    return page;
}

// Entry numbers (1-based) of the entries in the list.
QList<int> numbersOf(const QList<VideoInfo> &entries)
{
    // Reads the second space-separated word of each title, so "Entry 12" gives 12; every entry
    // must have a title, which makePage always sets.
    QList<int> numbers;
    for (const VideoInfo &entry : entries)
        numbers.append(entry.title->section(QLatin1Char(' '), 1).toInt());
    return numbers;
}
} // namespace

// The playlist dialog offscreen: choosing entries in any order, select all, entries that
// cannot be chosen, "Load more", an empty playlist. (The whole road with the real yt-dlp is
// in the window's end-to-end test.)
class ListVideoInPlaylistTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;
    // Gets one list per call of the dialog's callback, in call order; init clears it so each test
    // starts with none.
    QList<QList<VideoInfo>> m_chosen;

    // The dialog is a child of m_window and deletes itself on close; it returns nullptr when the
    // dialog never becomes exposed, so every caller checks it with QVERIFY before use.
    ListVideoInPlaylist *openDialog(const PlaylistPage &page, ListVideoInPlaylist::LoadMore loadMore = {})
    {
        auto *dialog = new ListVideoInPlaylist(
            page, [this](QList<VideoInfo> chosen) { m_chosen.append(chosen); }, std::move(loadMore), m_window.get());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        if (!QTest::qWaitForWindowExposed(dialog))
            return nullptr;
        return dialog;
    }

    // Takes a 0-based row. It scrolls first because an off-screen row's visualRect lies outside
    // the viewport and the click would miss it.
    static void clickRow(ListVideoInPlaylist *dialog, int row)
    {
        QListView *view = dialog->view();
        view->scrollTo(dialog->model()->index(row));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(dialog->model()->index(row)).center());
    }

private Q_SLOTS:
    // English texts are installed once so that strings such as l10n().playlistIsEmpty() compare
    // against known wording.
    void initTestCase() { installLocalizations(lookupAppLocalizations({QStringLiteral("en"), {}})); }

    void init()
    {
        m_chosen.clear();
        // Each test gets a fresh 1000×800 parent, so the dialog height check expects
        // max(minHeight, 400).
        m_window = std::make_unique<QWidget>();
        m_window->resize(1000, 800);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Destroying the window also destroys any dialog still parented to it.
    void cleanup() { m_window.reset(); }

    // Steps run left to right. chosen is the expected callback order: the click order for single
    // entries, and playlist order once "all" is pressed; "4 all" gives 1 to 5.
    void selection_data()
    {
        QTest::addColumn<QList<int>>("withoutLink");
        // "3" turns entry 3 on or off; "all" presses the select-all box.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QList<int>>("chosen");
        QTest::addColumn<bool>("allTicked");

        QTest::newRow("third, then first") << QList<int>{} << QStringLiteral("3 1") << QList<int>{3, 1} << false;
        QTest::newRow("on and off again") << QList<int>{} << QStringLiteral("2 4 2") << QList<int>{4} << false;
        QTest::newRow("select all") << QList<int>{} << QStringLiteral("all") << QList<int>{1, 2, 3, 4, 5} << true;
        QTest::newRow("all, then one off") << QList<int>{} << QStringLiteral("all 2") << QList<int>{1, 3, 4, 5}
                                           << false;
        QTest::newRow("all twice") << QList<int>{} << QStringLiteral("all all") << QList<int>{} << false;
        QTest::newRow("chosen one by one") << QList<int>{} << QStringLiteral("5 4 3 2 1")
                                           << QList<int>{5, 4, 3, 2, 1} << true;
        QTest::newRow("some chosen, then all") << QList<int>{} << QStringLiteral("4 all") << QList<int>{1, 2, 3, 4, 5}
                                               << true;
        // Entry 2 has no link, so clicking it ticks nothing, and only entry 1 is reported.
        QTest::newRow("no link: not chosen") << QList<int>{2} << QStringLiteral("2 1") << QList<int>{1} << false;
        // The select-all box counts as ticked once every entry with a link is ticked, even though
        // entries 2 and 5 stay unticked.
        QTest::newRow("no link: all skips it") << QList<int>{2, 5} << QStringLiteral("all") << QList<int>{1, 3, 4}
                                               << true;
        // An empty step string splits into no steps; Download still calls back once, with an empty
        // list.
        QTest::newRow("nothing") << QList<int>{} << QStringLiteral("") << QList<int>{} << false;
    }

    void selection()
    {
        QFETCH(QList<int>, withoutLink);
        QFETCH(QString, steps);
        QFETCH(QList<int>, chosen);
        QFETCH(bool, allTicked);
        ListVideoInPlaylist *dialog = openDialog(makePage(5, 1, 5, withoutLink));
        QVERIFY(dialog);
        // Checks the model's invariants on every change the clicks cause during this test.
        QAbstractItemModelTester tester(dialog->model());
        for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (step == QLatin1String("all"))
                QTest::mouseClick(dialog->selectAllBox(), Qt::LeftButton);
            else
                clickRow(dialog, step.toInt() - 1);
        }
        // The list itself never changes; the boxes follow the selection.
        QCOMPARE(dialog->model()->rowCount(), 5);
        QCOMPARE(dialog->selectAllBox()->isChecked(), allTicked);
        for (int row = 0; row < 5; ++row)
            QCOMPARE(dialog->model()->index(row).data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked,
                     chosen.contains(row + 1));
        // Entries without a link must be shown disabled, not just ignored on click.
        for (int number : withoutLink)
            QVERIFY(!(dialog->model()->flags(dialog->model()->index(number - 1)) & Qt::ItemIsEnabled));

        QTest::mouseClick(dialog->downloadButton(), Qt::LeftButton);
        // Each Download press must produce exactly one callback.
        QCOMPARE(m_chosen.size(), 1);
        QCOMPARE(numbersOf(m_chosen.first()), chosen);
        // Polls until the dialog is hidden instead of checking once right after the click.
        QTRY_VERIFY(!dialog->isVisible());
    }

    void keyboardChoosesToo()
    {
        ListVideoInPlaylist *dialog = openDialog(makePage(3));
        QVERIFY(dialog);
        dialog->view()->setFocus();
        // Row 1 is entry 2; Space ticks it, Down moves to entry 3 and Space ticks that one, giving
        // {2, 3}.
        dialog->view()->setCurrentIndex(dialog->model()->index(1));
        QTest::keyClick(dialog->view(), Qt::Key_Space);
        QTest::keyClick(dialog->view(), Qt::Key_Down);
        QTest::keyClick(dialog->view(), Qt::Key_Space);
        QCOMPARE(numbersOf(dialog->model()->selection()), (QList<int>{2, 3}));
        // The accessible text puts the title and the artists joined with "-" around an em dash.
        QCOMPARE(dialog->model()->index(0).data(Qt::AccessibleTextRole).toString(), QStringLiteral("Entry 1 — A-B"));
        QVERIFY(!dialog->selectAllBox()->accessibleName().isEmpty());
    }

    void cancelChoosesNothing()
    {
        ListVideoInPlaylist *dialog = openDialog(makePage(3));
        QVERIFY(dialog);
        // Ticks everything first, so the check below shows that Cancel drops a full selection
        // rather than just an empty one.
        QTest::mouseClick(dialog->selectAllBox(), Qt::LeftButton);
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog->isVisible());
        QVERIFY(m_chosen.isEmpty());
    }

    void emptyPlaylistSaysSo()
    {
        // With zero entries playlistCount is 0, so there is nothing more to load and the Load more
        // button must stay hidden.
        ListVideoInPlaylist *dialog = openDialog(makePage(0));
        QVERIFY(dialog);
        QVERIFY(dialog->emptyLabel()->isVisible());
        QCOMPARE(dialog->emptyLabel()->text(), l10n().playlistIsEmpty());
        QVERIFY(!dialog->view()->isVisible());
        QVERIFY(!dialog->selectAllBox()->isEnabled());
        QVERIFY(!dialog->loadMoreButton()->isVisible());
    }

    void markupInTitlesIsShownAsText()
    {
        PlaylistPage page = makePage(1);
        // The markup and right-to-left text must come back unchanged, which plain-text format
        // guarantees.
        page.title = QStringLiteral("<b>Mix</b> \u05e9\u05dc\u05d5\u05dd");
        ListVideoInPlaylist *dialog = openDialog(page);
        QVERIFY(dialog);
        auto *name = dialog->findChild<QLabel *>(QStringLiteral("PlaylistName"));
        QVERIFY(name);
        QCOMPARE(name->textFormat(), Qt::PlainText);
        QCOMPARE(name->text(), page.title);
        QVERIFY(dialog->width() <= ListVideoInPlaylist::maxWidth);
        // 800 / 2 = 400, compared with minHeight.
        QCOMPARE(dialog->height(), qMax(ListVideoInPlaylist::minHeight, m_window->height() / 2));
    }

    void loadMoreAppendsPagesUntilTheEnd()
    {
        QList<int> asked;
        int failuresLeft = 1;
        // The first call throws; after that, start 51 returns entries 51 to 100 and any other
        // start returns 20 entries, so 101 gives 101 to 120, ending the total of 120.
        auto loadMore = [&asked, &failuresLeft](int start) -> QCoro::Task<PlaylistPage> {
            asked.append(start);
            if (failuresLeft-- > 0)
                throw std::runtime_error("Error");
            co_return makePage(start == 51 ? 50 : 20, start, 120);
        };
        ListVideoInPlaylist *dialog = openDialog(makePage(50, 1, 120), loadMore);
        QVERIFY(dialog);
        // Ticks entry 5 before any page is loaded, to check that the choice survives appends.
        clickRow(dialog, 4);
        QVERIFY(dialog->loadMoreButton()->isVisible());

        // A failed page changes nothing and can be asked again.
        QSignalSpy failed(dialog, &ListVideoInPlaylist::loadMoreFailed);
        QTest::mouseClick(dialog->loadMoreButton(), Qt::LeftButton);
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(dialog->model()->rowCount(), 50);
        QVERIFY(dialog->loadMoreButton()->isVisible());

        QSignalSpy loaded(dialog, &ListVideoInPlaylist::moreLoaded);
        QTest::mouseClick(dialog->loadMoreButton(), Qt::LeftButton);
        QTRY_COMPARE(loaded.size(), 1);
        QCOMPARE(dialog->model()->rowCount(), 100);
        QVERIFY(dialog->loadMoreButton()->isVisible());
        QTest::mouseClick(dialog->loadMoreButton(), Qt::LeftButton);
        QTRY_COMPARE(loaded.size(), 2);
        QCOMPARE(dialog->model()->rowCount(), 120);
        QVERIFY(!dialog->loadMoreButton()->isVisible());
        // 51 is asked twice because the failed request is repeated with the same start.
        QCOMPARE(asked, (QList<int>{51, 51, 101}));

        // Choices made before stay; the new entries can be chosen in turn.
        clickRow(dialog, 110);
        QTest::mouseClick(dialog->downloadButton(), Qt::LeftButton);
        // value(0) yields an empty list when no callback happened, so a missing call fails the
        // comparison instead of crashing.
        QCOMPARE(numbersOf(m_chosen.value(0)), (QList<int>{5, 111}));
    }
};

LUMORA_WIDGET_TEST_MAIN(ListVideoInPlaylistTest)
#include "ListVideoInPlaylistTest.moc"
