// SPDX-License-Identifier: GPL-3.0-or-later
#include "WidgetTestMain.h"
#include "base/AppTheme.h"
#include "base/Localization.h"
#include "data/LibraryStore.h"
#include "model/DownloadNotice.h"
#include "model/DownloadStatus.h"
#include "services/FolderEntries.h"
#include "widgets/DownloadStatusButton.h"
#include "widgets/FolderListDelegate.h"
#include "widgets/FolderListModel.h"
#include "widgets/FolderListView.h"
#include "widgets/ProcessBarDownload.h"
#include "widgets/YdlFileItem.h"

#include <QFile>
#include <QHelpEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPaintEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QToolTip>

namespace {
using Action = FolderListView::Action;

// Collects the action from each recorded `actionRequested` emission in the order they were
// emitted. The action is read from argument 1, so argument 0 is skipped.
QList<Action> actionsOf(const QSignalSpy &spy)
{
    QList<Action> actions;
    for (const QList<QVariant> &call : spy)
        actions.append(call.at(1).value<Action>());
    return actions;
}

// How many pixels inside `box` are close to `color`.
int pixelsLike(const QImage &image, const QRect &box, const QColor &color)
{
    // Both ends of the loops are inclusive because `QRect::bottom()` and `right()` name the last
    // row and column. Alpha is never compared.
    int count = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // A pixel counts when each of red, green and blue is within 39 of the target. A pixel
            // at (200, 120, 40) therefore matches (230, 100, 70), but not (240, 120, 40).
            if (qAbs(pixel.red() - color.red()) < 40 && qAbs(pixel.green() - color.green()) < 40 &&
                qAbs(pixel.blue() - color.blue()) < 40)
                ++count;
        }
    return count;
}
// QRegion::contains(QRect) only asks for an overlap.
bool covers(const QRegion &region, const QRect &rect)
{
    // Removing the painted region from the rectangle leaves only the pixels no paint event
    // reached. Take a rect of 0,0,10,10 with only its top half painted: the bottom 10×5 is left,
    // so this returns false.
    return (QRegion(rect) - region).isEmpty();
}

// Adds up what a widget paints.
class PaintRecorder final : public QObject
{
public:
    // Holds a reference to the caller's region, so that region must outlive the filter while the
    // filter is installed.
    explicit PaintRecorder(QRegion &painted) : m_painted(painted) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Every paint event's region is added up across calls until the caller resets the region.
        if (event->type() == QEvent::Paint)
            m_painted += static_cast<QPaintEvent *>(event)->region();
        // Returning false lets the paint event still reach the widget, so recording never changes
        // what is drawn.
        return false;
    }

private:
    QRegion &m_painted;
};
} // namespace

// Each test function gets a fresh store from `init()`. A test adds records, then calls `show()`,
// which reads the download folder into a new model and view; `cleanup()` tears them down.
class FolderListViewTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<LibraryStore> m_store;
    // Built only by `show()`, after the test has added its records, so it sees them.
    std::unique_ptr<FolderListModel> m_model;
    // Owns the delegate set in `show()`, which is parented to it.
    std::unique_ptr<FolderListView> m_view;

    // The record is filed under both `RootFolderId::all` and `RootFolderId::download`. The
    // download entry matters because `show()` lists only the download folder. The metadata JSON
    // carries the same title, and `file.id` is returned as read after `addFile`.
    qint64 add(qint64 status, double percent, const QString &title, const QString &error = {})
    {
        // Each field other than status, percent, title and error is the same for every record; the
        // tests vary only those four.
        YdlFile file(QStringLiteral("mp4"), QString(), percent, status, title, QStringLiteral("5-3-2024"),
                     QStringLiteral("https://x"), QStringLiteral("720"));
        file.error = error;
        file.setMetaData(QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("title"), title}}).toJson()));
        m_store->addFile(file, {RootFolderId::all, RootFolderId::download});
        return file.id;
    }

    // A finished record's file on disk.
    void giveFile(qint64 id)
    {
        // The file lands in a test folder named "media". It holds the five bytes "media", so it
        // exists and is not empty.
        const QString path = makeTestFolder(QStringLiteral("media")) + QStringLiteral("/clip.mp4");
        QFile media(path);
        // If opening fails, QVERIFY records the failure and returns from this helper only; the
        // calling test goes on.
        QVERIFY(media.open(QIODevice::WriteOnly));
        media.write("media");
        media.close();
        // The stored record is copied, given the path, and written back, so `show()` later reads
        // the path from the store.
        YdlFile record = *m_store->getFile(id);
        record.path = path;
        m_store->updateFile(record);
    }

    // Defaults to the full form at scale 1.0, which matches the style that several tests rebuild
    // by hand with `FolderListStyle::from` to compute the same layout.
    void show(FolderListStyle::Form form = FolderListStyle::Form::full, qreal scale = 1.0)
    {
        // Entries come from the store at call time, so records must be added before this runs.
        const FolderEntries entries = FolderEntries::read(*m_store, RootFolderId::download);
        m_model = std::make_unique<FolderListModel>(*m_store);
        m_model->setEntries(entries.fileIds, entries.folders);
        m_view = std::make_unique<FolderListView>();
        // The delegate is parented to the view and is deleted with it.
        m_view->setRowDelegate(new FolderListDelegate(form, scale, nullptr, m_view.get()));
        m_view->setModel(m_model.get());
        // A fixed 1000×600 size keeps row rectangles, wrapping and the off-screen rows of the
        // repaint test repeatable.
        m_view->resize(1000, 600);
        m_view->show();
        // Waiting for exposure makes `visualRect`, `partRect` and viewport grabs reflect a
        // laid-out, painted widget.
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // English strings are installed so the chip labels and notices compared below match. Tests
        // that switch language restore English with a scope guard.
        installLocalizations(lookupAppLocalizations(LocaleCode::fromString(QStringLiteral("en"))));
        // The light palette fixes the colours that the chip check samples.
        QApplication::setPalette(AppTheme::lightTheme().palette);
    }

    void init()
    {
        // Runs before every test function and every data row, so no record carries over.
        m_store = LibraryStore::open(makeTestFolder(QStringLiteral("view")));
    }

    void cleanup()
    {
        // Reset in this order: the view uses the model and the model was built on the store, so
        // each goes before what it depends on.
        m_view.reset();
        m_model.reset();
        m_store.reset();
    }

    // What each status shows and offers: chip, bar, percentage and buttons.
    void statusShowsChipBarAndButtons_data()
    {
        QTest::addColumn<qint64>("status");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QColor>("chipColor");
        QTest::addColumn<bool>("bar");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QList<Action>>("buttons");
        const QColor orange = FolderListStyle::orange(), blue = FolderListStyle::blue(),
                     green = FolderListStyle::green(), red = FolderListStyle::red();
        // Rows are keyed by status number. The buttons column lists actions in the order the loop
        // below clicks parts: pause, resume, retry, remove, more.
        QTest::newRow("fetching") << qint64(0) << QStringLiteral("Prepare") << orange << true << QString()
                                  << QList<Action>{Action::pause, Action::more};
        QTest::newRow("downloading") << qint64(1) << QStringLiteral("Download") << blue << true << QStringLiteral(" 43%")
                                     << QList<Action>{Action::pause, Action::more};
        // The paused row expects resume, retry, remove, more. That is the click order of the parts
        // list, which is the order the spy records them.
        QTest::newRow("paused") << qint64(2) << QStringLiteral("Paused") << orange << true << QStringLiteral(" 43%")
                                << QList<Action>{Action::resume, Action::retry, Action::remove, Action::more};
        // A finished row shows no bar and offers only the more button.
        QTest::newRow("successful") << qint64(3) << QStringLiteral("Done") << green << false << QString()
                                    << QList<Action>{Action::more};
        QTest::newRow("failed") << qint64(4) << QStringLiteral("Failed") << red << false << QString()
                                << QList<Action>{Action::retry, Action::remove, Action::more};
        QTest::newRow("processing") << qint64(5) << QStringLiteral("Processing") << blue << true << QString()
                                    << QList<Action>{Action::more};
    }
    void statusShowsChipBarAndButtons()
    {
        QFETCH(qint64, status);
        QFETCH(QString, chip);
        QFETCH(QColor, chipColor);
        QFETCH(bool, bar);
        QFETCH(QString, percent);
        QFETCH(QList<Action>, buttons);
        // Every row gets progress 42.6 and an error text. For downloading and paused rows, 42.6 is
        // expected to show as " 43%", with a leading space.
        const qint64 id = add(status, 42.6, QStringLiteral("A clip"), QStringLiteral("Something broke"));
        // Only the successful row is given a file on disk before the view is built.
        if (status == 3)
            giveFile(id);
        show();
        const QModelIndex row = m_model->index(0);
        const FileRowData data = FileRowData::from(row);
        QCOMPARE(DownloadStatusButton::label(data.shownStatus), chip);
        QCOMPARE(ProcessBarDownload::isShown(data.shownStatus), bar);
        // Mirrors which rows expect a percentage. An indeterminate bar (the fetching and
        // processing rows) gives an empty string, a rowless bar gives an empty string, and
        // otherwise the text comes from `percentText`.
        QCOMPARE(ProcessBarDownload::isIndeterminate(data.shownStatus) ? QString()
                 : bar ? ProcessBarDownload::percentText(data.percent) : QString(),
                 percent);

        // The chip is painted in its colour.
        const FolderListStyle style = m_view->rowDelegate()->style(QStyleOptionViewItem());
        const QRect rowRect = m_view->visualRect(row);
        // The row layout is computed independently with the full form at scale 1.0, the same
        // settings `show()` used, so its status box lines up with what was painted.
        const auto layout = YdlFileItem::layout(rowRect, FolderListStyle::from(m_view->palette(), m_view->font(),
                                                                               FolderListStyle::Form::full, 1.0),
                                                data);
        const auto statusLayout = DownloadStatusButton::layout(layout.status, style, data.shownStatus);
        const QImage image = m_view->viewport()->grab().toImage();
        // More than 20 pixels inside the chip rectangle must be near the expected status colour.
        QVERIFY(pixelsLike(image, statusLayout.chip, chipColor) > 20);

        // Each button offered acts; the others are not there.
        QSignalSpy actions(m_view.get(), &FolderListView::actionRequested);
        // Part and action pairs are listed in a fixed order, so `actionsOf` must come out equal to
        // the buttons column in that order.
        const QList<std::pair<FolderListRowPart, Action>> parts{
            {FolderListRowPart::pause, Action::pause},   {FolderListRowPart::resume, Action::resume},
            {FolderListRowPart::retry, Action::retry},   {FolderListRowPart::remove, Action::remove},
            {FolderListRowPart::more, Action::more}};
        for (const auto &[part, action] : parts) {
            const QRect box = m_view->partRect(row, part);
            // A part's rectangle is non-empty exactly when its action is offered for this status.
            QCOMPARE(!box.isEmpty(), buttons.contains(action));
            if (!box.isEmpty())
                QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, box.center());
        }
        QCOMPARE(actionsOf(actions), buttons);
    }

    void clickOpensOnceAndPressingOffAButtonDoesNothing()
    {
        // A finished row is used, so a click on the title should request `open`.
        add(3, 100, QStringLiteral("Done clip"));
        show();
        QSignalSpy actions(m_view.get(), &FolderListView::actionRequested);
        const QModelIndex row = m_view->model()->index(0, 0);
        const QRect title = m_view->partRect(row, FolderListRowPart::title);
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, title.center());
        // A single click on the title emits exactly one `open`.
        QCOMPARE(actionsOf(actions), QList<Action>{Action::open});
        // A double click opens once: Qt delivers press, release, double click, release.
        actions.clear();
        const QPointF at = title.center();
        const QPointF global = m_view->viewport()->mapToGlobal(at);
        // Events are sent by hand in the order Qt delivers a double click. The view must emit
        // `open` once across the whole sequence, not once per click.
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                        QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, global, Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(m_view->viewport(), &event);
        }
        QCOMPARE(actionsOf(actions), QList<Action>{Action::open});
        // Pressed on the more button, released elsewhere: nothing.
        actions.clear();
        const QRect more = m_view->partRect(row, FolderListRowPart::more);
        // The press lands on the more button and the release on the title. No action fires, so an
        // action needs press and release on the same part.
        QTest::mousePress(m_view->viewport(), Qt::LeftButton, {}, more.center());
        QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, {}, title.center());
        QVERIFY(actions.isEmpty());
    }

    void keyboardActsOnTheCurrentRow_data()
    {
        QTest::addColumn<qint64>("status");
        QTest::addColumn<int>("key");
        QTest::addColumn<QList<Action>>("expected");
        // Status numbers match the rows of the status test. Space pauses a downloading row and
        // resumes a paused one, while space on processing and R on a running row emit nothing.
        QTest::newRow("space pauses") << qint64(1) << int(Qt::Key_Space) << QList<Action>{Action::pause};
        QTest::newRow("space resumes") << qint64(2) << int(Qt::Key_Space) << QList<Action>{Action::resume};
        QTest::newRow("space on processing") << qint64(5) << int(Qt::Key_Space) << QList<Action>{};
        QTest::newRow("R retries a failed one") << qint64(4) << int(Qt::Key_R) << QList<Action>{Action::retry};
        QTest::newRow("R on a running one") << qint64(1) << int(Qt::Key_R) << QList<Action>{};
        QTest::newRow("Delete") << qint64(3) << int(Qt::Key_Delete) << QList<Action>{Action::remove};
        QTest::newRow("Enter") << qint64(3) << int(Qt::Key_Return) << QList<Action>{Action::open};
        QTest::newRow("menu key") << qint64(3) << int(Qt::Key_Menu) << QList<Action>{Action::contextMenu};
    }
    void keyboardActsOnTheCurrentRow()
    {
        QFETCH(qint64, status);
        QFETCH(int, key);
        QFETCH(QList<Action>, expected);
        add(status, 10, QStringLiteral("clip"));
        show();
        // Key events go to the focused view and act on its current index, so both are set before
        // the key is sent.
        m_view->setFocus();
        m_view->setCurrentIndex(m_model->index(0));
        QSignalSpy actions(m_view.get(), &FolderListView::actionRequested);
        QTest::keyClick(m_view.get(), Qt::Key(key));
        // A key click alone does not produce a context-menu event here, so the keyboard-reason
        // event is sent to the viewport directly.
        if (key == Qt::Key_Menu) {
            QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(), QPoint());
            QApplication::sendEvent(m_view->viewport(), &menu);
        }
        // Only the leading emissions are compared against `expected`, so extra emissions after
        // them pass. An empty expectation is checked separately to require no emission at all.
        QCOMPARE(actionsOf(actions).mid(0, expected.size()), expected);
        if (expected.isEmpty())
            QVERIFY(actions.isEmpty());
    }

    void anotherProgramsDownloadOffersNoControl()
    {
        const qint64 id = add(1, 30, QStringLiteral("theirs"));
        show();
        // The predicate marks only this record as owned elsewhere. It is set after `show()`, so
        // the model must apply it to a row already on screen.
        m_model->setOwnedElsewhere([id](qint64 asked) { return asked == id; });
        const QModelIndex row = m_model->index(0);
        // A downloading row would normally offer pause; here the pause part must be absent.
        QVERIFY(m_view->partRect(row, FolderListRowPart::pause).isEmpty());
        m_view->setFocus();
        m_view->setCurrentIndex(row);
        QSignalSpy actions(m_view.get(), &FolderListView::actionRequested);
        // Space and Delete would pause and remove a normal row; here neither may emit anything.
        QTest::keyClick(m_view.get(), Qt::Key_Space);
        QTest::keyClick(m_view.get(), Qt::Key_Delete);
        QVERIFY(actions.isEmpty());
        // The accessible text must carry the phrase checked below, so a screen reader says why the
        // row has no controls.
        const QString name = row.data(Qt::AccessibleTextRole).toString();
        QVERIFY(name.contains(QStringLiteral("running in another Lumora program")));
    }

    void compactRowsAtSmallScaleHaveNoStatusOrMenu_data()
    {
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<bool>("menu");
        // At scale 0.8 the compact row has no more button; at 1.0 it keeps one.
        QTest::newRow("music list") << 0.8 << false;
        QTest::newRow("video screen list") << 1.0 << true;
    }
    void compactRowsAtSmallScaleHaveNoStatusOrMenu()
    {
        QFETCH(qreal, scale);
        QFETCH(bool, menu);
        add(3, 100, QStringLiteral("song"));
        show(FolderListStyle::Form::compact, scale);
        const QModelIndex row = m_model->index(0);
        QCOMPARE(!m_view->partRect(row, FolderListRowPart::more).isEmpty(), menu);
        // Row height scales from 96: 0.8 gives qRound(76.8) = 77, and 1.0 gives 96.
        QCOMPARE(m_view->visualRect(row).height(), qRound(96 * scale));
        QVERIFY(!m_view->partRect(row, FolderListRowPart::title).isEmpty());
    }

    // Hostile titles stay inside their row: 500 characters, right-to-left, line breaks.
    // A changed row on screen is repainted, whether it changed alone or in a range; rows out of
    // sight cost nothing and show what they hold once scrolled in.
    void changedRowsOnScreenAreRepainted()
    {
        // Forty rows at 600 px height leave the last row below the viewport, which the hidden-row
        // checks need.
        for (int i = 0; i < 40; ++i)
            add(2, 10, QStringLiteral("Clip %1").arg(i));
        show();
        QRegion painted;
        PaintRecorder recorder(painted);
        m_view->viewport()->installEventFilter(&recorder);
        const QModelIndex shown = m_model->index(0);
        const QModelIndex hidden = m_model->index(m_model->fileCount() - 1);
        const qint64 shownId = shown.data(FolderListRole::id).toLongLong();
        const qint64 hiddenId = hidden.data(FolderListRole::id).toLongLong();
        // Only the on-screen part of the first row is expected to be repainted.
        const QRect shownRect = m_view->visualRect(shown) & m_view->viewport()->rect();
        QVERIFY(!shownRect.isEmpty());
        // Confirms the last row starts fully out of sight, before its progress changes.
        QVERIFY(!m_view->viewport()->rect().intersects(m_view->visualRect(hidden)));

        // The view's first layout and paints finish before recording starts, so they are not
        // mistaken for repaints caused by the model changes.
        QTest::qWait(100); // the view's own first layout and paints are done
        painted = QRegion();
        // A single-row change must repaint that row's whole visible rectangle; `covers` rejects a
        // mere overlap.
        m_model->setProgress(shownId, 77);
        QCoreApplication::processEvents();
        QVERIFY(covers(painted, shownRect));

        painted = QRegion();
        // A change over every row must repaint the entire viewport.
        m_model->refreshAll();
        QCoreApplication::processEvents();
        QVERIFY(covers(painted, m_view->viewport()->rect()));

        painted = QRegion();
        // The hidden row changes while off screen, then is scrolled in. Its newly visible area
        // must be painted with the current data.
        m_model->setProgress(hiddenId, 66);
        m_view->scrollTo(hidden);
        const QRect hiddenRect = m_view->visualRect(hidden) & m_view->viewport()->rect();
        QVERIFY(!hiddenRect.isEmpty());
        QCoreApplication::processEvents();
        QVERIFY(covers(painted, hiddenRect));
    }

    void longAndRightToLeftTitlesStayInTheirRow_data()
    {
        QTest::addColumn<QString>("title");
        // Rows cover one unbroken run, many short words, right-to-left text and embedded line
        // breaks.
        QTest::newRow("500 characters") << QString(500, QLatin1Char('W'));
        QTest::newRow("long words") << QStringLiteral("word ").repeated(100);
        QTest::newRow("Arabic") << QStringLiteral("فيديو موسيقي طويل جدا ").repeated(20);
        QTest::newRow("line breaks") << QStringLiteral("one\ntwo\nthree\nfour\nfive");
    }
    void longAndRightToLeftTitlesStayInTheirRow()
    {
        QFETCH(QString, title);
        // One finished row and one downloading row are added, so layouts both with and without a
        // progress bar are checked.
        add(3, 100, title);
        add(1, 50, title);
        show();
        const FolderListStyle style =
            FolderListStyle::from(m_view->palette(), m_view->font(), FolderListStyle::Form::full, 1.0);
        for (int row = 0; row < 2; ++row) {
            const QModelIndex index = m_model->index(row);
            const QRect rowRect = m_view->visualRect(index);
            const auto layout = YdlFileItem::layout(rowRect, style, FileRowData::from(index));
            QVERIFY(rowRect.contains(layout.title));
            QVERIFY(rowRect.contains(layout.info));
            // A finished row may have an empty progress rectangle, which is accepted.
            QVERIFY(layout.progress.isEmpty() || rowRect.contains(layout.progress));
            // The title is wrapped to at most two lines. Each line may exceed the title width by 1
            // px at most, to allow for rounding in the font metrics.
            const QStringList lines = YdlFileItem::wrapText(title, style.titleFont, layout.title.width(), 2);
            QVERIFY(lines.size() <= 2);
            for (const QString &line : lines)
                QVERIFY(QFontMetrics(style.titleFont).horizontalAdvance(line) <= layout.title.width() + 1);
        }
        // Painted alone into a larger picture, nothing lands outside the row.
        QImage image(1200, 400, QImage::Format_ARGB32_Premultiplied);
        // A transparent canvas means any pixel with non-zero alpha was painted.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // The row is placed at 100,100 with width 1000 and the style's row height, leaving margins
        // on every side where a stray stroke would show.
        const QRect rowRect(100, 100, 1000, style.fileRowHeight());
        YdlFileItem::paint(painter, rowRect, style, FileRowData::from(m_model->index(0)), QPixmap(),
                           FolderListRowPart::none, 0);
        painter.end();
        // Every pixel outside the row must stay fully transparent. The failure message gives the
        // offending coordinate.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (!rowRect.contains(x, y))
                    QVERIFY2(qAlpha(image.pixel(x, y)) == 0, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    }

    // A failed row says its whole sentence at the window's default width (1000 px, of which the
    // navigation pane takes 272): a long one on two lines, a short one on one; the row keeps
    // its height, and the action and Details stand below the text, inside the row.
    // A finished download that lacks what was asked for says so on its row, in the window's
    // language, and to a screen reader; its file is still the good one it is.
    void finishedRowTellsWhatTheFileLacks_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("told");
        // Two notices are joined into one error string: missing subtitles for two languages, and a
        // left-out cover.
        const QString both = DownloadNotice::joined(
            {{DownloadNotice::Kind::subtitlesNotOffered, {QStringLiteral("fr"), QStringLiteral("ja")}},
             {DownloadNotice::Kind::coverLeftOut, {}}});
        QTest::newRow("English") << QStringLiteral("en") << both
                                 << QStringList{QStringLiteral("Subtitles not offered: fr, ja"),
                                                QStringLiteral("Saved without its cover")};
        QTest::newRow("German") << QStringLiteral("de") << both
                                << QStringList{QStringLiteral("Keine Untertitel angeboten für: fr, ja"),
                                               QStringLiteral("Ohne Titelbild gespeichert")};
        // A subtitles notice with no language list has its own wording.
        QTest::newRow("none at all, Japanese")
            << QStringLiteral("ja")
            << DownloadNotice::joined({{DownloadNotice::Kind::subtitlesNotOffered, {}}})
            << QStringList{QStringLiteral("字幕は提供されていません")};
        // An ordinary error text on a finished record must yield no notice.
        QTest::newRow("an earlier try's failure is no notice")
            << QStringLiteral("en") << QStringLiteral("ERROR: Unable to download webpage") << QStringList();
    }
    void finishedRowTellsWhatTheFileLacks()
    {
        QFETCH(QString, language);
        QFETCH(QString, error);
        QFETCH(QStringList, told);
        // The language switch stays in force for this row only; the guard restores English when
        // the function returns, including when a check fails and returns early.
        installLocalizations(lookupAppLocalizations(LocaleCode::fromString(language)));
        const auto english = qScopeGuard([] {
            installLocalizations(lookupAppLocalizations(LocaleCode::fromString(QStringLiteral("en"))));
        });
        const qint64 id = add(valueOf(DownloadStatus::successful), 100, QStringLiteral("A finished clip"), error);
        giveFile(id);
        show();
        const QModelIndex index = m_model->index(0);
        const FileRowData data = FileRowData::from(index);
        // Notices are shown in one line, joined by two spaces, a middle dot and two spaces.
        QCOMPARE(YdlFileItem::noticeText(data), told.join(QStringLiteral("  ·  ")));
        const QString name = index.data(Qt::AccessibleTextRole).toString();
        for (const QString &text : told)
            QVERIFY2(name.contains(text), qPrintable(name));
        // The raw error of an earlier try never reaches the accessible text.
        QVERIFY2(!name.contains(QStringLiteral("ERROR")), qPrintable(name));
        // No failure line, no failure buttons.
        const FolderListStyle style =
            FolderListStyle::from(m_view->palette(), m_view->font(), FolderListStyle::Form::full, 1.0);
        const auto layout = YdlFileItem::layout(m_view->visualRect(index), style, data);
        // A finished row with notices lays out no failure lines and no Details button.
        QVERIFY(layout.failureLines.isEmpty());
        QVERIFY(layout.details.isEmpty());
        // A narrow row cuts the line; its tooltip holds the whole notice.
        if (told.isEmpty())
            return;
        // The tooltip is asked for just inside the top-left of the info text.
        const QPoint at = layout.info.topLeft() + QPoint(2, 2);
        QHelpEvent tip(QEvent::ToolTip, at, m_view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(m_view->viewport(), &tip);
        // The tooltip may appear after the event is handled, so QTRY_COMPARE polls until it
        // matches or times out.
        QTRY_COMPARE(QToolTip::text(), told.join(QStringLiteral("  ·  ")));
    }

    void failureSentenceWrapsInsteadOfBeingCut_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("lines");
        // One of the longest sentences, with one of the widest actions.
        QTest::newRow("format, German") << QStringLiteral("de")
                                        << QStringLiteral("ERROR: [youtube] abcdefghijk: Requested format is not "
                                                          "available. Use --list-formats for a list of available formats")
                                        << 2;
        // A short message is expected to fit on one line at the narrowed width.
        QTest::newRow("disk full, English") << QStringLiteral("en")
                                            << QStringLiteral("ERROR: unable to write data: [Errno 28] No space left "
                                                              "on device")
                                            << 1;
    }
    void failureSentenceWrapsInsteadOfBeingCut()
    {
        QFETCH(QString, language);
        QFETCH(QString, error);
        QFETCH(int, lines);
        installLocalizations(lookupAppLocalizations(LocaleCode::fromString(language)));
        const auto english = qScopeGuard([] {
            installLocalizations(lookupAppLocalizations(LocaleCode::fromString(QStringLiteral("en"))));
        });
        add(valueOf(DownloadStatus::failed), 0, QStringLiteral("A clip whose download failed"), error);
        show();
        // 1000 − 272 = 728 px wide.
        m_view->resize(1000 - 272, 600);
        QCoreApplication::processEvents();
        const FolderListStyle style =
            FolderListStyle::from(m_view->palette(), m_view->font(), FolderListStyle::Form::full, 1.0);
        const QModelIndex index = m_model->index(0);
        const FileRowData data = FileRowData::from(index);
        const QRect rowRect = m_view->visualRect(index);
        const auto layout = YdlFileItem::layout(rowRect, style, data);
        const QString sentence = YdlFileItem::failureText(data);
        // Joining the wrapped lines with single spaces must give back the whole sentence, so
        // wrapping drops no words.
        QCOMPARE(layout.failureLines.join(QLatin1Char(' ')), sentence);
        QCOMPARE(int(layout.failureLines.size()), lines);
        // The info box is exactly as tall as its lines in the small font. For example, two lines
        // at a 15 px line height give 30 px.
        QCOMPARE(layout.info.height(), lines * QFontMetrics(style.smallFont).height());
        // The row height does not grow for a two-line sentence.
        QCOMPARE(rowRect.height(), style.fileRowHeight());
        QVERIFY(rowRect.contains(layout.info));
        for (const QRect &button : {layout.failureAction, layout.details}) {
            QVERIFY(rowRect.contains(button));
            // The action and Details buttons sit entirely below the text.
            QVERIFY(button.top() > layout.info.bottom());
        }
        // The tooltip of the text still holds the tools' whole message.
        const QPoint at = layout.info.topLeft() + QPoint(2, 2);
        QHelpEvent tip(QEvent::ToolTip, at, m_view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(m_view->viewport(), &tip);
        // The tooltip shows the raw error, not the translated sentence.
        QTRY_COMPARE(QToolTip::text(), error);
    }
};

LUMORA_WIDGET_TEST_MAIN(FolderListViewTest)
#include "FolderListViewTest.moc"
