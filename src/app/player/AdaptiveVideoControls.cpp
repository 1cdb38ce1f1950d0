// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/AdaptiveVideoControls.h"

#include "base/Localization.h"
#include "player/PlayerIconButton.h"
#include "player/PlayerTimeText.h"
#include "player/SeekBar.h"
#include "player/VideoEngine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QSlider>
#include <cmath>

// Builds the row and ties each control to the engine, and the engine's signals back to the
// display. It then draws the present state and starts the hide countdown.
AdaptiveVideoControls::AdaptiveVideoControls(VideoEngine &engine, QWidget *parent) : QWidget(parent), m_engine(engine)
{
    setObjectName(QStringLiteral("AdaptiveVideoControls"));
    setAccessibleName(l10n().videoControls());
    setFixedHeight(48);
    // Light on the dark picture, whatever the theme.
    QPalette light = palette();
    light.setColor(QPalette::Text, Qt::white);
    light.setColor(QPalette::WindowText, Qt::white);
    light.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 160));
    setPalette(light);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(6);
    // The icon and name given here are replaced by showPaused() at the end of the constructor.
    m_playPause = new PlayerIconButton(QStringLiteral("assets/svg/ic_pause.svg"), 22, l10n().pause(), this);
    m_seek = new SeekBar(l10n().videoPosition(), this);
    m_time = new QLabel(this);
    m_time->setObjectName(QStringLiteral("VideoTime"));
    m_volumeButton = new PlayerIconButton(QStringLiteral("assets/svg/ic_volume.svg"), 20, l10n().mute(), this);
    m_volume = new QSlider(Qt::Horizontal, this);
    m_volume->setRange(0, 100);
    m_volume->setFixedWidth(80);
    // With tab focus only, clicking the slider leaves keyboard focus where it was.
    m_volume->setFocusPolicy(Qt::TabFocus);
    m_volume->setAccessibleName(l10n().volume());
    m_subtitles = new PlayerIconButton(QStringLiteral("assets/svg/ic_subtitles.svg"), 20, l10n().hideSubtitles(), this);
    m_subtitles->setObjectName(QStringLiteral("SubtitlesButton"));
    m_fullScreen = new PlayerIconButton(QStringLiteral("assets/svg/ic_fullscreen.svg"), 20, l10n().fullScreen(), this);
    row->addWidget(m_playPause);
    row->addWidget(m_seek, 1);
    row->addWidget(m_time);
    row->addWidget(m_volumeButton);
    row->addWidget(m_volume);
    row->addWidget(m_subtitles);
    row->addWidget(m_fullScreen);

    connect(m_playPause, &QToolButton::clicked, this, [this] { m_engine.setPaused(!m_engine.isPaused()); });
    connect(m_seek, &SeekBar::fractionChosen, this, [this](double fraction) {
        // Seeking needs a known duration. A fraction of 0.5 with a duration of 90000 seeks to
        // 45000.
        if (const auto duration = m_engine.duration())
            m_engine.seek(std::llround(fraction * double(*duration)));
    });
    // The hide countdown restarts when the bar is let go, so the two seconds count from the
    // release.
    connect(m_seek, &QSlider::sliderReleased, this, &AdaptiveVideoControls::wake);
    // The slider moves in hundredths of the volume, so 40 sets it to 0.4.
    connect(m_volume, &QSlider::valueChanged, this, [this](int value) { m_engine.setVolume(value / 100.0); });
    // Muting sets 0 and unmuting sets full volume, not the level from before.
    connect(m_volumeButton, &QToolButton::clicked, this,
            [this] { m_engine.setVolume(m_engine.volume() != 0.0 ? 0.0 : 1.0); });
    connect(m_subtitles, &QToolButton::clicked, this, &AdaptiveVideoControls::toggleSubtitles);
    connect(m_fullScreen, &QToolButton::clicked, this, &AdaptiveVideoControls::fullScreenRequested);
    // A change in either position or duration redraws both the time text and the bar.
    connect(&m_engine, &VideoEngine::positionChanged, this, &AdaptiveVideoControls::showTimes);
    connect(&m_engine, &VideoEngine::durationChanged, this, &AdaptiveVideoControls::showTimes);
    connect(&m_engine, &VideoEngine::pausedChanged, this, &AdaptiveVideoControls::showPaused);
    connect(&m_engine, &VideoEngine::volumeChanged, this, &AdaptiveVideoControls::showVolume);

    // The timer is single-shot: each wake() restarts it, so the controls hide two seconds after
    // the last wake.
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(hideAfterMs);
    connect(&m_hideTimer, &QTimer::timeout, this, [this] {
        // While the seek bar is held, the countdown starts over instead of hiding, and the check
        // repeats after another interval.
        if (m_seek->isSliderDown()) {
            m_hideTimer.start();
            return;
        }
        hide();
        Q_EMIT shownChanged(false);
    });
    // The engine sends its signals only on change, so the present state is drawn once here.
    showTimes();
    showPaused();
    showVolume();
    // This starts the countdown, so the controls go away even if the pointer never moves.
    wake();
}

void AdaptiveVideoControls::wake()
{
    // Only hidden controls are shown, raised over the picture and announced; visible ones just
    // have their countdown restarted.
    if (isHidden()) {
        show();
        raise();
        Q_EMIT shownChanged(true);
    }
    m_hideTimer.start();
}

void AdaptiveVideoControls::retranslate()
{
    setAccessibleName(l10n().videoControls());
    m_seek->setAccessibleName(l10n().videoPosition());
    m_volume->setAccessibleName(l10n().volume());
    // Names that depend on state are redone through the show functions, which pick the text from
    // the current state.
    showPaused();
    showVolume();
    showSubtitleState();
}

void AdaptiveVideoControls::toggleSubtitles()
{
    m_subtitlesShown = !m_subtitlesShown;
    // Hidden, they stay selected and decoded: shown again, they are there at once.
    m_engine.setProperty(QStringLiteral("sub-visibility"), m_subtitlesShown ? QStringLiteral("yes") : QStringLiteral("no"));
    // The icon and the button's name follow the new state.
    showSubtitleState();
}

void AdaptiveVideoControls::showSubtitleState()
{
    m_subtitles->setAsset(m_subtitlesShown ? QStringLiteral("assets/svg/ic_subtitles.svg")
                                           : QStringLiteral("assets/svg/ic_subtitles_off.svg"));
    m_subtitles->setName(m_subtitlesShown ? l10n().hideSubtitles() : l10n().showSubtitles());
}

void AdaptiveVideoControls::setFullScreenShown(bool fullScreen)
{
    m_fullScreen->setAsset(fullScreen ? QStringLiteral("assets/svg/ic_exit_fullscreen.svg")
                                      : QStringLiteral("assets/svg/ic_fullscreen.svg"));
    m_fullScreen->setName(fullScreen ? l10n().leaveFullScreen() : l10n().fullScreen());
}

void AdaptiveVideoControls::setCompact(bool compact)
{
    // Only the slider is hidden; the mute button stays.
    m_volume->setVisible(!compact);
}

void AdaptiveVideoControls::showTimes()
{
    const std::optional<qint64> position = m_engine.position();
    const std::optional<qint64> duration = m_engine.duration();
    // With a duration but no position yet, the time reads from 0. Without a duration, the text is
    // empty.
    m_time->setText(duration ? playerTimeText(position.value_or(0)) + QStringLiteral(" / ") + playerTimeText(duration)
                             : QString());
    double fraction = 0.0;
    // This guards against a missing or zero duration. A position of 30000 in a duration of 120000
    // puts the bar at 0.25.
    if (position && duration && *duration > 0)
        fraction = double(*position) / double(*duration);
    m_seek->setFraction(fraction);
    // Without a duration, the bar cannot be used to seek.
    m_seek->setEnabled(duration.has_value());
}

void AdaptiveVideoControls::showPaused()
{
    const bool paused = m_engine.isPaused();
    m_playPause->setAsset(paused ? QStringLiteral("assets/svg/ic_play.svg") : QStringLiteral("assets/svg/ic_pause.svg"));
    m_playPause->setName(paused ? l10n().play() : l10n().pause());
}

void AdaptiveVideoControls::showVolume()
{
    const double volume = m_engine.volume();
    // The blocker stops valueChanged while the slider follows the engine, so the value is not sent
    // back as a new setVolume.
    const QSignalBlocker blocker(m_volume);
    // A volume of 0.37 shows as 37.
    m_volume->setValue(int(std::lround(volume * 100)));
    m_volumeButton->setAsset(volume == 0.0 ? QStringLiteral("assets/svg/ic_volume_mute.svg")
                                           : QStringLiteral("assets/svg/ic_volume.svg"));
    m_volumeButton->setName(volume == 0.0 ? l10n().unmute() : l10n().mute());
}

void AdaptiveVideoControls::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The gradient runs from clear at the top to black at 170 alpha at the bottom, so the white
    // controls stay readable on bright pictures.
    QLinearGradient shade(0, 0, 0, height());
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(1, QColor(0, 0, 0, 170));
    painter.fillRect(rect(), shade);
}
