// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/VideoPlayerView.h"

#include "base/Localization.h"
#include "base/Router.h"
#include "data/LibraryStore.h"
#include "player/PlayerFileList.h"
#include "player/PlayerIconButton.h"
#include "player/PlayerParts.h"
#include "player/VideoFrame.h"
#include "player/VideoPlayerProvider.h"
#include "util/LogCategories.h"
#include "widgets/FileMenuActions.h"
#include "widgets/SvgIcon.h"

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// The shortest the video gets before it scrolls away with the column.
constexpr int kCollapsedHeight = 140;
} // namespace

VideoPlayerView::VideoPlayerView(const PlayerParts &parts, Router &router, qint64 fileId, qint64 folderId,
                                 QWidget *parent)
    : QWidget(parent), m_router(router), m_video(*parts.video)
{
    setObjectName(QStringLiteral("VideoPlayerView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header, 55 high.
    auto *header = new QWidget(this);
    header->setFixedHeight(55);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(10, 0, 10, 0);
    headerRow->setSpacing(8);
    m_back = new PlayerIconButton(QStringLiteral("assets/svg/ic_back.svg"), 22, l10n().back(), header);
    auto *logo = new QLabel(header);
    logo->setPixmap(SvgIcon::image(QStringLiteral("assets/images/logo.svg"), 32, devicePixelRatioF()));
    m_logoText = new QLabel(QStringLiteral("Lumora"), header);
    QFont font = m_logoText->font();
    font.setBold(true);
    font.setPixelSize(20);
    m_logoText->setFont(font);
    m_close = new PlayerIconButton(QStringLiteral("assets/svg/ic_close.svg"), 22, l10n().closeVideo(), header);
    headerRow->addWidget(m_back);
    headerRow->addWidget(logo);
    headerRow->addWidget(m_logoText);
    headerRow->addStretch();
    headerRow->addWidget(m_close);
    column->addWidget(header);

    // The scrolling column.
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(m_scroll);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(16, 0, 16, 16);
    m_column->setSpacing(8);
    m_spacer = new QWidget(content);
    // The spacer starts at no height; collapse() grows it as the frame shrinks, so spacer and
    // frame together keep the full height.
    m_spacer->setFixedHeight(0);
    m_frame = new VideoFrame(m_video, content);
    m_caption = new QLabel(content);
    m_caption->setObjectName(QStringLiteral("VideoListCaption"));
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setMinimumWidth(1);
    // With an ignored horizontal policy a long folder name cannot widen the column; showCaption()
    // shortens the text to fit instead.
    m_caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont captionFont = m_caption->font();
    captionFont.setBold(true);
    captionFont.setPixelSize(16);
    m_caption->setFont(captionFont);
    // The caption is cut to its own width, known once the column is laid out.
    m_caption->installEventFilter(this);
    m_list = new PlayerFileList(*parts.store, parts.thumbnails, 1.0, content);
    m_list->setFitsAllRows(true);
    m_menuActions = new FileMenuActions(*parts.store, parts.files, parts.downloads, this, this);
    m_column->addWidget(m_spacer);
    m_column->addWidget(m_frame);
    m_column->addWidget(m_caption);
    m_column->addWidget(m_list);
    m_column->addStretch(1);
    m_scroll->setWidget(content);
    column->addWidget(m_scroll, 1);

    connect(m_back, &QToolButton::clicked, this, &VideoPlayerView::back);
    connect(m_close, &QToolButton::clicked, this, &VideoPlayerView::close);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &VideoPlayerView::collapse);
    // The same signal updates the caption, which shows the folder name, and the list, which shows
    // the folder's videos.
    connect(&m_video, &VideoPlayerProvider::videoFilesChanged, this, &VideoPlayerView::showCaption);
    connect(&m_video, &VideoPlayerProvider::videoFilesChanged, this, &VideoPlayerView::showPlaylist);
    connect(&m_video, &VideoPlayback::playingFileChanged, this, &VideoPlayerView::markPlaying);
    // Rows are marked again both when the playing record changes and when the engine pauses or
    // resumes.
    connect(&m_video, &VideoPlayerProvider::isPlayingChanged, this, &VideoPlayerView::markPlaying);
    connect(m_list, &PlayerFileList::actionRequested, this, &VideoPlayerView::onRowAction);

    // A screen rebuilt in place (theme, language) shows the playback that runs; otherwise
    // the route's record starts (ids 0: the mini player's playback goes on here).
    const bool rebuilt = m_video.isPlayingVideo() && !m_video.isMiniSizePlayingVideo() && m_video.hasFullView();
    m_video.attachFullView(this);
    if (rebuilt)
        m_video.playingVideo(0, 0);
    else
        m_video.playingVideo(fileId, folderId);
    // Filled directly, because the (0, 0) path emits no videoFilesChanged and the view still has
    // to show the current state.
    showCaption();
    showPlaylist();
}

VideoPlayerView::~VideoPlayerView()
{
    // The provider ignores this when another view has attached since.
    m_video.detachFullView(this);
}

void VideoPlayerView::showPlaylist()
{
    m_list->setFiles(m_video.videoFiles());
    markPlaying();
}

void VideoPlayerView::markPlaying()
{
    m_list->setPlaying(m_video.playingFileId(), m_video.isPlaying());
}

void VideoPlayerView::onRowAction(int row, FolderListView::Action action, const QPoint &globalPosition)
{
    const std::optional<YdlFile> file = m_list->fileAt(row);
    switch (action) {
    case FolderListView::Action::open:
        onTapItem(row);
        break;
    case FolderListView::Action::more:
    case FolderListView::Action::contextMenu:
        if (file)
            m_menuActions->handleShowMore(*file, globalPosition, removal(file->id));
        break;
    case FolderListView::Action::remove:
        if (file)
            m_menuActions->handleDeleteFile(removal(file->id));
        break;
    case FolderListView::Action::pause:
    case FolderListView::Action::resume:
    case FolderListView::Action::retry:
    case FolderListView::Action::failureAction:
    case FolderListView::Action::details:
        // The list holds finished records only.
        break;
    }
}

std::function<void()> VideoPlayerView::removal(qint64 fileId)
{
    // The QPointer makes a callback that runs after this view is gone do nothing. The row is
    // looked up by id only when the callback runs, since the list may have changed after the menu
    // opened.
    return [view = QPointer<VideoPlayerView>(this), fileId] {
        if (!view)
            return;
        const QList<YdlFile> &files = view->m_video.videoFiles();
        const auto found = std::find_if(files.cbegin(), files.cend(), [fileId](const YdlFile &file) { return file.id == fileId; });
        if (found != files.cend())
            view->handleRemove(int(found - files.cbegin()));
    };
}

void VideoPlayerView::back()
{
    // Going back keeps the playback, which moves to the mini player; close() stops it instead.
    // When there is nothing to pop, either one lands on the download sidebar.
    m_video.setIsMiniSizePlayingVideo(true);
    if (m_router.canPop())
        m_router.pop();
    else
        m_router.replace(Router::sidebar(RootFolderId::download));
}

void VideoPlayerView::close()
{
    m_video.stopPlayingVideo();
    if (m_router.canPop())
        m_router.pop();
    else
        m_router.replace(Router::sidebar(RootFolderId::download));
}

void VideoPlayerView::onTapItem(int index)
{
    qCDebug(lcPlayer).noquote() << QStringLiteral("onTapItem ") + QString::number(index);
    m_video.jumpIndex(index);
}

void VideoPlayerView::handleRemove(int index)
{
    // Errors thrown by the removal are logged and do not leave this method.
    try {
        onRemoveFile(index);
    } catch (const std::exception &error) {
        qCDebug(lcPlayer) << error.what();
    }
}

void VideoPlayerView::onRemoveFile(int index)
{
    if (index < 0 || index >= m_video.videoFiles().size())
        return;
    const qint64 id = m_video.videoFiles().at(index).id;
    // The explorer's road: a file another record points to stays.
    m_menuActions->removeRecord(id, [view = QPointer<VideoPlayerView>(this)] {
        // When the playback is still active after the removal, it restarts at the playing record
        // with the folder, which rebuilds the playlist from the folder.
        if (view && view->m_video.isPlayingVideo() && view->m_video.videoFolder())
            view->m_video.playingVideo(view->m_video.playingFileId(), view->m_video.videoFolder()->id);
    });
}

void VideoPlayerView::showCaption()
{
    const QString folder = m_video.videoFolder() ? m_video.videoFolder()->name : QString();
    const QString text = l10n().videoListInFolder().arg(folder);
    // The uncut text is kept as a property, while the label shows the shortened text.
    m_caption->setProperty("fullText", text);
    // The width passed is at least 1, since the label can be 0 wide before the layout runs.
    m_caption->setText(m_caption->fontMetrics().elidedText(text, Qt::ElideRight, std::max(1, m_caption->width())));
    m_caption->setToolTip(text);
    m_caption->setAccessibleName(text);
}

void VideoPlayerView::collapse()
{
    // The video keeps its place at the top and shrinks while the column scrolls, until it is
    // as short as it gets; then it scrolls away. The column's height stays the same. In full
    // screen the picture is not in the column: its place keeps the height it had.
    if (m_frame->isFullScreen())
        return;
    // For an 800-high window, full is 520. A scroll offset of 100 gives a frame of 420 and a
    // spacer of 100. An offset of 500 gives a frame of 140 and a spacer of 380. A 200-high window
    // still gives a full height of 140.
    const int full = std::max(kCollapsedHeight, int(window()->height() * 0.65));
    const int offset = m_scroll->verticalScrollBar()->value();
    const int height = std::max(kCollapsedHeight, full - offset);
    m_spacer->setFixedHeight(full - height);
    m_frame->setFixedHeight(height);
}

bool VideoPlayerView::eventFilter(QObject *watched, QEvent *event)
{
    // Each resize of the caption cuts its text again to the new width; the event then goes on
    // unchanged.
    if (watched == m_caption && event->type() == QEvent::Resize)
        showCaption();
    return QWidget::eventFilter(watched, event);
}

void VideoPlayerView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Full height depends on the window's height, so a resize recomputes the frame and cuts the
    // caption again.
    collapse();
    showCaption();
}

void VideoPlayerView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange) {
        // On a palette change the logo text takes the palette's Text colour as its WindowText.
        QPalette text = m_logoText->palette();
        text.setColor(QPalette::WindowText, palette().color(QPalette::Text));
        m_logoText->setPalette(text);
    }
    QWidget::changeEvent(event);
}
