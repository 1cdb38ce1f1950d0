// SPDX-License-Identifier: GPL-3.0-or-later
#include "MediaFixtures.h"
#include "SilentPlayback.h"
#include "WidgetTestMain.h"
#include "base/AppLocale.h"
#include "base/AppLocalizations.h"
#include "base/AppTheme.h"
#include "base/Router.h"
#include "base/TrayManagerService.h"
#include "data/LibraryStore.h"
#include "data/StorageService.h"
#include "explorer/ButtonFormatDownload.h"
#include "explorer/DownloadBar.h"
#include "explorer/ExplorerPage.h"
#include "explorer/LinkInputField.h"
#include "explorer/MoreSettingButton.h"
#include "pages/DownloadFolderCard.h"
#include "pages/SettingsPage.h"
#include "pages/SettingsView.h"
#include "pages/YdlSplashScreen.h"
#include "player/FileRowActions.h"
#include "player/MiniSizeVideo.h"
#include "player/MusicPlayerProvider.h"
#include "window/PlaybackStartup.h"
#include "player/PlayerIconButton.h"
#include "player/PlayerOverlays.h"
#include "player/VideoPlayerProvider.h"
#include "player/VideoPlayerScreen.h"
#include "player/VideoPlayerView.h"
#include "registry/ServiceRegistry.h"
#include "update/ToolBootstrap.h"
#include "widgets/ContentDialogErrorPath.h"
#include "widgets/FileMenuActions.h"
#include "widgets/Flyout.h"
#include "widgets/FolderListModel.h"
#include "widgets/FolderListRoles.h"
#include "widgets/FolderListView.h"
#include "widgets/FolderMenuDialog.h"
#include "widgets/MenuDialog.h"
#include "window/AppServices.h"
#include "window/LumoraApp.h"
#include "window/MyHomePage.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QToolTip>

// Every page, player, menu and dialog of the window is built once in English and once in
// another language; a text that a person sees or a screen reader says (accessible names and
// descriptions, tooltips, labels, button and menu texts, the rows' texts) must differ between
// the two, unless it is a name or a word the language keeps.
class LocalizedScreensTest : public QObject
{
    Q_OBJECT

    // Where each text was seen ("step/Class#name[0]/…:property") and what it said.
    using Texts = QMap<QString, QString>;

    // Folder of the generated clips, made once in initTestCase. Only song.mp3 and one.mp4 are
    // created there, so the "Gone" row points at a file that does not exist.
    QString m_media;
    // The registry the services come from. It is reset after the app and the window that use it,
    // both in collect and in cleanup.
    std::unique_ptr<ServiceRegistry> m_registry;
    std::unique_ptr<QMainWindow> m_window;
    std::unique_ptr<LumoraApp> m_app;
    // Filled by note during one collect run and cleared at the start of the next one, so the test
    // copies it after each run.
    Texts m_texts;
    // Prefix of every key that note writes. It is set by step before the walk, so texts of
    // different steps never share a key.
    QString m_step;
    // Off while a window that changes its language later still shows English.
    bool m_noting = true;
    // What the library holds: the same in every language.
    QStringList m_names;

    // Stores a record carrying the given status and folders, with the title also put into its
    // metadata JSON. The title goes into m_names so keptInEveryLanguage accepts it. Returns
    // record.id as read after LibraryStore::addFile has had the record.
    qint64 addFile(const QString &title, const QString &format, const QString &path, qint64 status,
                   const QList<qint64> &folders)
    {
        YdlFile record(format, path, 40, status, title, QStringLiteral("1-1-2025"),
                       QStringLiteral("https://x"), {});
        // The title is placed into the JSON text as it is, so titles used here must not hold
        // quotes or backslashes.
        record.setMetaData(QStringLiteral(R"({"title": "%1"})").arg(title));
        m_registry->get<LibraryStore>()->addFile(record, folders);
        m_names.append(title);
        return record.id;
    }

    // Builds a key from class names, object names and child order, never from texts, so the same
    // widget gets the same key in both builds. The key lists each ancestor from the top, as
    // "Class#objectName[n]", where n counts earlier siblings of the same class and name. Example:
    // the second unnamed QLabel under a QWidget named "bar" in a QMainWindow gives
    // "QMainWindow#[0]/QWidget#bar[0]/QLabel#[1]".
    static QString pathOf(QObject *object)
    {
        QStringList parts;
        // Walks upward and prepends each part, so the top-level ancestor ends up first.
        for (QObject *at = object; at; at = at->parent()) {
            int same = 0;
            if (QObject *parent = at->parent()) {
                for (QObject *sibling : parent->children()) {
                    // Only siblings before this one count, so n is its position among look-alikes:
                    // 0 for the first.
                    if (sibling == at) break;
                    if (sibling->metaObject() == at->metaObject() &&
                        sibling->objectName() == at->objectName())
                        ++same;
                }
            }
            parts.prepend(QString::fromLatin1(at->metaObject()->className()) + QLatin1Char('#') +
                          at->objectName() + QLatin1Char('[') + QString::number(same) + QLatin1Char(']'));
        }
        return parts.join(QLatin1Char('/'));
    }

    // Blank texts are dropped, so an unset tooltip never counts as the same in both languages. A
    // repeated key replaces the earlier text, because QMap::insert overwrites.
    void note(const QString &where, const QString &property, const QString &text)
    {
        if (!text.trimmed().isEmpty())
            m_texts.insert(m_step + QLatin1Char('/') + where + QLatin1Char(':') + property, text);
    }

    // Notes the display, tooltip, accessible name and description of column 0 of each row under
    // "where:rowN". Rows are keyed by number, so both builds must list the rows in the same order
    // for their keys to meet.
    void noteRows(QAbstractItemView *view, const QString &where)
    {
        QAbstractItemModel *model = view->model();
        // A view without a model has no rows to note.
        if (!model) return;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            const QString at = where + QStringLiteral(":row") + QString::number(row);
            note(at, QStringLiteral("text"), index.data(Qt::DisplayRole).toString());
            note(at, QStringLiteral("tooltip"), index.data(Qt::ToolTipRole).toString());
            note(at, QStringLiteral("name"), index.data(Qt::AccessibleTextRole).toString());
            note(at, QStringLiteral("description"), index.data(Qt::AccessibleDescriptionRole).toString());
            // Only FolderListView has per-row part buttons; other views stop after the role texts.
            auto *list = qobject_cast<FolderListView *>(view);
            if (!list) continue;
            // The tooltips of the row's buttons, as the pointer resting on each shows them.
            for (FolderListRowPart part :
                 {FolderListRowPart::title, FolderListRowPart::info, FolderListRowPart::pause,
                  FolderListRowPart::resume, FolderListRowPart::retry, FolderListRowPart::remove,
                  FolderListRowPart::more}) {
                // Scrolling first puts the row on screen before its part rect is taken. Parts
                // whose rect is empty are skipped.
                list->scrollTo(index);
                const QRect box = list->partRect(index, part);
                if (box.isEmpty()) continue;
                // A ToolTip help event at the part's centre, with the global position mapped from
                // the viewport, makes the view show the tooltip a resting pointer would.
                // QToolTip::text() then reads it, and hideText runs before the next part.
                QHelpEvent help(QEvent::ToolTip, box.center(), list->viewport()->mapToGlobal(box.center()));
                QApplication::sendEvent(list->viewport(), &help);
                // The part's enum value is used in the key, so the key does not depend on any
                // language.
                note(at, QStringLiteral("part") + QString::number(int(part)), QToolTip::text());
                QToolTip::hideText();
            }
        }
    }

    // Visits root and every descendant widget, since findChildren is recursive by default. It
    // notes what is seen or read aloud: accessible texts and tooltips for all, titles only for
    // windows, label, button and placeholder texts, menu actions by index, and item-view rows
    // through noteRows.
    void walk(QWidget *root)
    {
        QList<QWidget *> widgets{root};
        widgets.append(root->findChildren<QWidget *>());
        for (QWidget *widget : std::as_const(widgets)) {
            const QString where = pathOf(widget);
            note(where, QStringLiteral("name"), widget->accessibleName());
            note(where, QStringLiteral("description"), widget->accessibleDescription());
            note(where, QStringLiteral("tooltip"), widget->toolTip());
            if (widget->isWindow()) note(where, QStringLiteral("title"), widget->windowTitle());
            if (auto *label = qobject_cast<QLabel *>(widget))
                note(where, QStringLiteral("text"), label->text());
            if (auto *button = qobject_cast<QAbstractButton *>(widget))
                note(where, QStringLiteral("text"), button->text());
            if (auto *field = qobject_cast<QLineEdit *>(widget))
                note(where, QStringLiteral("placeholder"), field->placeholderText());
            if (auto *menu = qobject_cast<QMenu *>(widget)) {
                const QList<QAction *> actions = menu->actions();
                // Actions are keyed by position, so separators take an index too; their empty text
                // is then dropped by note.
                for (int i = 0; i < actions.size(); ++i)
                    note(where + QStringLiteral(":action") + QString::number(i), QStringLiteral("text"),
                         actions.at(i)->text());
            }
            if (auto *view = qobject_cast<QAbstractItemView *>(widget)) noteRows(view, where);
        }
    }

    // processEvents lets pending show and layout work run before the walk. Flushing deferred
    // deletes removes pages that router.replace dropped; otherwise they would still be children of
    // the window and be noted under this step. With m_noting off, the step name is set but nothing
    // is recorded.
    void step(const QString &name, QWidget *root)
    {
        QCoreApplication::processEvents();
        // Pages that were replaced go first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_step = name;
        if (m_noting)
            walk(root);
    }

    // Null whenever the current page is not an ExplorerPage, because of qobject_cast.
    ExplorerPage *explorer() const { return qobject_cast<ExplorerPage *>(m_app->home().currentPage()); }
    VideoPlayerView *videoScreen() const
    {
        auto *page = qobject_cast<VideoPlayerScreen *>(m_app->home().currentPage());
        return page ? page->view() : nullptr;
    }
    // Returns the first visible top-level widget named "FileDoesNotExist", cast to QMessageBox.
    // The result is null if there is none, or if that widget is not a message box.
    static QMessageBox *missingFileDialog()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget->objectName() == QLatin1String("FileDoesNotExist"))
                return qobject_cast<QMessageBox *>(widget);
        return nullptr;
    }

    // Builds the whole window in `locale` and notes every text on the way. With
    // `switchLater`, the window starts in English and changes to `locale` once the players are
    // up, as the settings page does.
    void collect(const QString &locale, bool switchLater)
    {
        // Both lists start empty; m_names is refilled below with what this run puts into the
        // library.
        m_texts.clear();
        m_names.clear();
        // With switchLater, nothing is noted until the language has been changed on the settings
        // page.
        m_noting = !switchLater;
        useFreshAppPaths();
        m_registry = std::make_unique<ServiceRegistry>();
        AppServices::start(*m_registry);
        PlaybackStartup::start(*m_registry, silentPlaybackOptions(false));
        // The stored language is "en" when switching later, so the window is first built in
        // English.
        m_registry->get<StorageService>()->write(SettingsKey::locale,
                                                 (switchLater ? QStringLiteral("en") : locale).toStdString());
        LibraryStore &store = *m_registry->get<LibraryStore>();
        YdlFolder trip(QStringLiteral("assets/svg/ic_folder.svg"), QStringLiteral("Trip"),
                       qint64(YdlFolderType::defaultFolder));
        trip.parentFolderId = RootFolderId::collections;
        store.addFolder(trip);
        m_names.append(trip.name);
        // Each file is placed in the all, download and Trip folders. That way the download folder,
        // collections and inner folder steps all show rows.
        const QList<qint64> downloads{RootFolderId::all, RootFolderId::download, trip.id};
        const qint64 song = addFile(QStringLiteral("Song"), QStringLiteral("mp3"),
                                    m_media + QStringLiteral("/song.mp3"), 3, downloads);
        const qint64 clip = addFile(QStringLiteral("Clip"), QStringLiteral("mp4"),
                                    m_media + QStringLiteral("/one.mp4"), 3, downloads);
        addFile(QStringLiteral("Gone"), QStringLiteral("mp4"), m_media + QStringLiteral("/gone.mp4"), 3,
                downloads);
        // Broken has no path; its error text below is library content, so it goes into m_names and
        // may stay unchanged in every language.
        const qint64 failed =
            addFile(QStringLiteral("Broken"), QStringLiteral("mp4"), QString(), 4, downloads);
        YdlFile broken = *store.getFile(failed);
        broken.error = QStringLiteral("ERROR: [youtube] x: Video unavailable");
        store.updateFile(broken);
        m_names.append(broken.error);
        addFile(QStringLiteral("Halted"), QStringLiteral("webm"), QString(), 2, downloads);

        m_window = std::make_unique<QMainWindow>();
        m_app = std::make_unique<LumoraApp>(*m_registry, m_window.get());
        setUpMainWindow(m_window.get());
        // Running ones, after the start has set the left-over ones to paused.
        addFile(QStringLiteral("Running"), QStringLiteral("mp4"), QString(), 1, downloads);
        // Its id is captured by the owned-elsewhere predicate set on the download folder's model.
        const qint64 theirs =
            addFile(QStringLiteral("Theirs"), QStringLiteral("mp4"), QString(), 1, downloads);
        MusicPlayerProvider &music = *m_registry->get<MusicPlayerProvider>();
        Router &router = m_app->router();

        // The players first: the music bar with its playing list, the video screen, then the
        // mini player with its list open.
        music.play(song, trip.id);
        music.toggleShowTrackList();
        // Opens the video screen for Clip inside Trip; videoScreen() must find it at once.
        router.push(QStringLiteral("/ydl/video/%1/%2").arg(trip.id).arg(clip));
        QVERIFY(videoScreen());
        step(QStringLiteral("video screen"), m_window.get());
        // Going back from the video screen should leave the mini player visible, waited for up to
        // ten seconds.
        videoScreen()->backButton()->click();
        MiniSizeVideo *mini = m_app->home().players()->miniPlayer();
        QTRY_VERIFY_WITH_TIMEOUT(mini->isVisible(), 10000);
        // Opens the mini player's list so its rows are walked in the "players" step.
        mini->listButton()->click();
        if (switchLater) {
            // Where a person changes it: on the settings page, the players still up.
            router.replace(QStringLiteral("/ydl/settings"));
            m_app->theme().setLocale(LocaleCode::fromString(locale));
            // The short wait lets the new language reach the widgets before noting is turned on.
            QTest::qWait(50);
            m_noting = true;
        }
        step(QStringLiteral("players"), m_window.get());

        router.replace(Router::sidebar(RootFolderId::download));
        ExplorerPage *page = explorer();
        QVERIFY(page);
        // Only the Theirs file is marked as owned elsewhere, so rows in that case are collected as
        // well.
        page->model()->setOwnedElsewhere([theirs](qint64 id) { return id == theirs; });
        step(QStringLiteral("download folder"), m_window.get());

        // The loading state is on only for its own step and switched off before the next.
        page->setLoading(true);
        step(QStringLiteral("loading"), m_window.get());
        page->setLoading(false);

        // A real click opens each flyout, which is then walked as its own root and hidden so it
        // does not stay over later steps.
        QTest::mouseClick(page->downloadBar()->moreSettingButton(), Qt::LeftButton);
        QVERIFY(page->downloadBar()->moreSettingFlyout());
        step(QStringLiteral("more settings"), page->downloadBar()->moreSettingFlyout());
        page->downloadBar()->moreSettingFlyout()->hide();
        QTest::mouseClick(page->downloadBar()->linkInputField()->formatButton(), Qt::LeftButton);
        QVERIFY(page->downloadBar()->formatFlyout());
        step(QStringLiteral("formats"), page->downloadBar()->formatFlyout());
        page->downloadBar()->formatFlyout()->hide();

        const std::optional<YdlFile> file = store.getFile(clip);
        // A QPointer turns null if the menu is deleted, so the checks below do not touch a freed
        // dialog.
        QPointer<MenuDialog> menu = page->menuActions()->handleShowMore(*file, QPoint(200, 200), {});
        QVERIFY(menu);
        step(QStringLiteral("item menu"), menu);
        // The delete question can appear after the trigger returns, hence QTRY_VERIFY. It is
        // rejected, so nothing is deleted.
        menu->deleteAction()->trigger();
        QTRY_VERIFY(page->menuActions()->deleteDialog());
        step(QStringLiteral("delete question"), page->menuActions()->deleteDialog());
        page->menuActions()->deleteDialog()->reject();
        // This is expected to bring up the missing-file message box, looked up among the top-level
        // widgets.
        page->rowActions()->reportFileDeleted();
        QTRY_VERIFY(missingFileDialog());
        step(QStringLiteral("missing file"), missingFileDialog());
        missingFileDialog()->reject();
        // The error dialog is made directly, walked once, then deleted, since nothing else shows
        // it here.
        auto *error = new ContentDialogErrorPath(m_window.get());
        step(QStringLiteral("error dialog"), error);
        delete error;

        router.replace(Router::sidebar(RootFolderId::collections));
        page = explorer();
        step(QStringLiteral("collections"), m_window.get());
        page->onShowCreateFolderFlyout();
        QVERIFY(page->createFolderFlyout());
        step(QStringLiteral("new folder"), page->createFolderFlyout());
        page->createFolderFlyout()->hide();
        // The row passed is the model's fileCount(); the menu must open for the step to be walked.
        FolderMenuDialog *folderMenu = page->showFolderMenu(page->model()->fileCount(), QPoint(200, 200));
        QVERIFY(folderMenu);
        step(QStringLiteral("folder menu"), folderMenu);
        // The folder question is walked and rejected, so the folder stays for the inner folder
        // step.
        ContentDialog *question = folderMenu->openDeleteDialog();
        step(QStringLiteral("folder question"), question);
        question->reject();

        router.replace(Router::sidebar(trip.id));
        step(QStringLiteral("inner folder"), m_window.get());

        // The tray must be initialised before its menu exists to be walked.
        m_registry->get<TrayManagerService>()->initTray();
        step(QStringLiteral("tray"), m_registry->get<TrayManagerService>()->menu());

        router.replace(QStringLiteral("/ydl/settings"));
        auto *settings = qobject_cast<SettingsPage *>(m_app->home().currentPage());
        QVERIFY(settings);
        // A folder that cannot be made: the page says why.
        settings->view()->folderCard()->applyFolder(QStringLiteral("/proc/lumora-downloads"));
        step(QStringLiteral("settings"), m_window.get());
        router.replace(QStringLiteral("/ydl/about"));
        step(QStringLiteral("about"), m_window.get());

        // The splash gets no fetch steps and empty callbacks; it is only built so its texts can be
        // walked.
        YdlSplashScreen splash(std::make_unique<ToolBootstrap>(
            QList<ToolFetchStep>{}, std::function<QCoro::Task<void>()>(), std::function<void(bool)>()));
        step(QStringLiteral("splash"), &splash);

        // Torn down app first, then window, then the registry whose services they use.
        m_app.reset();
        m_window.reset();
        m_registry.reset();
    }

    // Texts that stay as they are in every language: names, codes, numbers, paths, what the
    // library holds, and words the language's own table keeps (the Vietnamese "Video").
    bool keptInEveryLanguage(const QString &text, const AppLocalizations &table) const
    {
        // A text with no letter at all (numbers, times, punctuation) reads the same in every
        // language.
        static const QRegularExpression letters(QStringLiteral("\\p{L}"));
        // Matches short codes and qualities, for example "MP4", "720p", "320k" or "128 kbps".
        static const QRegularExpression code(QStringLiteral("^[A-Z0-9]{2,5}$|^\\d+p$|^\\d+ ?k(bps)?$"));
        static const QStringList names{QStringLiteral("Lumora"), QStringLiteral("Lumora Youtube Downloader"),
                                       QStringLiteral("LUMORA YOUTUBE DOWNLOADER"),
                                       QStringLiteral("https://x")};
        if (!text.contains(letters) || code.match(text).hasMatch() || names.contains(text) ||
            m_names.contains(text) || text.startsWith(QLatin1Char('/')))
            return true;
        // Language names in the chooser are the same in both builds, so they are accepted.
        for (const AppLocale &language : AppLocale::supportedLocales())
            if (text == language.displayName) return true;
        // A text that this language's own table holds is accepted even when it equals the English
        // one. Every value of the table is scanned.
        const QHash<QString, QString> &own = table.texts();
        return std::any_of(own.cbegin(), own.cend(), [&text](const QString &kept) { return kept == text; });
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Without ffmpeg no clip can be made, so the whole case is skipped.
        if (ffmpegProgram().isEmpty()) QSKIP("ffmpeg is not installed");
        m_media = makeTestFolder(QStringLiteral("media"));
        QVERIFY(makeAudioClip(m_media + QStringLiteral("/song.mp3"), 6));
        QVERIFY(makeSmallVideoClip(m_media + QStringLiteral("/one.mp4"), 6));
    }

    // Runs after each test function. A QVERIFY failing inside collect returns before collect's own
    // teardown, so the objects are released here in the same order.
    void cleanup()
    {
        m_app.reset();
        m_window.reset();
        m_registry.reset();
    }

    // The Arabic row builds in English first and switches on the settings page, which tests a
    // language changed while the players are up.
    void noEnglishLeftInAnotherLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("switchLater");
        QTest::newRow("Vietnamese") << QStringLiteral("vi") << false;
        QTest::newRow("Japanese") << QStringLiteral("ja") << false;
        QTest::newRow("Arabic, chosen while the players are up") << QStringLiteral("ar") << true;
    }
    void noEnglishLeftInAnotherLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(bool, switchLater);
        // English is collected first. A failed check inside collect returns only from collect, so
        // the test function stops here when one failed.
        collect(QStringLiteral("en"), false);
        if (QTest::currentTestFailed()) return;
        const Texts english = m_texts;
        collect(locale, switchLater);
        if (QTest::currentTestFailed()) return;
        const Texts other = m_texts;
        QVERIFY(!english.isEmpty());
        QVERIFY(!other.isEmpty());
        // Every step was reached in both languages.
        QStringList steps{QStringLiteral("players"),
                                QStringLiteral("download folder"), QStringLiteral("loading"),
                                QStringLiteral("more settings"),   QStringLiteral("formats"),
                                QStringLiteral("item menu"),       QStringLiteral("delete question"),
                                QStringLiteral("missing file"),    QStringLiteral("error dialog"),
                                QStringLiteral("collections"),     QStringLiteral("new folder"),
                                QStringLiteral("folder menu"),     QStringLiteral("folder question"),
                                QStringLiteral("inner folder"),    QStringLiteral("tray"),
                                QStringLiteral("settings"),        QStringLiteral("about"),
                                QStringLiteral("splash")};
        // With switchLater, the video screen step is reached while noting is still off, so it only
        // counts when noting starts at once.
        if (!switchLater)
            steps.append(QStringLiteral("video screen"));
        for (const QString &name : steps) {
            const auto seen = [&name](const Texts &texts) {
                return std::any_of(texts.keyBegin(), texts.keyEnd(), [&name](const QString &key) {
                    return key.startsWith(name + QLatin1Char('/'));
                });
            };
            // A step counts as reached when any key starts with its name and a slash.
            QVERIFY2(seen(english) && seen(other), qPrintable(name));
        }

        const auto table = AppLocalizations::lookup(LocaleCode::fromString(locale));
        QStringList untranslated;
        int compared = 0;
        // Only keys found in both builds are compared; a key seen in just one of them is skipped.
        // An equal text that is not one of the kept kinds is listed as untranslated.
        for (auto it = other.cbegin(); it != other.cend(); ++it) {
            const auto inEnglish = english.constFind(it.key());
            if (inEnglish == english.cend()) continue;
            ++compared;
            if (inEnglish.value() == it.value() && !keptInEveryLanguage(it.value(), *table))
                untranslated.append(QStringLiteral("\"%1\" at %2").arg(it.value(), it.key()));
        }
        // More than 200 compared keys show that the two builds really lined up; with few matching
        // keys the test would pass without checking much.
        QVERIFY2(compared > 200, qPrintable(QString::number(compared)));
        // Every untranslated text is printed before the single check, so one run shows them all.
        for (const QString &text : std::as_const(untranslated))
            qWarning().noquote() << "the same as in English:" << text;
        QVERIFY2(untranslated.isEmpty(), qPrintable(QString::number(untranslated.size()) + QStringLiteral(" texts")));
    }
};

LUMORA_WIDGET_TEST_MAIN(LocalizedScreensTest)
#include "LocalizedScreensTest.moc"
