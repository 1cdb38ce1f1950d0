// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/CurrentTrack.h"

#include "base/Localization.h"
#include "player/AudioPlayer.h"
#include "player/MusicPlayerProvider.h"
#include "player/PlayerColors.h"
#include "player/PlayerIconButton.h"
#include "player/PlayerTimeText.h"
#include "player/SeekBar.h"
#include "player/TrackThumbnail.h"
#include "widgets/ThumbnailCache.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

namespace {
// The play and pause icons are shared by the constructor and showState().
const QString kPlay = QStringLiteral("assets/svg/ic_play.svg");
const QString kPause = QStringLiteral("assets/svg/ic_pause.svg");

// These labels can shrink below their text width (horizontal policy ignored, minimum width 1), so
// long titles never widen the 230-pixel info column. setElidedText() does the cutting.
QLabel *elidingLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setMinimumWidth(1);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// The whole text is kept in the "fullText" property, so a later resize can cut it afresh rather
// than from an already shortened text.
void setElidedText(QLabel *label, const QString &text)
{
    // One line, cut with an ellipsis; the whole text in the tooltip.
    label->setProperty("fullText", text);
    // The text is cut to the label's present width; resizeEvent() cuts again from the full text
    // when the width changes.
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, label->width()));
    label->setToolTip(text);
    label->setAccessibleName(text);
}
} // namespace

// Builds three columns: track info; the controls and time row in the centre; and volume, playing
// list and close. The outer two are both 230 wide, so the centre stays in the middle.
CurrentTrack::CurrentTrack(MusicPlayerProvider &music, std::shared_ptr<ThumbnailCache> thumbnails, QWidget *parent)
    : QWidget(parent), m_music(music), m_thumbnails(std::move(thumbnails))
{
    setObjectName(QStringLiteral("CurrentTrack"));
    setAccessibleName(l10n().player());
    // Strong focus lets the widget take the space key, which keyReleaseEvent() turns into
    // play/pause.
    setFocusPolicy(Qt::StrongFocus);
    // Mouse tracking makes mouseMoveEvent() run without a pressed button, so hovering alone can
    // take focus.
    setMouseTracking(true);
    setFixedHeight(80);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 7, 10, 7);
    row->setSpacing(0);

    // Track info, 230 wide.
    auto *info = new QWidget(this);
    info->setFixedWidth(230);
    auto *infoRow = new QHBoxLayout(info);
    infoRow->setContentsMargins(0, 0, 0, 0);
    infoRow->setSpacing(10);
    m_thumbnail = new TrackThumbnail(QSize(65, 65), 4, info);
    infoRow->addWidget(m_thumbnail);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addStretch();
    // The title and artist texts are set by showTrack(), which runs at the end of the constructor.
    m_title = elidingLabel(info);
    m_title->setObjectName(QStringLiteral("TrackTitle"));
    QFont titleFont = m_title->font();
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    m_artist = elidingLabel(info);
    m_artist->setObjectName(QStringLiteral("TrackArtist"));
    texts->addWidget(m_title);
    texts->addWidget(m_artist);
    texts->addStretch();
    infoRow->addLayout(texts, 1);
    row->addWidget(info);

    // Controls and the time row, centred.
    auto *centre = new QVBoxLayout;
    centre->setSpacing(2);
    auto *controls = new QHBoxLayout;
    controls->setSpacing(14);
    controls->addStretch();
    m_shuffle = new PlayerIconButton(QStringLiteral("assets/svg/ic_shuffle.svg"), 16, l10n().shuffle(), this);
    m_previous = new PlayerIconButton(QStringLiteral("assets/svg/ic_previous.svg"), 20, l10n().previous(), this);
    m_playPause = new PlayerIconButton(kPlay, 30, l10n().play(), this);
    m_next = new PlayerIconButton(QStringLiteral("assets/svg/ic_next.svg"), 20, l10n().next(), this);
    m_loop = new PlayerIconButton(QStringLiteral("assets/svg/ic_loop.svg"), 20, l10n().repeat(), this);
    m_shuffle->setCheckable(true);
    // The "1" is a child of the loop button, sitting on top of it. resizeEvent() sizes it to the
    // button, and showModes() shows it only for repeat-one.
    m_loopOne = new QLabel(QStringLiteral("1"), m_loop);
    // Clicks pass through this overlay to the loop button beneath.
    m_loopOne->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_loopOne->setAlignment(Qt::AlignCenter);
    QFont oneFont = m_loopOne->font();
    oneFont.setPixelSize(10);
    oneFont.setBold(true);
    m_loopOne->setFont(oneFont);
    for (QWidget *button : {static_cast<QWidget *>(m_shuffle), static_cast<QWidget *>(m_previous),
                            static_cast<QWidget *>(m_playPause), static_cast<QWidget *>(m_next), static_cast<QWidget *>(m_loop)})
        controls->addWidget(button, 0, Qt::AlignVCenter);
    controls->addStretch();
    centre->addLayout(controls);
    m_timeRow = new QWidget(this);
    auto *timeRow = new QHBoxLayout(m_timeRow);
    timeRow->setSpacing(8);
    m_positionText = new QLabel(m_timeRow);
    m_positionText->setObjectName(QStringLiteral("TrackPosition"));
    m_seek = new SeekBar(l10n().position(), m_timeRow);
    m_durationText = new QLabel(m_timeRow);
    m_durationText->setObjectName(QStringLiteral("TrackDuration"));
    for (QLabel *label : {m_positionText, m_durationText}) {
        // Both time labels are at least as wide as "00:00:00", so the bar does not shift as the
        // times grow.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00")));
        label->setAlignment(Qt::AlignCenter);
    }
    timeRow->addWidget(m_positionText);
    timeRow->addWidget(m_seek, 1);
    timeRow->addWidget(m_durationText);
    centre->addWidget(m_timeRow);
    row->addLayout(centre, 1);

    // Volume, playing list and close, 230 wide.
    auto *right = new QWidget(this);
    right->setFixedWidth(230);
    auto *rightRow = new QHBoxLayout(right);
    rightRow->setContentsMargins(0, 0, 0, 0);
    rightRow->setSpacing(6);
    auto *volume = new QWidget(right);
    volume->setFixedWidth(160);
    auto *volumeRow = new QHBoxLayout(volume);
    volumeRow->setContentsMargins(0, 0, 0, 0);
    volumeRow->setSpacing(4);
    m_volumeButton = new PlayerIconButton(QStringLiteral("assets/svg/ic_volume.svg"), 20, l10n().mute(), volume);
    m_volume = new QSlider(Qt::Horizontal, volume);
    // The slider moves in hundredths of the player's 0.0 to 1.0 volume.
    m_volume->setRange(0, 100);
    m_volume->setFocusPolicy(Qt::TabFocus);
    m_volume->setAccessibleName(l10n().volume());
    volumeRow->addWidget(m_volumeButton);
    volumeRow->addWidget(m_volume, 1);
    rightRow->addWidget(volume);
    m_playingList = new PlayerIconButton(QStringLiteral("assets/svg/ic_playlist.svg"), 20, l10n().playingList(), right);
    m_playingList->setCheckable(true);
    m_close = new PlayerIconButton(QStringLiteral("assets/svg/ic_close.svg"), 20, l10n().closePlayer(), right);
    rightRow->addWidget(m_playingList);
    rightRow->addWidget(m_close);
    row->addWidget(right);

    // What the controls do.
    connect(m_shuffle, &QToolButton::clicked, &m_music, &MusicPlayerProvider::toggleShuffle);
    connect(m_previous, &QToolButton::clicked, &m_music, &MusicPlayerProvider::previous);
    connect(m_playPause, &QToolButton::clicked, &m_music, &MusicPlayerProvider::playPause);
    connect(m_next, &QToolButton::clicked, &m_music, &MusicPlayerProvider::next);
    connect(m_loop, &QToolButton::clicked, &m_music, &MusicPlayerProvider::handleSetLoopType);
    connect(m_playingList, &QToolButton::clicked, &m_music, &MusicPlayerProvider::toggleShowTrackList);
    connect(m_close, &QToolButton::clicked, &m_music, &MusicPlayerProvider::close);
    // This reference is used only to connect signals; the lambdas fetch m_music.player() each time
    // they run.
    AudioPlayer &player = m_music.player();
    // Dragging pauses, every move seeks, letting go plays on.
    connect(m_seek, &QSlider::sliderPressed, this, [this] {
        // Without a known duration, the bar does nothing: no pause, no seek and no resume.
        if (m_duration)
            m_music.player().pause();
    });
    // A fraction of 0.5 with a duration of 240000 ms seeks to 120000 ms.
    connect(m_seek, &SeekBar::fractionChosen, this, [this](double fraction) {
        if (m_duration)
            m_music.player().seek(std::llround(fraction * double(*m_duration)));
    });
    connect(m_seek, &QSlider::sliderReleased, this, [this] {
        if (m_duration)
            m_music.player().resume();
    });
    // A slider value of 25 sets the volume to 0.25.
    connect(m_volume, &QSlider::valueChanged, this, [this](int value) { m_music.player().setVolume(value / 100.0); });
    connect(m_volumeButton, &QToolButton::clicked, this, [this] {
        // Muting and unmuting: back to full, not to the volume before.
        AudioPlayer &audio = m_music.player();
        audio.setVolume(audio.volume() != 0.0 ? 0.0 : 1.0);
    });

    // What the player tells.
    connect(&player, &AudioPlayer::durationChanged, this, [this](qint64 duration) {
        m_duration = duration;
        showTimes();
    });
    connect(&player, &AudioPlayer::positionChanged, this, [this](qint64 position) { setPosition(position); });
    // The player stops at the end and keeps its source. The card shows it as stopped, with the
    // position and bar back at the start.
    connect(&player, &AudioPlayer::playbackCompleted, this, [this] {
        m_state = PlayerState::stopped;
        setPosition(0);
        showState();
    });
    connect(&player, &AudioPlayer::stateChanged, this, [this](PlayerState state) {
        m_state = state;
        // Playing again clears a failure, so a later retranslate() does not redo the failure text.
        if (state == PlayerState::playing)
            m_failed = false;
        showState();
    });
    connect(&player, &AudioPlayer::volumeChanged, this, &CurrentTrack::showVolume);
    connect(&m_music, &MusicPlayerProvider::playbackFailed, this, &CurrentTrack::showFailure);
    connect(&m_music, &MusicPlayback::currentFileChanged, this, &CurrentTrack::showTrack);
    // Without a cache, nothing is connected and showThumbnail() always clears the picture.
    if (m_thumbnails) {
        // Any picture the cache ends with may be ours, and asking again keeps ours wanted
        // while others load before it.
        connect(m_thumbnails.get(), &ThumbnailCache::ready, this, &CurrentTrack::showThumbnail);
        connect(m_thumbnails.get(), &ThumbnailCache::failed, this, &CurrentTrack::showThumbnail);
    }
    connect(&m_music, &MusicPlayerProvider::shuffleChanged, this, &CurrentTrack::showModes);
    connect(&m_music, &MusicPlayerProvider::loopTypeChanged, this, &CurrentTrack::showModes);
    connect(&m_music, &MusicPlayback::showTrackListChanged, this, &CurrentTrack::showModes);

    // What the player holds now.
    m_state = player.state();
    m_duration = player.duration();
    m_position = player.position();
    showTrack();
    showModes();
    showState();
    showTimes();
    showVolume();
}

void CurrentTrack::showThumbnail()
{
    const auto &file = m_music.currentFile();
    const QString address = file ? file->summary().thumbnail : QString();
    // With no cache, no current file or no thumbnail address, the box is left empty.
    if (!m_thumbnails || address.isEmpty()) {
        m_thumbnail->setPicture({});
        return;
    }
    // The size is asked for in device pixels: 65 by 65 at a ratio of 2.0 asks for 130 by 130.
    const QSize pixels = m_thumbnail->size() * m_thumbnail->devicePixelRatioF();
    // Null while it loads: the box stays empty until `ready` brings us back.
    m_thumbnail->setPicture(m_thumbnails->thumbnail(address, pixels));
}

// Renames the fixed buttons and redoes the ones whose names depend on state.
void CurrentTrack::retranslate()
{
    setAccessibleName(l10n().player());
    m_shuffle->setName(l10n().shuffle());
    m_previous->setName(l10n().previous());
    m_next->setName(l10n().next());
    m_loop->setName(l10n().repeat());
    m_seek->setAccessibleName(l10n().position());
    m_volume->setAccessibleName(l10n().volume());
    m_playingList->setName(l10n().playingList());
    m_close->setName(l10n().closePlayer());
    showModes();
    showState();
    showVolume();
    // showTrack() clears m_failed and restores the artist, so the flag is saved first and the
    // failure text is redone afterwards. showFailure() ignores its message, so an empty one is
    // enough.
    const bool failed = m_failed;
    showTrack();
    if (failed)
        showFailure({});
}

void CurrentTrack::showTrack()
{
    const auto &file = m_music.currentFile();
    // A new or repeated track starts with no failure shown.
    m_failed = false;
    showThumbnail();
    if (!file) {
        setElidedText(m_title, {});
        setElidedText(m_artist, {});
        return;
    }
    const MediaSummary &summary = file->summary();
    setElidedText(m_title, summary.title);
    // Only the first artist is shown; if there is none, the line is empty.
    setElidedText(m_artist, summary.artists.value(0));
    // This clears the red colour that showFailure() may have set.
    m_artist->setStyleSheet({});
    // If the player still holds another source, its times belong to that source, so both are
    // dropped until the new track's signals arrive.
    if (m_music.player().source() != file->path) {
        m_duration.reset();
        m_position.reset();
        showTimes();
    }
}

void CurrentTrack::showFailure(const QString &message)
{
    Q_UNUSED(message)
    const auto &file = m_music.currentFile();
    // Without a current file, there is nothing to mark.
    if (!file)
        return;
    // Said plainly where the artist was: the file is gone, or it cannot be played.
    m_failed = true;
    // A missing file gets one message; a file that exists but cannot be played gets the other.
    const bool gone = !QFileInfo(file->path).isFile();
    setElidedText(m_artist, gone ? l10n().fileDoesNotExist() : l10n().cantResloveMediaSource());
    m_artist->setStyleSheet(QStringLiteral("color: #E5484D;"));
    // The times are dropped, so the bar is disabled and no stale position shows.
    m_duration.reset();
    m_position.reset();
    showTimes();
    showState();
}

void CurrentTrack::showModes()
{
    // The colours come from the palette, so changeEvent() calls this again when the palette
    // changes.
    const PlayerColors colors = PlayerColors::from(palette());
    const QColor grey = colors.secondaryText;
    m_shuffle->setChecked(m_music.isShuffle());
    m_shuffle->setIconColor(m_music.isShuffle() ? colors.accent : grey);
    const int loop = m_music.loopType();
    // Any loop type other than noRepeat lights the loop icon.
    m_loop->setIconColor(loop == MusicPlayerProvider::noRepeat ? grey : colors.accent);
    m_loopOne->setVisible(loop == MusicPlayerProvider::repeatOne);
    // The style is set at every call, so the "1" follows the accent colour of the present palette.
    m_loopOne->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colors.accent.name()));
    // Any value other than repeatOne or repeatAll is described as no repeat.
    m_loop->setAccessibleDescription(loop == MusicPlayerProvider::repeatOne   ? l10n().repeatOne()
                                     : loop == MusicPlayerProvider::repeatAll ? l10n().repeatAll()
                                                                              : l10n().noRepeat());
    m_playingList->setChecked(m_music.isShowTrackList());
    m_playingList->setIconColor(m_music.isShowTrackList() ? colors.accent : grey);
}

void CurrentTrack::showState()
{
    // Only the playing state shows pause; every other state shows play.
    const bool playing = m_state == PlayerState::playing;
    m_playPause->setAsset(playing ? kPause : kPlay);
    m_playPause->setIconColor(playing ? PlayerColors::from(palette()).accent : QColor());
    m_playPause->setName(playing ? l10n().pause() : l10n().play());
}

void CurrentTrack::setPosition(std::optional<qint64> position)
{
    m_position = position;
    showTimes();
}

void CurrentTrack::showTimes()
{
    m_positionText->setText(playerTimeText(m_position));
    m_durationText->setText(playerTimeText(m_duration));
    double fraction = 0.0;
    // The bar moves only for a position strictly inside the track. A position of 60000 in 240000
    // gives 0.25, while 0, or a position at or past the end, leaves the bar at the start.
    if (m_position && m_duration && *m_position > 0 && *m_position < *m_duration)
        fraction = double(*m_position) / double(*m_duration);
    m_seek->setFraction(fraction);
    // Without a duration, the bar cannot be dragged.
    m_seek->setEnabled(m_duration.has_value());
}

void CurrentTrack::showVolume()
{
    const double volume = m_music.player().volume();
    {
        // The blocker holds only while the value is set, so the slider following the player does
        // not call setVolume again.
        const QSignalBlocker blocker(m_volume);
        m_volume->setValue(int(std::lround(volume * 100)));
    }
    m_volumeButton->setAsset(volume == 0.0 ? QStringLiteral("assets/svg/ic_volume_mute.svg")
                                           : QStringLiteral("assets/svg/ic_volume.svg"));
    m_volumeButton->setName(volume == 0.0 ? l10n().unmute() : l10n().mute());
}

void CurrentTrack::keyReleaseEvent(QKeyEvent *event)
{
    // On release, as the button does; held keys repeat nothing.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        m_music.playPause();
        event->accept();
        return;
    }
    // Other keys, and repeated spaces, go on to the base class.
    QWidget::keyReleaseEvent(event);
}

void CurrentTrack::enterEvent(QEnterEvent *event)
{
    // Hovering takes focus, so the space key works without a click first.
    setFocus(Qt::MouseFocusReason);
    QWidget::enterEvent(event);
}

void CurrentTrack::mouseMoveEvent(QMouseEvent *event)
{
    // Focus is taken back on movement if something else took it while the pointer stayed inside.
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    QWidget::mouseMoveEvent(event);
}

void CurrentTrack::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Focus is taken on show, so the space key works at once.
    setFocus(Qt::OtherFocusReason);
}

void CurrentTrack::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The time row keeps a fortieth of the window's width free on each side.
    const int margin = window() ? window()->width() / 40 : 0;
    m_timeRow->layout()->setContentsMargins(margin, 0, margin, 0);
    // The "1" is kept covering the loop button as sizes change.
    m_loopOne->setGeometry(m_loop->rect());
    // Both texts are cut again from their full text at the new width.
    setElidedText(m_title, m_title->property("fullText").toString());
    setElidedText(m_artist, m_artist->property("fullText").toString());
}

void CurrentTrack::changeEvent(QEvent *event)
{
    // Mode and play-button colours come from the palette, so a palette change redraws them.
    if (event->type() == QEvent::PaletteChange) {
        showModes();
        showState();
    }
    QWidget::changeEvent(event);
}

void CurrentTrack::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const PlayerColors colors = PlayerColors::from(palette());
    // Fills the background from the palette's player colours and draws a border line along the top
    // edge.
    painter.fillRect(rect(), colors.background);
    painter.setPen(colors.border);
    painter.drawLine(rect().topLeft(), rect().topRight());
}
