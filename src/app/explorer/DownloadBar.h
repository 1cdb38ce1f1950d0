// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/YdlFile.h"
#include "explorer/DownloadBarParts.h"
#include "explorer/ListVideoInPlaylist.h"
#include "model/VideoInfo.h"
#include "player/FileRowActions.h"
#include "services/PlaylistFlow.h"
#include "widgets/AlreadyInLibraryDialog.h"
#include "widgets/BatchDownloadDialog.h"
#include "widgets/ContentDialogErrorPath.h"
#include "widgets/Flyout.h"

#include <QCoro/QCoroTask>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class ButtonConvertVideo;
class DownloadFlow;
class DownloadProvider;
class LibraryStore;
class LinkInputField;
class MoreSettingButton;
class QLabel;
class StorageService;

// The top of the explorer: the folder's name on our banner, and below it the link field with
// its paste and format controls, the more-settings button and the download button. It keeps
// the download options (stored at every change) and turns a link into a queued download.
class DownloadBar final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int bannerHeight = 168;

    explicit DownloadBar(DownloadBarParts parts, QWidget *parent = nullptr);
    // Takes the texts of the language now chosen (the page stays on screen when it changes).
    void retranslate();
    ~DownloadBar() override;

    DownloadFlow &flow() { return *m_flow; }
    // The shown folder's display name (empty for a folder that does not exist).
    void setFolderName(const QString &name);
    QString folderName() const { return m_folderName; }

    LinkInputField *linkInputField() const { return m_link; }
    MoreSettingButton *moreSettingButton() const { return m_moreSetting; }
    ButtonConvertVideo *convertButton() const { return m_convert; }
    QLabel *titleLabel() const { return m_title; }
    Flyout *formatFlyout() const { return m_formatFlyout; }
    Flyout *moreSettingFlyout() const { return m_moreSettingFlyout; }
    ContentDialogErrorPath *errorDialog() const { return m_errorDialog; }
    ListVideoInPlaylist *playlistDialog() const { return m_playlistDialog; }
    PlaylistFlow *playlistFlow() const { return m_playlist; }
    // Where the playlist dialog gets its pictures (the explorer's thumbnail loader).
    void setPlaylistThumbnails(PlaylistEntryDelegate::ThumbnailSource source) { m_thumbnails = std::move(source); }

    // The download button: with a link in the field, downloads it and empties the field;
    // with an empty field, puts a web link from the clipboard into it (a second press starts it).
    void onConvertPressed();
    // Starts the download of a web link (a playlist goes through its dialog first); other
    // texts are ignored.
    void onDownload(const QString &link);
    // Lists the playlist's first entries while the explorer is blocked (loadingChanged), then
    // offers them in the playlist dialog; a playlist that cannot be listed shows the error
    // dialog. Completes when the dialog is shown or the error is.
    QCoro::Task<void> onDownloadList(QString link);
    // The entries chosen in the playlist dialog: one download each, in the order chosen,
    // gathered in a new Playlist folder unless the setting says otherwise.
    void onSelectedPlaylist(const QList<VideoInfo> &selection);
    // One link: asks first when the library holds its media already (AlreadyInLibraryDialog).
    void onDownloadVideo(const QString &link);
    // Stores a new record for the link and queues it; `again`: whatever the library holds.
    void startDownload(const QString &link, bool again);
    void downloadRecord(const YdlFile &record, bool skipPresent);
    // A text holding links: several are offered as a batch (BatchDownloadDialog); a single
    // one goes into the link field as a paste would put it.
    void offerLinks(const QString &text);
    // The links the batch dialog was told to download: queued at once, those the library
    // holds already skipped and counted in an info bar.
    void onBatchChosen(const QStringList &links);
    // The library holds the link's media as `present`: Open / Download again / Cancel.
    void askAlreadyInLibrary(const YdlFile &present, const QString &link);
    AlreadyInLibraryDialog *alreadyInLibraryDialog() const { return m_alreadyDialog; }
    // How "Open" opens the file found (the desktop's default application; replaced in tests).
    void setFileOpener(FileRowActions::ExternalOpener opener) { m_openFile = std::move(opener); }
    BatchDownloadDialog *batchDialog() const { return m_batchDialog; }
    void onShowFormatOptionFlyout();
    void onShowMoreSettingFlyout();
    // The details of a new link could not be fetched; `error`: what the run said.
    void showDialogErrorPath(const QString &error = {});

Q_SIGNALS:
    // A download was queued: the explorer moves to the Download folder.
    void downloadQueued(qint64 id);
    // A playlist link was given: its entries are being listed.
    void playlistRequested(const QString &link);
    // True while a playlist is being listed: the explorer blocks all input meanwhile.
    void loadingChanged(bool loading);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Links offered through DownloadProvider, taken by the bar on screen.
    void takeOfferedLinks();

    void updateTitle();

    DownloadProvider &m_provider;
    LibraryStore &m_store;
    StorageService &m_storage;
    DownloadFlow *m_flow;
    DownloadBarParts::PlaylistFlowMaker m_newPlaylistFlow;
    QString m_folderName;
    QLabel *m_title;
    LinkInputField *m_link;
    MoreSettingButton *m_moreSetting;
    ButtonConvertVideo *m_convert;
    QPointer<Flyout> m_formatFlyout;
    QPointer<Flyout> m_moreSettingFlyout;
    QPointer<ContentDialogErrorPath> m_errorDialog;
    QPointer<PlaylistFlow> m_playlist;
    QPointer<ListVideoInPlaylist> m_playlistDialog;
    QPointer<AlreadyInLibraryDialog> m_alreadyDialog;
    QPointer<BatchDownloadDialog> m_batchDialog;
    FileRowActions::ExternalOpener m_openFile = &FileRowActions::openWithDefaultApplication;
    PlaylistEntryDelegate::ThumbnailSource m_thumbnails;
    QPixmap m_banner;
};
