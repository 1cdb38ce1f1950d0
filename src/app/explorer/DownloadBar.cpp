// SPDX-License-Identifier: GPL-3.0-or-later
#include "explorer/DownloadBar.h"

#include "base/DownloadProvider.h"
#include "base/Localization.h"
#include "data/LibraryStore.h"
#include "data/StorageService.h"
#include "explorer/ButtonConvertVideo.h"
#include "explorer/ButtonFormatDownload.h"
#include "explorer/DropDownChooseFormat.h"
#include "explorer/LinkInputField.h"
#include "explorer/ListVideoInPlaylist.h"
#include "explorer/MoreSettingButton.h"
#include "explorer/MoreSettingFlyout.h"
#include "explorer/PasteButton.h"
#include "player/FileRowActions.h"
#include "services/DownloadFlow.h"
#include "services/DownloadManager.h"
#include "services/FileService.h"
#include "services/PlaylistFlow.h"
#include "shell/FailureClassifier.h"
#include "shell/YtDlpOutput.h"
#include "util/Detached.h"
#include "util/LinkBatch.h"
#include "util/LinkUtils.h"
#include "util/LogCategories.h"
#include "widgets/AlreadyInLibraryDialog.h"
#include "widgets/BatchDownloadDialog.h"
#include "widgets/ContentDialogErrorPath.h"
#include "widgets/FailureTexts.h"
#include "widgets/Flyout.h"
#include "widgets/InfoBar.h"

#include <QClipboard>
#include <QDebug>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace {
// The banner artwork scaled to cover the whole area, centred.
QPixmap coverBanner(const QSize &size, qreal devicePixelRatio)
{
    // The resource is parsed again on every call; paintEvent calls this only when the banner's
    // pixel size no longer matches the widget.
    QSvgRenderer renderer(QStringLiteral(":/assets/images/banner.svg"));
    // The pixmap is sized in device pixels and then tagged with the ratio, so an 800×168 bar at
    // ratio 1.5 gets a 1200×252 pixmap that paints as 800×168 logical pixels.
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    const QSizeF natural = renderer.defaultSize();
    // A picture with no default size, or a zero-sized bar, yields only the transparent pixmap;
    // this also keeps the scale below from dividing by zero.
    if (natural.isEmpty() || size.isEmpty())
        return pixmap;
    // The larger of the two ratios makes the art cover both sides; for example, 1000×200 art in an
    // 800×168 bar gives ratios 0.8 and 0.84, so the scale is 0.84 and the art is 840×168.
    const qreal scale = std::max(size.width() / natural.width(), size.height() / natural.height());
    const QSizeF scaled = natural * scale;
    QPainter painter(&pixmap);
    // A scaled side larger than the bar gives a negative offset, so the overflow is cropped
    // equally on both edges; in the 840-wide example, 20 pixels are lost on each side.
    renderer.render(&painter, QRectF(QPointF((size.width() - scaled.width()) / 2,
                                             (size.height() - scaled.height()) / 2),
                                     scaled));
    // A deep veil keeps the white title and the controls readable over the artwork.
    QLinearGradient veil(0, 0, 0, size.height());
    // The veil's alpha rises from 120 at the top to 165 at the bottom, behind the controls.
    veil.setColorAt(0, QColor(30, 4, 70, 120));
    veil.setColorAt(1, QColor(30, 4, 70, 165));
    painter.fillRect(QRect(QPoint(0, 0), size), veil);
    return pixmap;
}
} // namespace

// The bar keeps references to the services, so they must outlive it; the flow pointer and the
// playlist-flow maker are taken over from the parts.
DownloadBar::DownloadBar(DownloadBarParts parts, QWidget *parent)
    : QWidget(parent), m_provider(parts.provider), m_store(parts.store), m_storage(parts.storage),
      m_flow(parts.flow), m_newPlaylistFlow(std::move(parts.newPlaylistFlow))
{
    // Reparenting makes the bar own the flow, which is then deleted with the bar.
    m_flow->setParent(this);
    setObjectName(QStringLiteral("DownloadBar"));
    // With a fixed vertical policy, the bar does not grow when the window does; the minimum keeps
    // the banner at least bannerHeight tall.
    setMinimumHeight(bannerHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("DownloadBarTitle"));
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(30);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    // An ignored horizontal policy lets the label be narrower than its text, so updateTitle can
    // elide the name instead of widening the bar.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Left in every language, as the whole layout is (right-to-left text would align right).
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    // The filter catches the label's resizes so the eliding is redone at each new width.
    m_title->installEventFilter(this);

    m_link = new LinkInputField(m_provider, this);
    m_moreSetting = new MoreSettingButton(this);
    m_convert = new ButtonConvertVideo(this);

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(10);
    // A stretch factor of 1 gives the link field all of the row's spare width.
    bottom->addWidget(m_link, 1);
    bottom->addWidget(m_moreSetting);
    bottom->addWidget(m_convert);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->addWidget(m_title);
    // The stretch keeps the title at the top and the control row at the bottom of the banner.
    column->addStretch(1);
    column->addLayout(bottom);

    setTabOrder(m_link->pasteButton(), m_link->lineEdit());
    setTabOrder(m_link->lineEdit(), m_link->formatButton());
    setTabOrder(m_link->formatButton(), m_moreSetting);
    setTabOrder(m_moreSetting, m_convert);

    // The format button shows the flow's current choice, and it is refreshed on every
    // configChanged, including changes made through the flyouts.
    m_link->formatButton()->setConfig(m_flow->config());
    connect(m_flow, &DownloadFlow::configChanged, this,
            [this] { m_link->formatButton()->setConfig(m_flow->config()); });
    // Each edit of the link field is passed on to the flow as its current link.
    connect(m_link, &LinkInputField::linkChanged, m_flow, &DownloadFlow::setYtUrl);
    connect(m_link->formatButton(), &ButtonFormatDownload::clicked, this, &DownloadBar::onShowFormatOptionFlyout);
    connect(m_moreSetting, &MoreSettingButton::clicked, this, &DownloadBar::onShowMoreSettingFlyout);
    connect(m_convert, &ButtonConvertVideo::convertPressed, this, &DownloadBar::onConvertPressed);
    connect(m_flow, &DownloadFlow::downloadQueued, this, &DownloadBar::downloadQueued);
    // Any new link of this window that cannot be resolved, also one started from a page that
    // has gone since (starting a download moves to the Download folder).
    connect(&parts.downloads, &DownloadManager::linkUnresolved, this,
            [this](qint64, const QString &error) { showDialogErrorPath(error); });
    connect(m_link, &LinkInputField::severalLinksPasted, this, &DownloadBar::offerLinks);
    // Offers from the provider and multi-link pastes both end in offerLinks; takeOfferedLinks
    // ignores an offer while the bar is hidden.
    connect(&m_provider, &DownloadProvider::linksOffered, this, &DownloadBar::takeOfferedLinks);
    // Found once yt-dlp named the media: the record made for it is gone already.
    connect(m_flow, &DownloadFlow::alreadyInLibrary, this, [this](qint64 presentId, const QString &link, bool inBatch) {
        // Inside a batch, no dialog is opened; a skipped link is counted with an info bar for one
        // item.
        if (inBatch) {
            InfoBar::display(this, l10n().alreadyInLibrarySkipped().arg(1), InfoBar::Severity::info);
            return;
        }
        // A failed read is only logged, and a record that is no longer found opens no dialog.
        try {
            if (const std::optional<YdlFile> present = m_store.getFile(presentId))
                askAlreadyInLibrary(*present, link);
        } catch (const std::exception &error) {
            qWarning() << "Cannot read the record found in the library:" << error.what();
        }
    });
}

void DownloadBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Links offered while the bar was hidden are picked up once it is shown.
    takeOfferedLinks();
}

void DownloadBar::takeOfferedLinks()
{
    // Offers stay with the provider until the bar is visible, and showEvent takes them then.
    if (!isVisible())
        return;
    const QString text = m_provider.takeOfferedLinks();
    if (!text.isEmpty())
        offerLinks(text);
}

void DownloadBar::offerLinks(const QString &text)
{
    LinkBatch batch = LinkBatch::parse(text);
    if (!batch.hasSeveralLinks()) {
        // With no links, value(0) yields an empty string, which clears the field.
        m_link->setText(batch.links.value(0));
        return;
    }
    // Only one batch dialog is open at a time; closing the old one deletes it because of
    // WA_DeleteOnClose, which nulls the QPointer.
    if (m_batchDialog)
        m_batchDialog->close();
    auto *dialog = new BatchDownloadDialog(std::move(batch), window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_batchDialog = dialog;
    connect(dialog, &BatchDownloadDialog::downloadRequested, this, &DownloadBar::onBatchChosen);
    dialog->open();
}

void DownloadBar::onBatchChosen(const QStringList &links)
{
    DownloadFlow::BatchResult result;
    try {
        // If storing fails, nothing is counted and the user sees the error bar instead.
        result = m_flow->queueBatch(links);
    } catch (const std::exception &error) {
        qWarning() << "Cannot store the batch:" << error.what();
        InfoBar::display(this, l10n().error(), InfoBar::Severity::error, QString::fromUtf8(error.what()));
        return;
    }
    // A playlist is no one media: said with its links, which a person may paste one at a time.
    if (!result.playlists.isEmpty())
        InfoBar::display(this, l10n().playlistsInBatchSkipped().arg(result.playlists.size()),
                         InfoBar::Severity::warning, result.playlists.join(QLatin1Char('\n')), 0);
    else if (!result.present.isEmpty())
        InfoBar::display(this, l10n().alreadyInLibrarySkipped().arg(result.present.size()), InfoBar::Severity::info);
}

void DownloadBar::askAlreadyInLibrary(const YdlFile &present, const QString &link)
{
    // Only one such dialog is kept open; a new match replaces the one shown before.
    if (m_alreadyDialog)
        m_alreadyDialog->close();
    auto *dialog = new AlreadyInLibraryDialog(present.shownTitle(), present.path, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_alreadyDialog = dialog;
    // The path is copied into the lambda because `present` is only a reference that need not live
    // as long as the dialog.
    const QString path = present.path;
    connect(dialog, &AlreadyInLibraryDialog::answered, this, [this, path, link](AlreadyInLibraryDialog::Answer answer) {
        // "Open" uses the replaceable opener, and "Download again" stores a fresh record that
        // ignores the library; any other answer does nothing.
        if (answer == AlreadyInLibraryDialog::Answer::open)
            m_openFile(path);
        else if (answer == AlreadyInLibraryDialog::Answer::downloadAgain)
            startDownload(link, true);
    });
    dialog->open();
}

DownloadBar::~DownloadBar() = default;

void DownloadBar::retranslate()
{
    m_link->retranslate();
    // The format button's text is built from the current config, so it is passed again for the new
    // language.
    m_link->formatButton()->retranslate(m_flow->config());
    m_moreSetting->retranslate();
    m_convert->retranslate();
}

void DownloadBar::setFolderName(const QString &name)
{
    m_folderName = name;
    // The full name goes to the tooltip and accessible name, while the label itself may show a
    // shortened one.
    m_title->setToolTip(name);
    m_title->setAccessibleName(name);
    updateTitle();
}

void DownloadBar::updateTitle()
{
    // The text is cut at the right to fit the label's current width, which is why it is redone on
    // every resize of the label.
    m_title->setText(m_title->fontMetrics().elidedText(m_folderName, Qt::ElideRight, m_title->width()));
}

void DownloadBar::onConvertPressed()
{
    const QString text = m_link->text();
    if (!text.isEmpty()) {
        // The field's text is set on the flow first so that the download uses the link as the flow
        // stores it.
        m_flow->setYtUrl(text);
        // The link is handed over before the field is emptied.
        onDownload(m_flow->config().ytUrl);
        // Both the field and the flow's link are emptied only after the download has been started.
        m_link->setText(QString());
        m_flow->setYtUrl(QString());
        return;
    }
    // With an empty field, the cleaned clipboard goes into the field only if validateUrl accepts
    // it, while the flow takes it either way; a second press then downloads whatever the field
    // holds.
    const QString clipboard = LinkInputField::cleanLink(QGuiApplication::clipboard()->text());
    m_link->setText(validateUrl(clipboard) ? clipboard : QString());
    m_flow->setYtUrl(clipboard);
}

void DownloadBar::onDownload(const QString &link)
{
    qCDebug(lcWindow).noquote() << QStringLiteral("handle download video: ") + link;
    // Texts that are not downloadable links are dropped without any message.
    if (!DownloadFlow::isDownloadableLink(link))
        return;
    if (DownloadFlow::isPlaylistLink(link)) {
        Q_EMIT playlistRequested(link);
        // Listing runs detached, so onDownload returns at once; the coroutine reports through
        // loadingChanged and dialogs.
        runDetached(onDownloadList(link), QStringLiteral("Playlist"));
        return;
    }
    onDownloadVideo(link);
}

QCoro::Task<void> DownloadBar::onDownloadList(QString link)
{
    qCDebug(lcWindow) << "Listing the playlist";
    // m_playlist stays set from the start of a listing until its dialog is destroyed, so a second
    // playlist is refused in that time.
    if (m_playlist)
        co_return; // one playlist at a time: the explorer is blocked while it is listed
    // The guard detects that the bar was destroyed while the fetch was awaited.
    QPointer<DownloadBar> self(this);
    // A flow per playlist, on the tools in force now; it keeps the playlist's title for the
    // folder its entries go to.
    PlaylistFlow *playlist = m_newPlaylistFlow(*m_flow, this);
    // The pointer is set before the await, so a call made during the fetch already sees a playlist
    // in progress.
    m_playlist = playlist;
    Q_EMIT loadingChanged(true);
    std::optional<PlaylistPage> page;
    try {
        auto fetching = playlist->fetchPlaylist(link);
        // A thrown error leaves `page` empty, which leads to the error dialog below.
        page = co_await fetching;
    } catch (const std::exception &error) {
        qCDebug(lcWindow) << "Cannot list the playlist:" << error.what();
    }
    // The playlist flow is a child of the bar, so it went away with it; nothing is left to clean
    // up.
    if (!self)
        co_return;
    Q_EMIT loadingChanged(false);
    if (!page) {
        // deleteLater nulls m_playlist once it runs, which allows a new playlist afterwards.
        playlist->deleteLater();
        showDialogErrorPath();
        co_return;
    }
    // Loading more entries through a flow that has been deleted throws rather than touching freed
    // memory.
    QPointer<PlaylistFlow> flow(playlist);
    auto *dialog = new ListVideoInPlaylist(
        *page, [self](QList<VideoInfo> chosen) { if (self) self->onSelectedPlaylist(chosen); },
        [flow, link](int start) -> QCoro::Task<PlaylistPage> {
            if (!flow)
                throw std::runtime_error("the playlist is gone");
            return flow->fetchMore(link, start);
        },
        window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (m_thumbnails)
        dialog->setThumbnailSource(m_thumbnails);
    // The flow goes with the dialog; a query still running is stopped.
    connect(dialog, &QObject::destroyed, playlist, [playlist] {
        playlist->cancel();
        playlist->deleteLater();
    });
    m_playlistDialog = dialog;
    dialog->open();
}

void DownloadBar::onSelectedPlaylist(const QList<VideoInfo> &selection)
{
    // A choice that arrives after the flow is gone is ignored.
    if (!m_playlist)
        return;
    try {
        // The subfolder setting is read at the time of the choice, and links the library already
        // holds are counted in an info bar.
        const PlaylistFlow::Added added = m_playlist->onSelectedPlaylist(selection, m_storage.isCreateSubFolder());
        if (!added.linked.isEmpty())
            InfoBar::display(this, l10n().alreadyInLibrarySkipped().arg(added.linked.size()), InfoBar::Severity::info);
    } catch (const std::exception &error) {
        qWarning() << "Cannot store the playlist's downloads:" << error.what();
        InfoBar::display(this, l10n().error(), InfoBar::Severity::error, QString::fromUtf8(error.what()));
    }
}

void DownloadBar::onDownloadVideo(const QString &link)
{
    try {
        // Read from the library now: a record `lumora` made a moment ago counts.
        if (const std::optional<YdlFile> present = m_flow->presentCopy(link)) {
            askAlreadyInLibrary(*present, link);
            return;
        }
    } catch (const std::exception &error) {
        qWarning() << "Cannot look for the link in the library:" << error.what();
    }
    startDownload(link, false);
}

void DownloadBar::startDownload(const QString &link, bool again)
{
    qCDebug(lcWindow) << "Making the new record";
    // The record is built first, and only one that has been stored is handed on to be downloaded.
    YdlFile record = m_flow->newRecordFor(link);
    try {
        m_flow->onAddListDownloadItem(record);
    } catch (const std::exception &error) {
        // The library could not take the record (disk full, database locked): nothing was
        // queued, and the user is told so instead of seeing nothing happen.
        qWarning() << "Cannot store the new download:" << error.what();
        InfoBar::display(this, l10n().error(), InfoBar::Severity::error, QString::fromUtf8(error.what()));
        return;
    }
    // A first download skips media already present, while "download again" (again = true) passes
    // false so that it downloads anyway.
    downloadRecord(record, !again);
}

void DownloadBar::downloadRecord(const YdlFile &record, bool skipPresent)
{
    // Runs on by itself until the download ends; it reports through the flow's signals, and
    // what it throws is logged.
    runDetached(m_flow->downloadRecord(record, skipPresent), QStringLiteral("Download of record %1").arg(record.id));
}

void DownloadBar::onShowFormatOptionFlyout()
{
    // Each opening builds a new chooser from the current config, after closing any flyout already
    // open.
    if (m_formatFlyout)
        m_formatFlyout->close();
    auto *chooser = new DropDownChooseFormat(m_flow->config());
    auto *flyout = new Flyout(chooser, m_link->formatButton(), Flyout::Placement::bottomCenter);
    flyout->setObjectName(QStringLiteral("FormatFlyout"));
    flyout->setAccessibleName(l10n().format());
    flyout->setMaximumHeight(400);
    connect(chooser, &DropDownChooseFormat::closeRequested, flyout, &QWidget::close);
    // Choices go to the flow, whose configChanged then refreshes the format button.
    connect(chooser, &DropDownChooseFormat::videoFormatChosen, m_flow, &DownloadFlow::setVideoFormat);
    connect(chooser, &DropDownChooseFormat::audioFormatChosen, m_flow, &DownloadFlow::setAudioFormat);
    m_formatFlyout = flyout;
    flyout->open();
}

void DownloadBar::onShowMoreSettingFlyout()
{
    // As with the format flyout, only one flyout is kept open and its values are read from the
    // config at opening.
    if (m_moreSettingFlyout)
        m_moreSettingFlyout->close();
    auto *settings = new MoreSettingFlyout(m_flow->config());
    auto *flyout = new Flyout(settings, m_moreSetting, Flyout::Placement::bottomLeft);
    flyout->setObjectName(QStringLiteral("MoreSettingFlyoutPanel"));
    flyout->setAccessibleName(l10n().moreSetting());
    connect(settings, &MoreSettingFlyout::closeRequested, flyout, &QWidget::close);
    connect(settings, &MoreSettingFlyout::videoSizeChosen, m_flow, &DownloadFlow::setVideoSize);
    connect(settings, &MoreSettingFlyout::audioBitrateChosen, m_flow, &DownloadFlow::setAudioBitrate);
    connect(settings, &MoreSettingFlyout::startTimeChanged, m_flow, &DownloadFlow::setStartTime);
    connect(settings, &MoreSettingFlyout::endTimeChanged, m_flow, &DownloadFlow::setEndTime);
    connect(settings, &MoreSettingFlyout::useStartTimeChanged, m_flow, &DownloadFlow::setUseStartTime);
    connect(settings, &MoreSettingFlyout::useEndTimeChanged, m_flow, &DownloadFlow::setUseEndTime);
    m_moreSettingFlyout = flyout;
    flyout->open();
}

void DownloadBar::showDialogErrorPath(const QString &error)
{
    // Several failing links show one dialog, not a pile of them.
    if (m_errorDialog) {
        m_errorDialog->raise();
        return;
    }
    // The sentence a row would show; a failure of no known kind has only the tools' words.
    QString detail;
    // With no error text, the dialog shows no detail at all.
    if (!error.isEmpty()) {
        const FailureKind kind = FailureClassifier::kindOf(error);
        // An unknown kind shows only the first line of the tools' first error, because section(…,
        // 0, 0) keeps the text before the first newline.
        detail = kind == FailureKind::unknown ? YtDlpOutput::errorFirst(error).section(QLatin1Char('\n'), 0, 0)
                                              : FailureTexts::sentence(kind);
    }
    auto *dialog = new ContentDialogErrorPath(window(), detail);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_errorDialog = dialog;
    dialog->open();
}

void DownloadBar::paintEvent(QPaintEvent *)
{
    // The banner is rebuilt only when its pixel size changes, as after a resize or a move to a
    // screen with a different pixel ratio.
    if (m_banner.size() != size() * devicePixelRatioF())
        m_banner = coverBanner(size(), devicePixelRatioF());
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_banner);
}

bool DownloadBar::eventFilter(QObject *watched, QEvent *event)
{
    // The event is always passed on, never consumed; the filter only re-elides the title after the
    // resize.
    if (watched == m_title && event->type() == QEvent::Resize)
        updateTitle();
    return QWidget::eventFilter(watched, event);
}
