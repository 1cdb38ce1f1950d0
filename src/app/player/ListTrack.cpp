// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/ListTrack.h"

#include "base/Localization.h"
#include "player/MusicPlayerProvider.h"
#include "player/PlayerColors.h"
#include "player/PlayerFileList.h"
#include "player/PlayerIconButton.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QVBoxLayout>

// Builds the header and leaves a stretch under it as the slot that setList later replaces. It then
// ties the panel's height to the list-shown flag through an animation and watches the host for
// resizes. The panel is positioned by hand, not by a layout, and starts hidden at height 0.
ListTrack::ListTrack(MusicPlayerProvider &music, QWidget *host) : QWidget(host), m_music(music), m_host(host)
{
    setObjectName(QStringLiteral("ListTrack"));
    setAccessibleName(l10n().playingList());
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(12, 12, 12, 12);
    m_column->setSpacing(8);
    auto *header = new QHBoxLayout;
    m_header = new QLabel(l10n().nowPlaying().toUpper(), this);
    m_header->setObjectName(QStringLiteral("ListTrackHeader"));
    QFont font = m_header->font();
    font.setPixelSize(22);
    font.setBold(true);
    m_header->setFont(font);
    m_collapse = new PlayerIconButton(QStringLiteral("assets/svg/ic_chevron_down.svg"), 18, l10n().closePlayingList(), this);
    m_collapse->setObjectName(QStringLiteral("OutlinedIconButton"));
    m_collapse->setFixedSize(32, 32);
    header->addWidget(m_header, 1);
    header->addWidget(m_collapse);
    m_column->addLayout(header);
    m_column->addStretch();
    connect(m_collapse, &QToolButton::clicked, &m_music, &MusicPlayerProvider::toggleShowTrackList);

    // The animation writes the panelHeight property, so each frame goes through setPanelHeight and
    // place, which moves the panel and hides it at 0.
    m_animation = new QPropertyAnimation(this, "panelHeight", this);
    m_animation->setDuration(animationMs);
    m_animation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(&m_music, &MusicPlayback::showTrackListChanged, this, &ListTrack::follow);
    // The host's resizes must re-place the panel, because it is anchored to the host's
    // bottom-right corner by hand.
    m_host->installEventFilter(this);
    // With m_panelHeight still 0, place keeps it hidden and gives it a zero-height geometry.
    hide();
    place();
}

int ListTrack::openHeight() const
{
    // For example, a host 800 tall gives 565; a host shorter than 235 gives 0, so the open panel
    // stays invisible.
    return std::max(0, m_host->height() - 235);
}

void ListTrack::setList(PlayerFileList *list)
{
    // Given once, in place of the stretch under the header.
    Q_ASSERT(list && !m_list);
    // Removes the last item, which is the stretch the constructor added; a second call would
    // remove the list instead, hence the assertion.
    delete m_column->takeAt(m_column->count() - 1);
    m_list = list;
    list->setParent(this);
    list->view()->setAccessibleName(l10n().playingList());
    m_column->addWidget(list, 1);
    // The list is the context object, so these connections end when the list is destroyed.
    connect(&m_music, &MusicPlayerProvider::playListChanged, list, [this] { showQueue(); });
    connect(&m_music, &MusicPlayback::currentFileChanged, list, [this] { markPlaying(); });
    connect(&m_music, &MusicPlayerProvider::playerStateChanged, list, [this] { markPlaying(); });
    showQueue();
}

void ListTrack::showQueue()
{
    m_list->setFiles(m_music.playList());
    markPlaying();
}

void ListTrack::markPlaying()
{
    m_list->setPlaying(m_music.currentFileId(), m_music.isPlaying());
}

void ListTrack::follow()
{
    // Restarting from the current height lets a reversal mid-slide continue from where it is. For
    // example, closing at 300 of 565 slides from 300 to 0 over the full 250 ms.
    m_animation->stop();
    m_animation->setStartValue(m_panelHeight);
    m_animation->setEndValue(m_music.isShowTrackList() ? openHeight() : 0);
    m_animation->start();
}

void ListTrack::setPanelHeight(int height)
{
    m_panelHeight = height;
    place();
}

void ListTrack::place()
{
    // Nothing to see or reach while shut.
    setVisible(m_panelHeight > 0);
    // For example, a host of 1200×800 with a height of 565 gives x = 790 and y = 145, so the panel
    // grows upward from 90 above the host's bottom.
    setGeometry(m_host->width() - rightMargin - panelWidth, m_host->height() - bottomMargin - m_panelHeight, panelWidth,
                m_panelHeight);
    // Keeps the panel above sibling pages stacked after it.
    if (isVisible())
        raise();
}

bool ListTrack::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize) {
        // While a slide runs, the animation owns the height and its end value stays as set. Only a
        // panel that is settled open follows the new host height; a closed one stays at 0.
        if (m_animation->state() != QAbstractAnimation::Running && m_music.isShowTrackList())
            m_panelHeight = openHeight();
        place();
    }
    return QWidget::eventFilter(watched, event);
}

void ListTrack::retranslate()
{
    m_header->setText(l10n().nowPlaying().toUpper());
    setAccessibleName(l10n().playingList());
    m_collapse->setName(l10n().closePlayingList());
    if (m_list)
        m_list->view()->setAccessibleName(l10n().playingList());
}

void ListTrack::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PlayerColors colors = PlayerColors::from(palette());
    QPainterPath box;
    // The half-pixel inset keeps the one-pixel antialiased border inside the widget instead of
    // clipped at its edge.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(box, colors.dark ? colors.panel : colors.background);
    painter.setPen(colors.border);
    painter.drawPath(box);
}
