// SPDX-License-Identifier: GPL-3.0-or-later
#include "DownloadStates.h"
#include "FakeTools.h"
#include "StoreFaults.h"
#include "WidgetTestMain.h"
#include "base/AppLocalizations.h"
#include "base/DownloadProvider.h"
#include "base/Localization.h"
#include "data/LibraryStore.h"
#include "explorer/ButtonConvertVideo.h"
#include "explorer/ButtonFormatDownload.h"
#include "explorer/DownloadBar.h"
#include "explorer/DropDownChooseFormat.h"
#include "explorer/LinkInputField.h"
#include "explorer/MoreSettingButton.h"
#include "explorer/MoreSettingFlyout.h"
#include "explorer/PasteButton.h"
#include "explorer/TimeInputField.h"
#include "model/DownloadStatus.h"
#include "registry/ServiceRegistry.h"
#include "services/DownloadFlow.h"
#include "services/DownloadManager.h"
#include "services/LastUsedOptions.h"
#include "shell/FailureClassifier.h"
#include "startup/AppPaths.h"
#include "widgets/ContentDialogErrorPath.h"
#include "widgets/CustomTextButton.h"
#include "widgets/Flyout.h"
#include "widgets/InfoBar.h"
#include "window/AppServices.h"
#include "window/ScreenParts.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {
// The link most tests type or paste. The tests expect it to pass the web-link filter unchanged and
// to be stored as the record's url without any change.
const QString videoLink = QStringLiteral("https://www.youtube.com/watch?v=abc");
} // namespace

// The download bar on a page of its own, with a private library and stand-in tools: the link
// field's filters, paste, the format and more-settings flyouts, the download button and the
// road from a link to a queued download.
class DownloadBarTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceRegistry> m_registry;
    // Owns the page and, through Qt parenting, the bar and its children. Resetting it destroys
    // them all, which cleanup and the tests that rebuild the page depend on.
    std::unique_ptr<QWidget> m_page;
    // A pointer into m_page's children that does not own the bar. It is valid only from makePage
    // until the next reset of m_page, and cleanup nulls it after that reset.
    DownloadBar *m_bar = nullptr;
    std::unique_ptr<FakeTools> m_tools;

    // Dereferences without a check, so it is usable only between init and cleanup, while
    // m_registry holds started services.
    LibraryStore &store() { return *m_registry->get<LibraryStore>(); }
    QLineEdit *edit() { return m_bar->linkInputField()->lineEdit(); }
    // Loads the last-used options back from the library on each call. A comparison against it
    // therefore shows what was persisted, not only what the flow holds in memory.
    SettingDownloadMapper stored() { return LastUsedOptions::load(store()); }

    // Builds a page with the bar at the top and a stretch below it. It is called from init, and
    // again by tests that reset m_page to see what a newly built bar reads or shows.
    void makePage()
    {
        m_page = std::make_unique<QWidget>();
        // A fixed page size keeps the widths measured in the tests and the click point used in the
        // click-outside test independent of the default window size.
        m_page->resize(1000, 600);
        auto *column = new QVBoxLayout(m_page.get());
        column->setContentsMargins(0, 0, 0, 0);
        // The bar is built from the registry's services through ScreenParts and is parented to the
        // page, which then owns it.
        m_bar = new DownloadBar(ScreenParts::downloadBar(*m_registry), m_page.get());
        // Gives the title label some text; the elision test later replaces it with a long name and
        // then an empty one.
        m_bar->setFolderName(QStringLiteral("Download"));
        column->addWidget(m_bar);
        column->addStretch(1);
        m_page->show();
        // A failure here returns only from makePage and is recorded against the running test.
        // Clicks sent through the window system and popups need the window exposed first.
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    }

    // Clicks the format button and returns the chooser only when the bar then has a visible format
    // flyout. A null return lets callers QVERIFY that the click opened it.
    DropDownChooseFormat *openFormatFlyout()
    {
        QTest::mouseClick(m_bar->linkInputField()->formatButton(), Qt::LeftButton);
        // A closed flyout is deleted, as the QPointer checks in the tests show by turning null. So
        // the flyout is fetched again after each opening click rather than kept.
        Flyout *flyout = m_bar->formatFlyout();
        if (!flyout || !flyout->isVisible())
            return nullptr;
        return qobject_cast<DropDownChooseFormat *>(flyout->content());
    }

    // Same pattern as openFormatFlyout, for the more-settings button. It returns null when the
    // click left no visible flyout.
    MoreSettingFlyout *openMoreSettings()
    {
        QTest::mouseClick(m_bar->moreSettingButton(), Qt::LeftButton);
        Flyout *flyout = m_bar->moreSettingFlyout();
        if (!flyout || !flyout->isVisible())
            return nullptr;
        return qobject_cast<MoreSettingFlyout *>(flyout->content());
    }

    // A real mouse click, so the press goes through the button's busy check. A second call within
    // the busy second is dropped.
    void pressConvert() { QTest::mouseClick(m_bar->convertButton(), Qt::LeftButton); }

    // Polls for up to five seconds until the busy flag clears.
    void waitUntilIdle()
    {
        // A press makes the button busy for a second; the next test press must count.
        QTRY_VERIFY_WITH_TIMEOUT(!m_bar->convertButton()->isBusy(), 5000);
    }

private Q_SLOTS:
    // Runs once for the whole run. Installing the English strings makes the literal texts compared
    // below, such as "Paste", "Download" and "MP4", match.
    void initTestCase() { installLocalizations(lookupAppLocalizations({QStringLiteral("en"), {}})); }

    // Runs before each test. New app paths, a new registry with started services and a new page
    // mean that no record, stored option or widget state carries over between tests.
    void init()
    {
        useFreshAppPaths();
        m_registry = std::make_unique<ServiceRegistry>();
        // Must come before makePage and store(), since both take their services from this
        // registry.
        AppServices::start(*m_registry);
        m_tools = std::make_unique<FakeTools>(AppPaths::resourceDirectory() + QStringLiteral("/executable"));
        m_tools->useMeta("{\"title\": \"Clip\", \"duration\": 10}");
        // Cleared so that a press with an empty field does not pick up a link left on the
        // clipboard by an earlier test.
        QGuiApplication::clipboard()->clear();
        makePage();
    }

    void cleanup()
    {
        // A flyout or combo popup still open at the end of a test is closed before the page is
        // destroyed.
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        // Let queued downloads reach their end before the library goes.
        QTRY_VERIFY_WITH_TIMEOUT(noDownloadRunning(store()), 30000);
        // The page, and the bar it owns, is destroyed before the registry whose services the bar
        // was built from.
        m_page.reset();
        m_bar = nullptr;
        m_registry.reset();
    }

    // Each typed character goes through the field's filter. The leading space, the inner space and
    // the trailing tab are all dropped, and the cursor stays at the end. The cleaned text also
    // reaches both the flow's config and the shared DownloadProvider.
    void typedAndPastedLinksLoseTheirWhiteSpace()
    {
        edit()->setFocus();
        QTest::keyClicks(edit(), QStringLiteral(" https://www.youtube.com/watch?v=a b\t"));
        QCOMPARE(edit()->text(), QStringLiteral("https://www.youtube.com/watch?v=ab"));
        QCOMPARE(edit()->cursorPosition(), edit()->text().size());
        QCOMPARE(m_bar->flow().config().ytUrl, edit()->text());
        QCOMPARE(m_registry->get<DownloadProvider>()->linkText(), edit()->text());

        edit()->clear();
        // A tab inside the host and a CR LF at the end are both removed from pasted text. The
        // result is the same single clean link with the cursor after it.
        QGuiApplication::clipboard()->setText(QStringLiteral(" https://www.you\ttube.com/watch?v=xyz\r\n"));
        QTest::keyClick(edit(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit()->text(), QStringLiteral("https://www.youtube.com/watch?v=xyz"));
        QCOMPARE(edit()->cursorPosition(), edit()->text().size());

        // A link put into the shared text (the copied-link notification) is cleaned the same way.
        m_registry->get<DownloadProvider>()->setLinkText(QStringLiteral("https://a.example/v 1\n"));
        QCOMPARE(edit()->text(), QStringLiteral("https://a.example/v1"));
        QCOMPARE(m_registry->get<DownloadProvider>()->linkText(), QStringLiteral("https://a.example/v1"));

        // Enter does not start anything.
        QTest::keyClick(edit(), Qt::Key_Return);
        QVERIFY(store().getAllFiles().isEmpty());
        QCOMPARE(edit()->text(), QStringLiteral("https://a.example/v1"));
    }

    // Each row pairs clipboard content with the field text after a Paste click. An http or https
    // link, in any letter case, replaces the old text after trimming. Anything else, including an
    // empty clipboard, clears the field rather than keeping the old link.
    void pasteControl_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("expected");
        QTest::newRow("web link replaces the text") << videoLink << videoLink;
        QTest::newRow("capital scheme") << QStringLiteral("HTTPS://example.org/v") << QStringLiteral("HTTPS://example.org/v");
        QTest::newRow("line break after the link") << QStringLiteral("  ") + videoLink + QStringLiteral("\n") << videoLink;
        QTest::newRow("ftp empties the field") << QStringLiteral("ftp://example.org/v.mp4") << QString();
        QTest::newRow("plain text empties the field") << QStringLiteral("hello world") << QString();
        QTest::newRow("no scheme") << QStringLiteral("www.youtube.com/watch?v=abc") << QString();
        QTest::newRow("empty clipboard") << QString() << QString();
    }
    void pasteControl()
    {
        QFETCH(QString, clipboard);
        QFETCH(QString, expected);
        // An old link is put in first, so each row shows whether the paste replaced it or cleared
        // it.
        edit()->setText(QStringLiteral("https://old.example/x"));
        QGuiApplication::clipboard()->setText(clipboard);
        PasteButton *paste = m_bar->linkInputField()->pasteButton();
        QCOMPARE(paste->text(), QStringLiteral("Paste"));
        QTest::mouseClick(paste, Qt::LeftButton);
        QCOMPARE(edit()->text(), expected);
        // Paste only fills the field and never creates a record.
        QVERIFY(store().getAllFiles().isEmpty());
    }

    // Checks the format button's label and fixed width, that exactly one entry is checked across
    // the video and audio lists, and that a choice closes the flyout and is persisted in the
    // stored options.
    void formatFlyoutMarksTheChoice()
    {
        ButtonFormatDownload *format = m_bar->linkInputField()->formatButton();
        QCOMPARE(format->text(), QStringLiteral("MP4"));
        // The button keeps its width whatever the format (the field beside it does not jump),
        // and the longest name fits.
        const int width = format->width();
        m_bar->flow().setVideoFormat(VideoFormat::webm);
        QCOMPARE(format->text(), QStringLiteral("WEBM"));
        QCOMPARE(format->width(), width);
        QVERIFY(format->fontMetrics().horizontalAdvance(format->text()) < width);
        m_bar->flow().setVideoFormat(VideoFormat::mp4);

        DropDownChooseFormat *chooser = openFormatFlyout();
        QVERIFY(chooser);
        QVERIFY(chooser->width() >= DropDownChooseFormat::minimumFlyoutWidth);
        QVERIFY(m_bar->formatFlyout()->height() <= 400);
        QVERIFY(chooser->videoEntry(VideoFormat::mp4)->isChecked());
        // Of the five video entries and three audio entries, only mp4 is checked.
        for (VideoFormat other : {VideoFormat::webm, VideoFormat::mkv, VideoFormat::avi, VideoFormat::flv})
            QVERIFY(!chooser->videoEntry(other)->isChecked());
        QCOMPARE(chooser->videoEntry(VideoFormat::flv)->text(), QStringLiteral("FLV"));
        QCOMPARE(chooser->audioEntry(AudioFormat::wav)->text(), QStringLiteral("WAV"));
        for (AudioFormat audio : {AudioFormat::mp3, AudioFormat::m4a, AudioFormat::wav})
            QVERIFY(!chooser->audioEntry(audio)->isChecked());

        QPointer<Flyout> flyout = m_bar->formatFlyout();
        // Choosing an audio entry switches the download kind as well as the format. The stored
        // options then hold m4a, no video format, audio on and video off.
        QTest::mouseClick(chooser->audioEntry(AudioFormat::m4a), Qt::LeftButton);
        // QTRY waits for the flyout to be deleted, which the QPointer reports by becoming null.
        QTRY_VERIFY(!flyout);
        QCOMPARE(format->text(), QStringLiteral("M4A"));
        // The accessible name combines "Format: " with the current label.
        QCOMPARE(format->accessibleName(), QStringLiteral("Format: M4A"));
        const SettingDownloadMapper saved = stored();
        QCOMPARE(saved.aFormat, std::optional<AudioFormat>(AudioFormat::m4a));
        QVERIFY(!saved.vFormat);
        QVERIFY(saved.dlAudio);
        QVERIFY(!saved.dlVideo);

        // Reopening the flyout marks the stored audio choice and leaves every video entry
        // unchecked.
        chooser = openFormatFlyout();
        QVERIFY(chooser);
        QVERIFY(chooser->audioEntry(AudioFormat::m4a)->isChecked());
        for (const auto &member : OptionEnum<VideoFormat>::members)
            QVERIFY(!chooser->videoEntry(member.member)->isChecked());
        // Choosing the marked entry again keeps it marked.
        QTest::mouseClick(chooser->audioEntry(AudioFormat::m4a), Qt::LeftButton);
        QCOMPARE(format->text(), QStringLiteral("M4A"));

        chooser = openFormatFlyout();
        QVERIFY(chooser);
        // Going back to a video entry clears the stored audio format and turns video on again.
        QTest::mouseClick(chooser->videoEntry(VideoFormat::webm), Qt::LeftButton);
        QCOMPARE(format->text(), QStringLiteral("WEBM"));
        QCOMPARE(stored().vFormat, std::optional<VideoFormat>(VideoFormat::webm));
        QVERIFY(!stored().aFormat);
        QVERIFY(stored().dlVideo);
    }

    // Both closing paths, Escape and a click outside, end with the flyout deleted and the label
    // still MP4.
    void formatFlyoutClosesOnEscapeAndClickOutside()
    {
        QVERIFY(openFormatFlyout());
        QPointer<Flyout> flyout = m_bar->formatFlyout();
        QTest::keyClick(flyout, Qt::Key_Escape);
        QTRY_VERIFY(!flyout);
        QVERIFY(openFormatFlyout());
        flyout = m_bar->formatFlyout();
        // Sent through the window system, where popups see it.
        QTest::mouseClick(m_page->windowHandle(), Qt::LeftButton, {}, QPoint(500, 500));
        QTRY_VERIFY(!flyout);
        QCOMPARE(m_bar->linkInputField()->formatButton()->text(), QStringLiteral("MP4"));
    }

    // When the saved options hold neither format, the button reads "FORMAT" and no entry in either
    // list is checked.
    void noFormatReadsFormatAndMarksNothing()
    {
        // Setting both formats in one set() call leaves neither, as the check right after
        // confirms. That is how this test builds the no-format state.
        SettingDownloadMapper neither = SettingDownloadMapper{}.set(
            {.aFormat = AudioFormat::mp3, .vFormat = VideoFormat::mp4});
        QVERIFY(!neither.vFormat && !neither.aFormat);
        LastUsedOptions::save(store(), neither);
        // The page is rebuilt so that the new bar is created after the options were saved.
        m_page.reset();
        makePage();
        QCOMPARE(m_bar->linkInputField()->formatButton()->text(), QStringLiteral("FORMAT"));
        DropDownChooseFormat *chooser = openFormatFlyout();
        QVERIFY(chooser);
        for (const auto &member : OptionEnum<VideoFormat>::members)
            QVERIFY(!chooser->videoEntry(member.member)->isChecked());
        for (const auto &member : OptionEnum<AudioFormat>::members)
            QVERIFY(!chooser->audioEntry(member.member)->isChecked());
    }

    // Each row gives the kind, the full list in order, the default selection and the value stored
    // after moving one entry down. For video that moves 720 to 1080; for audio it moves 128k to
    // 192k.
    void qualityListFollowsTheKind_data()
    {
        QTest::addColumn<bool>("audio");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("next");
        QTest::newRow("video")
            << false
            << QStringList{QStringLiteral("Video Quality: 144"),  QStringLiteral("Video Quality: 240"),
                           QStringLiteral("Video Quality: 360"),  QStringLiteral("Video Quality: 480"),
                           QStringLiteral("Video Quality: 720"),  QStringLiteral("Video Quality: 1080"),
                           QStringLiteral("Video Quality: 1440"), QStringLiteral("Video Quality: 2160")}
            << QStringLiteral("Video Quality: 720") << QStringLiteral("1080");
        QTest::newRow("audio") << true
                               << QStringList{QStringLiteral("Audio Quality: 64k"),  QStringLiteral("Audio Quality: 96k"),
                                              QStringLiteral("Audio Quality: 128k"), QStringLiteral("Audio Quality: 192k"),
                                              QStringLiteral("Audio Quality: 256k"), QStringLiteral("Audio Quality: 320k")}
                               << QStringLiteral("Audio Quality: 128k") << QStringLiteral("192k");
    }
    void qualityListFollowsTheKind()
    {
        QFETCH(bool, audio);
        QFETCH(QStringList, entries);
        QFETCH(QString, selected);
        QFETCH(QString, next);
        // Picking an audio format switches the list to bitrates. The video row keeps the default
        // mp4.
        if (audio)
            m_bar->flow().setAudioFormat(AudioFormat::mp3);
        MoreSettingFlyout *settings = openMoreSettings();
        QVERIFY(settings);
        QComboBox *list = settings->qualityList();
        QStringList shown;
        for (int i = 0; i < list->count(); ++i) {
            shown << list->itemText(i);
            // Every entry's text must fit inside the closed list's width; a failure names the
            // entry.
            QVERIFY2(list->fontMetrics().horizontalAdvance(list->itemText(i)) < list->width(),
                     qPrintable(list->itemText(i)));
        }
        QCOMPARE(shown, entries);
        QCOMPARE(list->currentText(), selected);

        // Chosen from the open list: the next entry, then Enter.
        QPointer<Flyout> flyout = m_bar->moreSettingFlyout();
        list->setFocus();
        // The first Down on the closed list only opens the popup and does not move the selection,
        // as the next comparison checks. Only the Down sent to the popup view moves it.
        QTest::keyClick(list, Qt::Key_Down);
        QTRY_VERIFY(list->view()->isVisible());
        QCOMPARE(list->currentText(), selected);
        QTest::keyClick(list->view(), Qt::Key_Down);
        // Return in the popup both commits the choice and closes the whole flyout.
        QTest::keyClick(list->view(), Qt::Key_Return);
        QTRY_VERIFY(!flyout);
        // Only the quality of the current kind changes; the other stays at its default, 720 or
        // 128k.
        if (audio) {
            QCOMPARE(optionValue(stored().aBitrate), next);
            QCOMPARE(optionValue(stored().vSize), QStringLiteral("720"));
        } else {
            QCOMPARE(optionValue(stored().vSize), next);
            QCOMPARE(optionValue(stored().aBitrate), QStringLiteral("128k"));
        }
        // The next opening starts from the stored choice.
        settings = openMoreSettings();
        QVERIFY(settings);
        // The entry shown on reopening ends with ": " plus the stored value, for example "Video
        // Quality: 1080".
        QVERIFY(settings->qualityList()->currentText().endsWith(QStringLiteral(": ") + next));
    }

    // One row for each kind of stray input: the two wheel directions, four navigation keys and a
    // plain letter.
    void strayInputLeavesTheQualityAlone_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("wheel up") << QStringLiteral("wheel+");
        QTest::newRow("wheel down") << QStringLiteral("wheel-");
        QTest::newRow("arrow down") << QStringLiteral("down");
        QTest::newRow("arrow up") << QStringLiteral("up");
        QTest::newRow("end") << QStringLiteral("end");
        QTest::newRow("page down") << QStringLiteral("pagedown");
        QTest::newRow("a letter") << QStringLiteral("v");
    }

    // Over the closed quality list, a wheel tick or a key changes nothing and closes nothing;
    // the keys open the list to choose from.
    void strayInputLeavesTheQualityAlone()
    {
        QFETCH(QString, input);
        MoreSettingFlyout *settings = openMoreSettings();
        QVERIFY(settings);
        QComboBox *list = settings->qualityList();
        const QString before = list->currentText();
        QSignalSpy changed(&m_bar->flow(), &DownloadFlow::configChanged);
        QSignalSpy closing(settings, &MoreSettingFlyout::closeRequested);
        list->setFocus();
        if (input.startsWith(QStringLiteral("wheel"))) {
            // The wheel event is aimed at the middle of the list, in local and global coordinates.
            // It carries an angle delta of 120 up or 120 down.
            const QPointF at(list->width() / 2.0, list->height() / 2.0);
            QWheelEvent wheel(at, list->mapToGlobal(at), QPoint(), QPoint(0, input.endsWith(QLatin1Char('+')) ? 120 : -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(list, &wheel);
            // A wheel tick over the closed list does not open the popup.
            QVERIFY(!list->view()->isVisible());
        } else {
            const QHash<QString, Qt::Key> keys{{QStringLiteral("down"), Qt::Key_Down},
                                               {QStringLiteral("up"), Qt::Key_Up},
                                               {QStringLiteral("end"), Qt::Key_End},
                                               {QStringLiteral("pagedown"), Qt::Key_PageDown}};
            // Named keys are sent as single key clicks, while the letter row types "v" as text.
            if (keys.contains(input))
                QTest::keyClick(list, keys.value(input));
            else
                QTest::keyClicks(list, input);
            // Each key only opens the popup. It is hidden again so that the checks below see the
            // closed list with its old selection.
            QTRY_VERIFY(list->view()->isVisible());
            list->hidePopup();
        }
        QCOMPARE(list->currentText(), before);
        // No configChanged signal and no close request were emitted, and the stored video size is
        // still the default 720.
        QCOMPARE(changed.size(), 0);
        QCOMPARE(closing.size(), 0);
        QVERIFY(m_bar->moreSettingFlyout() && m_bar->moreSettingFlyout()->isVisible());
        QCOMPARE(optionValue(stored().vSize), QStringLiteral("720"));
    }

    // Typing a digit in a time box unticks "Start of video" and stores the typed time in both the
    // library and the flow. Ticking the box again resets all three boxes to zero.
    void typedStartTimeAndTheCheckBox()
    {
        MoreSettingFlyout *settings = openMoreSettings();
        QVERIFY(settings);
        QCOMPARE(settings->startCheck()->text(), QStringLiteral("Start of video"));
        QCOMPARE(settings->endCheck()->text(), QStringLiteral("End of video"));
        QVERIFY(settings->startCheck()->isChecked());
        QVERIFY(settings->endCheck()->isChecked());
        QCOMPARE(settings->startField()->time(), QStringLiteral("00:00:00"));

        QLineEdit *seconds = settings->startField()->secondBox();
        seconds->setFocus();
        // With the cursor after "00", typing 5 yields "05", since the box keeps two digits.
        seconds->end(false);
        QTest::keyClicks(seconds, QStringLiteral("5"));
        QCOMPARE(seconds->text(), QStringLiteral("05"));
        QVERIFY(!settings->startCheck()->isChecked());
        QCOMPARE(stored().startTime, QStringLiteral("00:00:05"));
        // Once a start time is typed, useStartTime is stored as false.
        QVERIFY(!stored().useStartTime);
        QCOMPARE(m_bar->flow().config().startTime, QStringLiteral("00:00:05"));

        // Ticking the box zeroes the hour, minute and second boxes, stores 00:00:00 and sets
        // useStartTime back to true.
        QTest::mouseClick(settings->startCheck(), Qt::LeftButton);
        QVERIFY(settings->startCheck()->isChecked());
        QCOMPARE(settings->startField()->hourBox()->text(), QStringLiteral("00"));
        QCOMPARE(settings->startField()->minuteBox()->text(), QStringLiteral("00"));
        QCOMPARE(seconds->text(), QStringLiteral("00"));
        QCOMPARE(stored().startTime, QStringLiteral("00:00:00"));
        QVERIFY(stored().useStartTime);

        // Unticking keeps the boxes and tells the options to use the start time.
        QTest::mouseClick(settings->startCheck(), Qt::LeftButton);
        QVERIFY(!settings->startCheck()->isChecked());
        QVERIFY(!stored().useStartTime);
        QCOMPARE(stored().startTime, QStringLiteral("00:00:00"));
    }

    // An end time earlier than the start time is stored as typed. Both fields keep their values
    // and both check boxes end up unticked.
    void endTimeBeforeStartIsAccepted()
    {
        MoreSettingFlyout *settings = openMoreSettings();
        QVERIFY(settings);
        // selectAll makes the typed "30" replace both digits, giving 00:30:00.
        settings->startField()->minuteBox()->selectAll();
        QTest::keyClicks(settings->startField()->minuteBox(), QStringLiteral("30"));
        settings->endField()->minuteBox()->selectAll();
        QTest::keyClicks(settings->endField()->minuteBox(), QStringLiteral("10"));
        QCOMPARE(stored().startTime, QStringLiteral("00:30:00"));
        QCOMPARE(stored().endTime, QStringLiteral("00:10:00"));
        QVERIFY(!stored().useStartTime);
        QVERIFY(!stored().useEndTime);
        QVERIFY(!settings->endCheck()->isChecked());
        // Typing zero back ticks the box again.
        settings->endField()->minuteBox()->selectAll();
        // Deleting the selected minutes gives 00, so the end time reads 00:00:00. That ticks the
        // end box again and stores useEndTime true.
        QTest::keyClick(settings->endField()->minuteBox(), Qt::Key_Delete);
        QCOMPARE(stored().endTime, QStringLiteral("00:00:00"));
        QVERIFY(stored().useEndTime);
        QVERIFY(settings->endCheck()->isChecked());
        QVERIFY(QApplication::activePopupWidget()); // still open
    }

    // A press starts the busy period. Within it, a second mouse click and a Space key are both
    // dropped, so convertPressed fires once. After the busy period, Return counts as a press.
    void busyFlagIgnoresPressesWithinOneSecond()
    {
        ButtonConvertVideo *button = m_bar->convertButton();
        QCOMPARE(button->text(), QStringLiteral("Download"));
        QSignalSpy pressed(button, &ButtonConvertVideo::convertPressed);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(button->isBusy());
        // The busy timer runs for ButtonConvertVideo::busyMs.
        QCOMPARE(button->busyTimer().interval(), ButtonConvertVideo::busyMs);
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::keyClick(button, Qt::Key_Space);
        QCOMPARE(pressed.size(), 1);
        waitUntilIdle();
        // Focus is set explicitly so the Return key reaches the button.
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Return);
        QCOMPARE(pressed.size(), 2);
    }

    // With the default options, one press queues one mp4 record at 720. The press empties the
    // field, emits downloadQueued with the record's id, and the download later reaches successful.
    void convertDownloadsOnceAndEmptiesTheField()
    {
        QSignalSpy queued(m_bar, &DownloadBar::downloadQueued);
        QSignalSpy playlist(m_bar, &DownloadBar::playlistRequested);
        edit()->setText(videoLink);
        pressConvert();
        pressConvert(); // within the busy second: ignored
        // A queued download empties both the field and the flow's link.
        QCOMPARE(edit()->text(), QString());
        QCOMPARE(m_bar->flow().config().ytUrl, QString());
        const QList<YdlFile> files = store().getAllFiles();
        QCOMPARE(files.size(), 1);
        const YdlFile &record = files.first();
        QCOMPARE(record.url, videoLink);
        QCOMPARE(record.format, QStringLiteral("mp4"));
        QCOMPARE(record.videoQuality, QStringLiteral("720"));
        QCOMPARE(queued.size(), 1);
        // The first argument of downloadQueued is the new record's id.
        QCOMPARE(queued.first().first().toLongLong(), record.id);
        QCOMPARE(playlist.size(), 0);
        // A video download appears in three root folders at once: all, download and video. A
        // failure names the folder id it was missing from.
        for (qint64 folder : {RootFolderId::all, RootFolderId::download, RootFolderId::video}) {
            const auto inFolder = store().getAllFileInParentFolder(folder);
            QVERIFY2(std::any_of(inFolder.begin(), inFolder.end(), [&](const YdlFile &f) { return f.id == record.id; }),
                     qPrintable(QString::number(folder)));
        }
        QTRY_COMPARE_WITH_TIMEOUT(store().getFile(record.id)->status, valueOf(DownloadStatus::successful), 30000);

        // The next press, with the field empty, only takes a link from the clipboard.
        waitUntilIdle();
        QGuiApplication::clipboard()->setText(QStringLiteral("https://www.youtube.com/watch?v=next"));
        pressConvert();
        QCOMPARE(edit()->text(), QStringLiteral("https://www.youtube.com/watch?v=next"));
        QCOMPARE(store().getAllFiles().size(), 1);
        QCOMPARE(queued.size(), 1);
    }

    // Choosing wav stores an audio record whose videoQuality still holds the default 720. The
    // record is listed under the audio root folder and not under the video one.
    void audioDownloadGoesToTheAudioFolder()
    {
        m_bar->flow().setAudioFormat(AudioFormat::wav);
        edit()->setText(videoLink);
        pressConvert();
        const QList<YdlFile> files = store().getAllFiles();
        QCOMPARE(files.size(), 1);
        QCOMPARE(files.first().format, QStringLiteral("wav"));
        QCOMPARE(files.first().videoQuality, QStringLiteral("720"));
        const auto audio = store().getAllFileInParentFolder(RootFolderId::audio);
        QCOMPARE(audio.size(), 1);
        QVERIFY(store().getAllFileInParentFolder(RootFolderId::video).isEmpty());
    }

    // With an empty field, a press acts like Paste: only an http or https link is copied into the
    // field. No row creates a record or emits downloadQueued.
    void clipboardRuleWithAnEmptyField_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("field");
        QTest::newRow("web link") << videoLink << videoLink;
        QTest::newRow("ftp") << QStringLiteral("ftp://example.org/a") << QString();
        QTest::newRow("words") << QStringLiteral("just words") << QString();
        QTest::newRow("nothing") << QString() << QString();
    }
    void clipboardRuleWithAnEmptyField()
    {
        QFETCH(QString, clipboard);
        QFETCH(QString, field);
        QSignalSpy queued(m_bar, &DownloadBar::downloadQueued);
        QGuiApplication::clipboard()->setText(clipboard);
        pressConvert();
        QCOMPARE(edit()->text(), field);
        QVERIFY(store().getAllFiles().isEmpty());
        QCOMPARE(queued.size(), 0);
    }

    // None of these links has an http or https scheme. A press clears the field, stores nothing,
    // queues nothing and leaves no info bar on the bar.
    void linksThatAreNotWebLinksStartNothing_data()
    {
        QTest::addColumn<QString>("link");
        QTest::newRow("ftp") << QStringLiteral("ftp://example.org/a.mp4");
        QTest::newRow("no scheme") << QStringLiteral("www.youtube.com/watch?v=abc");
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd");
        QTest::newRow("script") << QStringLiteral("javascript:alert(1)");
        QTest::newRow("option-like") << QStringLiteral("--exec=touch");
    }
    void linksThatAreNotWebLinksStartNothing()
    {
        QFETCH(QString, link);
        QSignalSpy queued(m_bar, &DownloadBar::downloadQueued);
        edit()->setText(link);
        pressConvert();
        QCOMPARE(edit()->text(), QString());
        QVERIFY(store().getAllFiles().isEmpty());
        QCOMPARE(queued.size(), 0);
        QVERIFY(!InfoBar::current(m_bar));
    }

    void playlistLinksTakeThePlaylistRoad()
    {
        QSignalSpy playlist(m_bar, &DownloadBar::playlistRequested);
        QSignalSpy loading(m_bar, &DownloadBar::loadingChanged);
        // The stand-in tool lists no playlist: the error dialog says so, nothing is stored.
        const QString link = QStringLiteral("http://127.0.0.1:9/playlist?list=PL123");
        edit()->setText(link);
        pressConvert();
        // A link with a playlist path emits playlistRequested once, with the link as typed.
        QCOMPARE(playlist.size(), 1);
        QCOMPARE(playlist.first().first().toString(), link);
        // loadingChanged fires twice around the playlist lookup: first true, then false.
        QTRY_COMPARE(loading.size(), 2);
        QCOMPARE(loading.at(0).first().toBool(), true);
        QCOMPARE(loading.at(1).first().toBool(), false);
        // The error dialog is shown and no playlist dialog is. The library gains no record and no
        // folder under the playlist root.
        QVERIFY(m_bar->errorDialog());
        QVERIFY(!m_bar->playlistDialog());
        QVERIFY(store().getAllFiles().isEmpty());
        QCOMPARE(store().foldersWithParent(RootFolderId::playlist).size(), 0);
        m_bar->errorDialog()->close();

        // A video inside a playlist (list and index) is one video.
        waitUntilIdle();
        // A link with both v and list parameters counts as one video. It creates one record and
        // does not emit playlistRequested a second time.
        edit()->setText(QStringLiteral("https://www.youtube.com/watch?v=a&list=PL1&index=2"));
        pressConvert();
        QCOMPARE(store().getAllFiles().size(), 1);
        QCOMPARE(playlist.size(), 1);
    }

    // The library refuses the options a new download is queued with: the failure reaches the
    // log, and nothing stays owned (the record stays, as Prepare, for the user to delete).
    void aDownloadThatCannotBeQueuedIsLogged()
    {
        // The store refuses any YdlFile update that changes downloadOptions. The warning pattern
        // below must match a logged message naming the record and ending in "disk full", or the
        // test fails.
        StoreFaults faults(store());
        faults.refuseWrites("UPDATE", "YdlFile", "NEW.downloadOptions IS NOT OLD.downloadOptions");
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^Download of record \\d+ failed: .*disk full")));
        edit()->setText(videoLink);
        pressConvert();
        const QList<YdlFile> files = store().getAllFiles();
        QCOMPARE(files.size(), 1);
        // The record keeps the fetching status and DownloadManager is not running it. It is
        // deleted by hand so it does not stay in the library.
        QCOMPARE(files.first().status, valueOf(DownloadStatus::fetching));
        QVERIFY(!m_registry->get<DownloadManager>()->isRunning(files.first().id));
        store().deleteFile(files.first().id);
    }

    void unresolvedLinkShowsTheErrorDialog()
    {
        qunsetenv("FAKE_META"); // the stand-in yt-dlp fails like an unknown link
        edit()->setText(QStringLiteral("https://www.youtube.com/watch?v=gone"));
        pressConvert();
        // The dialog may take up to 30 seconds to appear. The record created by the press is
        // removed again, leaving the library empty.
        QTRY_VERIFY_WITH_TIMEOUT(m_bar->errorDialog() && m_bar->errorDialog()->isVisible(), 30000);
        QTRY_VERIFY(store().getAllFiles().isEmpty());
        QPointer<ContentDialogErrorPath> dialog = m_bar->errorDialog();
        // The dialog is modal.
        QVERIFY(dialog->isModal());
        // The stand-in says HTTP Error 404: the sentence a row would show for it.
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("ErrorDialogDetail"))->text(), l10n().failureUnavailable());
        // A second failure while it is open does not stack another one.
        m_bar->showDialogErrorPath();
        QCOMPARE(m_page->findChildren<ContentDialogErrorPath *>().size(), 1);
        // OK closes the dialog, and it is deleted, which the QPointer then reports.
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog);
    }

    // A good link that failed on the network: no dialog, its record stays failed with Retry.
    void newLinkThatCannotConnectKeepsItsRow()
    {
        qunsetenv("FAKE_META");
        qputenv("FAKE_INFO_ERROR", "ERROR: [generic] Unable to download webpage: <urlopen error [Errno 111] Connection "
                                   "refused> (caused by TransportError('<urlopen error [Errno 111] Connection refused>'))");
        // The scope guard removes FAKE_INFO_ERROR however the test ends, so later tests do not see
        // the forced error.
        const auto restore = qScopeGuard([] { qunsetenv("FAKE_INFO_ERROR"); });
        const QString link = QStringLiteral("https://www.youtube.com/watch?v=offline1234");
        edit()->setText(link);
        pressConvert();
        // The record exists right after the press, before the tool has answered.
        QCOMPARE(store().getAllFiles().size(), 1);
        const qint64 id = store().getAllFiles().first().id;
        QTRY_VERIFY_WITH_TIMEOUT(store().getFile(id) && store().getFile(id)->status == valueOf(DownloadStatus::failed),
                                 30000);
        const YdlFile failed = *store().getFile(id);
        QCOMPARE(failed.url, link);
        // The stored error no longer has the tool's leading "ERROR: ", so it starts at
        // "[generic]".
        QVERIFY2(failed.error.startsWith(QStringLiteral("[generic] Unable to download webpage")), qPrintable(failed.error));
        QCOMPARE(FailureClassifier::kindOf(failed.error), FailureKind::network);
        // That error is classified as a network failure, and a network failure with empty extra
        // data maps to the retry action.
        QCOMPARE(FailureClassifier::actionFor(FailureClassifier::kindOf(failed.error), {}), FailureAction::retry);
        // Unlike an unresolved link, this failure shows no error dialog.
        QVERIFY(!m_bar->errorDialog());
    }

    // Starting a download from another folder moves to the Download folder, whose screen
    // (and bar) is a new one: that one tells of the failure.
    void unresolvedLinkOfAGonePageIsShownByTheNextOne()
    {
        qunsetenv("FAKE_META");
        edit()->setText(QStringLiteral("https://www.youtube.com/watch?v=gone"));
        pressConvert();
        QCOMPARE(store().getAllFiles().size(), 1);
        // The page goes before the tool has answered (no event was handled in between).
        m_page.reset();
        makePage();
        // The rebuilt bar shows the error dialog for the press made on the bar that was destroyed.
        QTRY_VERIFY_WITH_TIMEOUT(m_bar->errorDialog() && m_bar->errorDialog()->isVisible(), 30000);
        QTRY_VERIFY(store().getAllFiles().isEmpty());
        m_bar->errorDialog()->close();
    }

    // The name is 500 x's followed by a right-to-left word. The label elides it with an ellipsis
    // (U+2026) and fits its width, the tooltip and accessible name keep the whole name, and the
    // bar's height does not change. An empty name empties the label.
    void longTitleIsElidedWithTheWholeNameInTheTooltip()
    {
        const QString name = QString(500, QLatin1Char('x')) + QStringLiteral(" مجلد");
        const int height = m_bar->height();
        m_bar->setFolderName(name);
        QLabel *title = m_bar->titleLabel();
        QVERIFY(title->text().endsWith(QChar(0x2026)));
        QVERIFY(title->fontMetrics().horizontalAdvance(title->text()) <= title->width());
        QCOMPARE(title->toolTip(), name);
        QCOMPARE(title->accessibleName(), name);
        QCOMPARE(m_bar->height(), height);
        m_bar->setFolderName(QString());
        QCOMPARE(title->text(), QString());
    }

    // What a screen reader hears (over AT-SPI): every control that takes the focus has a name,
    // in the bar and in both flyouts.
    void everyControlIsNamed()
    {
        // Skips widgets that cannot take focus or are hidden relative to the root. Every other
        // widget must have a non-blank accessible name; a failure names its class and object name.
        // A QVERIFY failure returns only from the lambda, so it ends the scan of that root.
        const auto check = [](QWidget *root) {
            for (QWidget *widget : root->findChildren<QWidget *>()) {
                if (widget->focusPolicy() == Qt::NoFocus || !widget->isVisibleTo(root))
                    continue;
                QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
                QVERIFY(accessible);
                QVERIFY2(!accessible->text(QAccessible::Name).trimmed().isEmpty(),
                         qPrintable(QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') +
                                    widget->objectName()));
            }
        };
        check(m_bar);
        QVERIFY(openFormatFlyout());
        // The format flyout itself is named "Format".
        QCOMPARE(QAccessible::queryAccessibleInterface(m_bar->formatFlyout())->text(QAccessible::Name),
                 QStringLiteral("Format"));
        check(m_bar->formatFlyout());
        // Closed before the other flyout is opened, so the two are never open together.
        m_bar->formatFlyout()->close();
        QVERIFY(openMoreSettings());
        check(m_bar->moreSettingFlyout());
    }

    void namesAndFocusOrder()
    {
        LinkInputField *field = m_bar->linkInputField();
        QCOMPARE(field->pasteButton()->text(), QStringLiteral("Paste"));
        // The line edit's accessible name equals its placeholder text.
        QCOMPARE(edit()->accessibleName(), l10n().placeHolderDownload());
        QCOMPARE(edit()->placeholderText(), l10n().placeHolderDownload());
        QCOMPARE(field->formatButton()->accessibleName(), QStringLiteral("Format: MP4"));
        QCOMPARE(field->formatButton()->toolTip(), QStringLiteral("Format"));
        QCOMPARE(m_bar->moreSettingButton()->text(), QStringLiteral("More Setting"));
        QCOMPARE(m_bar->convertButton()->text(), QStringLiteral("Download"));

        // The window is made active so that Tab key clicks move the application's focus widget.
        m_page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_page.get()));
        field->pasteButton()->setFocus();
        // Starting on Paste, four Tabs must visit the line edit, the format button, the
        // more-settings button and the download button in that order.
        const QList<QWidget *> order{edit(), field->formatButton(), m_bar->moreSettingButton(), m_bar->convertButton()};
        for (QWidget *next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        // The more-settings flyout opens from the keyboard, with the focus inside it.
        m_bar->moreSettingButton()->setFocus();
        // Space on the more-settings button opens the flyout, and the focus then lands on the
        // quality list.
        QTest::keyClick(m_bar->moreSettingButton(), Qt::Key_Space);
        QTRY_VERIFY(m_bar->moreSettingFlyout() && m_bar->moreSettingFlyout()->isVisible());
        auto *settings = qobject_cast<MoreSettingFlyout *>(m_bar->moreSettingFlyout()->content());
        QTRY_COMPARE(QApplication::focusWidget(), settings->qualityList());
        // The hour and second boxes carry names that say which field and which unit they set.
        QCOMPARE(settings->startField()->hourBox()->accessibleName(), QStringLiteral("Convert from hour"));
        QCOMPARE(settings->endField()->secondBox()->accessibleName(), QStringLiteral("Convert to second"));
    }
};

LUMORA_WIDGET_TEST_MAIN(DownloadBarTest)
#include "DownloadBarTest.moc"
