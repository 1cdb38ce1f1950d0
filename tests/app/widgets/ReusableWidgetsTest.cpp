// SPDX-License-Identifier: GPL-3.0-or-later
#include "WidgetTestMain.h"
#include "base/AppLocalizations.h"
#include "base/Localization.h"
#include "widgets/ContentDialogErrorPath.h"
#include "widgets/CustomDropDownButton.h"
#include "widgets/CustomTextButton.h"
#include "widgets/DeleteDialog.h"
#include "widgets/Flyout.h"
#include "widgets/InfoBar.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// The reusable controls and dialogs on their own, driven with mouse and keys.
class ReusableWidgetsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;

    // Returns nullptr when the window never gets exposed, so each test can QVERIFY the result and
    // stop.
    QWidget *showWindow()
    {
        // Assigning a new window deletes any earlier one together with the widgets parented to it.
        m_window = std::make_unique<QWidget>();
        m_window->resize(800, 500);
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            return nullptr;
        return m_window.get();
    }

private Q_SLOTS:
    void initTestCase() { installLocalizations(lookupAppLocalizations({QStringLiteral("en"), {}})); }
    void cleanup()
    {
        // Closes a popup left open, so it cannot take input meant for the next test.
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        m_window.reset();
    }

    void customTextButton()
    {
        QWidget *window = showWindow();
        QVERIFY(window);
        // Parented to the window, so it is deleted along with it in cleanup.
        auto *button = new CustomTextButton(QStringLiteral("create"), window);
        QFont font = button->font();
        font.setPixelSize(20);
        button->setTextStyle(font, QColor(Qt::white));
        button->setBackgroundColor(QColor(0x85, 0x22, 0xFB));
        button->setPadding({20, 10, 20, 10});
        button->show();
        // A new button starts with a corner radius of 5.
        QCOMPARE(button->borderRadius(), 5.0);
        button->setBorderRadius(12);
        QCOMPARE(button->borderRadius(), 12.0);
        const QSize text = QFontMetrics(font).size(Qt::TextSingleLine, QStringLiteral("create"));
        // The size hint is the text size plus the padding: 20 + 20 = 40 across and 10 + 10 = 20
        // down, so 60x24 text gives 100x44.
        QCOMPARE(button->sizeHint(), QSize(text.width() + 40, text.height() + 20));

        QSignalSpy pressed(button, &CustomTextButton::clicked);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(pressed.size(), 1);
        button->setFocus();
        // Space counts at once, while Return is polled below, so the click from Return may arrive
        // later.
        QTest::keyClick(button, Qt::Key_Space);
        QCOMPARE(pressed.size(), 2);
        QTest::keyClick(button, Qt::Key_Return);
        QTRY_COMPARE(pressed.size(), 3);
        // Accepts either an accessible name or, if that is empty, the visible text.
        QCOMPARE(button->accessibleName().isEmpty() ? button->text() : button->accessibleName(), QStringLiteral("create"));
        button->setEnabled(false);
        QTest::mouseClick(button, Qt::LeftButton);
        // A disabled button ignores clicks, so the count stays at 3.
        QCOMPARE(pressed.size(), 3);
    }

    void dropDownOpensBelowAndRunsTheEntry()
    {
        QWidget *window = showWindow();
        QVERIFY(window);
        QStringList tapped;
        // Three entries, each recording its own code, with one right-to-left label among them.
        auto *button = new CustomDropDownButton(
            QStringLiteral("English"),
            {{QStringLiteral("English"), [&] { tapped << QStringLiteral("en"); }},
             {QStringLiteral("Deutsch"), [&] { tapped << QStringLiteral("de"); }},
             {QStringLiteral("العربية"), [&] { tapped << QStringLiteral("ar"); }}},
            window);
        button->move(300, 100);
        button->setLabelColor(QColor(Qt::black));
        button->setMenuColor(QColor(Qt::white));
        button->show();
        QCOMPARE(button->title(), QStringLiteral("English"));
        // No border colour is set by default.
        QVERIFY(!button->borderColor());

        QTest::mouseClick(button, Qt::LeftButton);
        // The menu exists only while it is open; after closing, menu() returns null again.
        QMenu *menu = button->menu();
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->actions().size(), 3);
        QCOMPARE(menu->actions().at(1)->text(), QStringLiteral("Deutsch"));
        // Below the button, 6 pixels under its edge, centred on it.
        const QRect buttonRect(button->mapToGlobal(QPoint(0, 0)), button->size());
        // QRect::bottom is the last row of pixels, hence the + 1 before the gap.
        QCOMPARE(menu->geometry().top(), buttonRect.bottom() + 1 + CustomDropDownButton::menuGap);
        QVERIFY(qAbs(menu->geometry().center().x() - buttonRect.center().x()) <= 1);

        QSignalSpy closed(button, &CustomDropDownButton::menuClosed);
        // Clicks the centre of the second entry, "Deutsch".
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().at(1)).center());
        QCOMPARE(tapped, QStringList{QStringLiteral("de")});
        QTRY_VERIFY(!button->menu());
        // Choosing an entry closes the menu and emits menuClosed exactly once.
        QCOMPARE(closed.size(), 1);

        // From the keyboard: Space opens it, arrows and Enter choose.
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
        QTRY_VERIFY(button->menu() && button->menu()->isVisible());
        // Three Down presses end on the third entry, which Return then runs.
        QTest::keyClick(button->menu(), Qt::Key_Down);
        QTest::keyClick(button->menu(), Qt::Key_Down);
        QTest::keyClick(button->menu(), Qt::Key_Down);
        QTest::keyClick(button->menu(), Qt::Key_Return);
        QCOMPARE(tapped, (QStringList{QStringLiteral("de"), QStringLiteral("ar")}));
        QTRY_VERIFY(!button->menu());
    }

    void dropDownOutlines()
    {
        // An unparented, hidden button; showMenu still builds the menu, so its style sheet can be
        // read.
        CustomDropDownButton button(QStringLiteral("Title"));
        button.setBorderColor(QColor(Qt::red));
        button.showMenu();
        QVERIFY(button.menu());
        // Red is written as an rgba border in the menu's style sheet.
        QVERIFY(button.menu()->styleSheet().contains(QStringLiteral("border: 1px solid rgba(255, 0, 0, 255)")));
        button.menu()->close();
        button.setBorderColor(std::nullopt);
        // After the colour is cleared, reopening rebuilds the menu with no border.
        button.showMenu();
        QVERIFY(button.menu()->styleSheet().contains(QStringLiteral("border: none")));
        button.menu()->close();
    }

    void infoBarShowsClosesAndReplaces()
    {
        QWidget *window = showWindow();
        QVERIFY(window);
        auto *child = new QWidget(window);
        // Shown for a child widget, but the bar is attached to the child's top-level window.
        InfoBar *bar = InfoBar::display(child, l10n().copiedToClipboard());
        QCOMPARE(bar->parentWidget(), window);
        QCOMPARE(bar->title(), QStringLiteral("Copied to clipboard"));
        // Without a severity argument, the bar uses success.
        QCOMPARE(bar->severity(), InfoBar::Severity::success);
        QCOMPARE(InfoBar::current(child), bar);
        QCOMPARE(bar->accessibleName(), QStringLiteral("Copied to clipboard"));
        QCOMPARE(bar->closeButton()->toolTip(), QStringLiteral("Close"));
        QCOMPARE(bar->closeButton()->accessibleName(), QStringLiteral("Close"));
        // At the bottom, centred, inside the window.
        QVERIFY(window->rect().contains(bar->geometry()));
        // Sits bottomMargin above the window's bottom edge; the + 1 turns QRect::bottom into the
        // edge itself.
        QCOMPARE(bar->geometry().bottom() + 1, window->height() - InfoBar::bottomMargin);
        QVERIFY(qAbs(bar->geometry().center().x() - window->rect().center().x()) <= 1);
        window->resize(600, 400);
        // Follows a resize: with a height of 400, its bottom edge is at 400 - bottomMargin.
        QCOMPARE(bar->geometry().bottom() + 1, 400 - InfoBar::bottomMargin);

        QPointer<InfoBar> first = bar;
        // A second bar replaces the first, which gets deleted; its accessible name joins the title
        // and the message as "Add to Folder: Trips".
        InfoBar *second = InfoBar::display(window, l10n().addToFolder(), InfoBar::Severity::info, QStringLiteral("Trips"));
        QTRY_VERIFY(!first);
        QCOMPARE(InfoBar::current(window), second);
        QCOMPARE(second->accessibleName(), QStringLiteral("Add to Folder: Trips"));

        QPointer<InfoBar> closing = second;
        QTest::mouseClick(second->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!closing);
        // After the close button is used, the window has no current bar.
        QVERIFY(!InfoBar::current(window));
    }

    void infoBarClosesByItself()
    {
        QWidget *window = showWindow();
        QVERIFY(window);
        QPointer<InfoBar> bar = InfoBar::display(window, l10n().downloadSuccessful());
        // Bars close by themselves on a timer that runs for defaultDurationMs.
        QVERIFY(bar->dismissTimer().isActive());
        QCOMPARE(bar->dismissTimer().interval(), InfoBar::defaultDurationMs);
        // The time runs out (without waiting three seconds).
        bar->dismissTimer().setInterval(0);
        bar->dismissTimer().start();
        QTRY_VERIFY(!bar);
        // A duration of 0 shows a bar with no timer running, so it stays until it is closed.
        QPointer<InfoBar> kept = InfoBar::display(window, l10n().error(), InfoBar::Severity::error, {}, 0);
        QVERIFY(!kept->dismissTimer().isActive());
    }

    void deleteDialogYesRunsTheCallbackOnce()
    {
        QWidget *window = showWindow();
        QVERIFY(window);
        int confirmed = 0;
        QPointer<DeleteDialog> dialog =
            new DeleteDialog(QStringLiteral("Delete this file?"), [&] { ++confirmed; }, window);
        // Delete-on-close lets the QPointer show when the dialog is gone.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        QVERIFY(dialog->isModal());
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->title(), QStringLiteral("Confirm delete"));
        QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("DeleteDialogMessage")));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("DeleteDialogMessage"))->text(),
                 QStringLiteral("Delete this file?"));
        QCOMPARE(dialog->yesButton()->text(), QStringLiteral("Yes"));
        QCOMPARE(dialog->noButton()->text(), QStringLiteral("No"));
        // Yes is left of No.
        QVERIFY(dialog->yesButton()->x() < dialog->noButton()->x());
        QTest::mouseClick(dialog->yesButton(), Qt::LeftButton);
        // The second click comes after the dialog has answered, so the callback count stays at 1.
        QTest::mouseClick(dialog->yesButton(), Qt::LeftButton);
        QCOMPARE(confirmed, 1);
        QTRY_VERIFY(!dialog);
    }

    void deleteDialogNoAndEscapeRunNothing_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("No") << false;
        QTest::newRow("Escape") << true;
    }
    void deleteDialogNoAndEscapeRunNothing()
    {
        QFETCH(bool, escape);
        QWidget *window = showWindow();
        QVERIFY(window);
        int confirmed = 0;
        QPointer<DeleteDialog> dialog = new DeleteDialog(QStringLiteral("Sure?"), [&] { ++confirmed; }, window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // Spies on finished to check the dialog's result code.
        QSignalSpy finished(dialog.data(), &QDialog::finished);
        dialog->open();
        QTRY_VERIFY(dialog->isVisible());
        if (escape)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog->noButton(), Qt::LeftButton);
        QCOMPARE(finished.size(), 1);
        // Both "No" and Escape end with Rejected and never run the callback.
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Rejected));
        QCOMPARE(confirmed, 0);
        QTRY_VERIFY(!dialog);
    }

    void errorDialog_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("OK") << QStringLiteral("ok");
        QTest::newRow("close icon") << QStringLiteral("close");
        QTest::newRow("Escape") << QStringLiteral("escape");
    }
    void errorDialog()
    {
        QFETCH(QString, how);
        QWidget *window = showWindow();
        QVERIFY(window);
        // Parented to the window and deleted on close; each data row closes it a different way.
        QPointer<ContentDialogErrorPath> dialog = new ContentDialogErrorPath(window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        QTRY_VERIFY(dialog->isVisible());
        QVERIFY(dialog->isModal());
        // The dialog is kept within its maximum width and height.
        QVERIFY(dialog->width() <= ContentDialogErrorPath::maximumWidth);
        QVERIFY(dialog->height() <= ContentDialogErrorPath::maximumHeight);
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("ErrorDialogHeading"))->text(),
                 QStringLiteral("Lumora Downloader - ERROR"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("ErrorDialogMessage"))->text(),
                 QStringLiteral("An error has occurred"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("ErrorDialogDetail"))->text(),
                 QStringLiteral("Can't resolve media source"));
        QCOMPARE(dialog->okButton()->text(), QStringLiteral("OK"));
        QCOMPARE(dialog->closeButton()->accessibleName(), QStringLiteral("Close"));
        if (how == QLatin1String("ok"))
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        else if (how == QLatin1String("close"))
            QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        else
            QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!dialog);
    }

    void flyoutPlacementAndClosing()
    {
        QWidget *window = showWindow();
        QVERIFY(window);
        // The anchor sits at 350,100 with a size of 100x30 inside the 800-wide window.
        auto *anchor = new QPushButton(QStringLiteral("Anchor"), window);
        anchor->setGeometry(350, 100, 100, 30);
        anchor->show();
        auto *content = new QWidget;
        content->setFixedSize(200, 120);
        auto *inner = new QPushButton(QStringLiteral("Inside"), content);
        Q_UNUSED(inner);
        // Placed below the anchor and centred on it.
        QPointer<Flyout> flyout = new Flyout(content, anchor, Flyout::Placement::bottomCenter);
        QSignalSpy closed(flyout.data(), &Flyout::closed);
        flyout->open();
        QTRY_VERIFY(flyout->isVisible());
        const QRect target(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
        // The top is gap pixels under the anchor's last row, the same + 1 rule as for the
        // drop-down menu.
        QCOMPARE(flyout->geometry().top(), target.bottom() + 1 + Flyout::gap);
        QVERIFY(qAbs(flyout->geometry().center().x() - target.center().x()) <= 1);
        // The flyout is the active popup, which is how it receives Escape and clicks outside it.
        QCOMPARE(QApplication::activePopupWidget(), flyout.data());
        // Escape closes it (a keyboard user must be able to leave it).
        QTest::keyClick(flyout, Qt::Key_Escape);
        QTRY_VERIFY(!flyout);
        QCOMPARE(closed.size(), 1);

        // Near the window's right edge it stays inside the window.
        anchor->setGeometry(760, 100, 30, 30);
        auto *wide = new QWidget;
        wide->setFixedSize(300, 100);
        QPointer<Flyout> second = new Flyout(wide, anchor, Flyout::Placement::bottomLeft);
        second->open();
        QTRY_VERIFY(second->isVisible());
        const QRect bounds(window->mapToGlobal(QPoint(0, 0)), window->size());
        QCOMPARE(second->geometry().right(), bounds.right());
        // A click outside closes it (sent through the window system, where popups see it).
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, QPoint(20, 400));
        QTRY_VERIFY(!second);
    }
};

LUMORA_WIDGET_TEST_MAIN(ReusableWidgetsTest)
#include "ReusableWidgetsTest.moc"
