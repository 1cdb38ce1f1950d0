// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/MiniSizeVideo.h"

#include "base/Localization.h"
#include "base/Router.h"
#include "player/AdaptiveVideoControls.h"
#include "player/PlayerColors.h"
#include "player/PlayerFileList.h"
#include "player/PlayerIconButton.h"
#include "player/VideoFrame.h"
#include "player/VideoPlayerProvider.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QVBoxLayout>

// Builds a column of the video frame, a 50-high title bar and a trailing stretch that setList
// later swaps for the list. It watches both the frame and the host. It ends hidden; place() then
// shows the box only if the provider has mini-size playing on.
MiniSizeVideo::MiniSizeVideo(VideoPlayerProvider &video, Router &router, QWidget *host)
    : QWidget(host), m_video(video), m_router(router), m_host(host)
{
    setObjectName(QStringLiteral("MiniSizeVideo"));
    setAccessibleName(l10n().miniPlayer());
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(1, 1, 1, 1);
    m_column->setSpacing(0);

    m_frame = new VideoFrame(m_video, this);
    // The fixed 250-high picture plus the 50-high bar plus the 1-pixel margins above and below
    // make exactly collapsedHeight: 250 + 50 + 2 = 302.
    m_frame->setFixedHeight(videoHeight);
    m_frame->controls()->setCompact(true);
    // Parented to the frame so they lie over the picture; they stay hidden until the pointer
    // enters the frame (setPointerOver).
    m_close = new PlayerIconButton(QStringLiteral("assets/svg/ic_close.svg"), 16, l10n().closeVideo(), m_frame);
    m_expand = new PlayerIconButton(QStringLiteral("assets/svg/ic_expand.svg"), 16, l10n().openVideoScreen(), m_frame);
    for (PlayerIconButton *button : {m_close, m_expand}) {
        button->setObjectName(QStringLiteral("VideoOverlayButton"));
        button->setFixedSize(28, 28);
        // Light on the dark picture, whatever the theme.
        button->setIconColor(Qt::white);
        button->hide();
        m_frame->addOverlay(button);
    }
    // The frame's resizes place the close button, and its enter and leave events show or hide both
    // overlay buttons.
    m_frame->installEventFilter(this);
    m_column->addWidget(m_frame);

    // Title bar, 50 high.
    auto *bar = new QWidget(this);
    bar->setFixedHeight(50);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(10, 4, 6, 4);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    m_title = new QLabel(bar);
    m_title->setObjectName(QStringLiteral("MiniPlayerTitle"));
    m_title->setTextFormat(Qt::PlainText);
    // With an ignored width policy and a minimum of 1, a long title cannot widen the bar;
    // showTitle elides it to the label's width instead.
    m_title->setMinimumWidth(1);
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont titleFont = m_title->font();
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    m_subtitle = new QLabel(bar);
    m_subtitle->setObjectName(QStringLiteral("MiniPlayerSubtitle"));
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    barRow->addLayout(texts, 1);
    m_listButton = new PlayerIconButton(QStringLiteral("assets/svg/ic_chevron_up.svg"), 18, QString(), bar);
    barRow->addWidget(m_listButton);
    m_column->addWidget(bar);
    // Must stay the column's last item: setList deletes the last item to put the list in its
    // place.
    m_column->addStretch(1);

    connect(m_close, &QToolButton::clicked, &m_video, &VideoPlayerProvider::stopPlayingVideo);
    // Mini-size playing is turned off before the video route is pushed.
    connect(m_expand, &QToolButton::clicked, this, [this] {
        m_video.setIsMiniSizePlayingVideo(false);
        m_router.push(Router::video(0, 0));
    });
    connect(m_listButton, &QToolButton::clicked, this, [this] { setListExpanded(!m_expanded); });
    // Every playback state change re-runs place(), which is where the box appears or disappears.
    connect(&m_video, &VideoPlayback::stateChanged, this, &MiniSizeVideo::place);
    connect(&m_video, &VideoPlayback::playingFileChanged, this, &MiniSizeVideo::showTitle);

    // Drives the boxHeight property, so each animation step goes through setBoxHeight and moves
    // the box.
    m_animation = new QPropertyAnimation(this, "boxHeight", this);
    m_animation->setDuration(animationMs);
    m_animation->setEasingCurve(QEasingCurve::InOutCubic);
    // Host resizes keep the box anchored at the host's bottom right.
    m_host->installEventFilter(this);
    retranslate();
    showTitle();
    hide();
    place();
}

int MiniSizeVideo::expandedHeight() const
{
    // Host 800 high gives 595; host 400 high gives 195, so the 302 floor applies and the open box
    // is never shorter than the closed one.
    return std::max(collapsedHeight, m_host->height() - 205);
}

void MiniSizeVideo::setListExpanded(bool expanded)
{
    m_expanded = expanded;
    m_listButton->setAsset(expanded ? QStringLiteral("assets/svg/ic_chevron_down.svg")
                                    : QStringLiteral("assets/svg/ic_chevron_up.svg"));
    retranslate();
    follow();
}

void MiniSizeVideo::follow()
{
    // Stopping first and starting from the current m_boxHeight lets a toggle in mid-slide reverse
    // from where the box is rather than jump.
    m_animation->stop();
    m_animation->setStartValue(m_boxHeight);
    m_animation->setEndValue(m_expanded ? expandedHeight() : collapsedHeight);
    m_animation->start();
}

void MiniSizeVideo::setBoxHeight(int height)
{
    m_boxHeight = height;
    place();
}

void MiniSizeVideo::place()
{
    const bool shown = m_video.isMiniSizePlayingVideo();
    // The bottom edge stays fixed and the top moves with the height. For a 1280×800 host, closed:
    // x = 1280 − 10 − 420 = 850, y = 800 − 10 − 302 = 488.
    setGeometry(m_host->width() - margin - boxWidth, m_host->height() - margin - m_boxHeight, boxWidth, m_boxHeight);
    if (shown != isVisible())
        setVisible(shown);
    if (shown)
        raise();
}

void MiniSizeVideo::showTitle()
{
    const auto &file = m_video.playingFile();
    // The summary's title wins; the file's own title is used when that is empty, and the text is
    // empty when nothing plays.
    const QString title = file ? (file->summary().title.isEmpty() ? file->title : file->summary().title) : QString();
    // Keeps the unshortened title on the label; the visible text is only the elided form.
    m_title->setProperty("fullText", title);
    // Before layout the label may be 0 wide, so at least 1 pixel is passed to the elision.
    m_title->setText(m_title->fontMetrics().elidedText(title, Qt::ElideRight, std::max(1, m_title->width())));
    m_title->setToolTip(title);
    m_title->setAccessibleName(title);
}

void MiniSizeVideo::retranslate()
{
    m_subtitle->setText(l10n().playingList());
    if (m_list)
        m_list->view()->setAccessibleName(l10n().playingList());
    setAccessibleName(l10n().miniPlayer());
    m_close->setName(l10n().closeVideo());
    m_expand->setName(l10n().openVideoScreen());
    m_frame->retranslate();
    m_listButton->setName(m_expanded ? l10n().collapseList() : l10n().expandList());
}

void MiniSizeVideo::setList(PlayerFileList *list)
{
    // Given once, in place of the stretch under the title bar.
    Q_ASSERT(list && !m_list);
    // Removes the stretch added by the constructor; a second call would remove the list instead,
    // which the assertion rules out.
    delete m_column->takeAt(m_column->count() - 1);
    m_list = list;
    list->setParent(this);
    list->view()->setAccessibleName(l10n().playingList());
    m_column->addWidget(list, 1);
    // The list is the connections' context, so they end when the list is destroyed.
    connect(&m_video, &VideoPlayerProvider::videoFilesChanged, list, [this] { showPlaylist(); });
    connect(&m_video, &VideoPlayback::playingFileChanged, list, [this] { markPlaying(); });
    connect(&m_video, &VideoPlayerProvider::isPlayingChanged, list, [this] { markPlaying(); });
    showPlaylist();
}

void MiniSizeVideo::showPlaylist()
{
    // The playing mark is set again after the files are replaced.
    m_list->setFiles(m_video.videoFiles());
    markPlaying();
}

void MiniSizeVideo::markPlaying()
{
    m_list->setPlaying(m_video.playingFileId(), m_video.isPlaying());
}

void MiniSizeVideo::setPointerOver(bool over)
{
    m_pointerOver = over;
    m_close->setVisible(over);
    m_expand->setVisible(over);
}

bool MiniSizeVideo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize) {
        // While open and not sliding, a host resize sets the height at once. During a slide the
        // animation keeps its old end value.
        if (m_expanded && m_animation->state() != QAbstractAnimation::Running)
            m_boxHeight = expandedHeight();
        place();
    } else if (watched == m_frame) {
        // Close at the picture's top right, also over the whole screen.
        if (event->type() == QEvent::Resize)
            m_close->move(m_frame->width() - 8 - m_close->width(), 8);
        else if (event->type() == QEvent::Enter)
            setPointerOver(true);
        else if (event->type() == QEvent::Leave)
            setPointerOver(false);
    }
    // The base result is returned, so watched events still reach their targets.
    return QWidget::eventFilter(watched, event);
}

void MiniSizeVideo::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_expand->move(8, 8);
    // The title is elided again for the new width.
    showTitle();
}

void MiniSizeVideo::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PlayerColors colors = PlayerColors::from(palette());
    QPainterPath box;
    // The half-pixel inset keeps the 1-pixel border inside the widget. The corners have a radius
    // of 10.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(box, colors.dark ? colors.panel : colors.background);
    painter.setPen(colors.border);
    painter.drawPath(box);
}
