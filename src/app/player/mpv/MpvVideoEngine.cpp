// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/mpv/MpvVideoEngine.h"

#include "platform/ProcessMemory.h"
#include "player/mpv/MpvError.h"
#include "player/mpv/MpvLibrary.h"
#include "player/mpv/MpvSoftwareSurface.h"
#include "player/mpv/MpvVideoSurface.h"
#include "player/mpv/OpenGlRenderer.h"
#include "util/LogCategories.h"

#include <QDebug>
#include <QPalette>
#include <QThreadPool>
#include <QtMath>
#include <algorithm>

// Any output other than "libmpv" leaves surface() a plain black widget and open() never waits for
// drawing.
MpvVideoEngine::MpvVideoEngine(MpvCore::Options options, QObject *parent)
    : VideoEngine(parent), m_options(std::move(options)), m_drawsPicture(m_options.videoOutput == QLatin1String("libmpv")),
      m_requestedRenderer(m_options.videoRenderer)
{
    m_options.keepOpen = false;
}

MpvVideoEngine::~MpvVideoEngine()
{
    // The render context must go before the mpv instance it belongs to.
    delete m_surface.data();
}

MpvCore &MpvVideoEngine::startedCore()
{
    if (m_core)
        return *m_core;
    // A copy, so the stored options keep no volume; mpv counts 0 to 100, so a volume of 0.4 starts
    // the core at 40.
    MpvCore::Options options = m_options;
    options.volume = m_volume * 100.0;
    m_core = std::make_unique<MpvCore>(options);
    // Properties set before this core existed reach it first, in the order they were first set.
    for (const auto &[name, value] : std::as_const(m_properties))
        m_core->setProperty(name, value);
    // Each observed property comes back through propertyChanged to onProperty.
    m_core->observe(QStringLiteral("playlist-pos"), MPV_FORMAT_INT64);
    m_core->observe(QStringLiteral("pause"), MPV_FORMAT_FLAG);
    m_core->observe(QStringLiteral("idle-active"), MPV_FORMAT_FLAG);
    m_core->observe(QStringLiteral("time-pos"), MPV_FORMAT_DOUBLE);
    m_core->observe(QStringLiteral("duration"), MPV_FORMAT_DOUBLE);
    m_core->observe(QStringLiteral("volume"), MPV_FORMAT_DOUBLE);
    connect(m_core.get(), &MpvCore::propertyChanged, this, &MpvVideoEngine::onProperty);
    connect(m_core.get(), &MpvCore::commandFinished, this, &MpvVideoEngine::onCommandFinished);
    connect(m_core.get(), &MpvCore::propertyWritten, this, &MpvVideoEngine::onStepDone);
    connect(m_core.get(), &MpvCore::fileEnded, this, [this](qint64 entry, int reason, int error) {
        // Only a file that ended in an error is reported, and not when the error is the audio
        // output failing to open.
        if (reason != MPV_END_FILE_REASON_ERROR || error == MPV_ERROR_AO_INIT_FAILED)
            return;
        // Entry ids are mapped to playlist positions in onCommandFinished as each loadfile
        // returns.
        const auto known = m_entryIndex.constFind(entry);
        if (known == m_entryIndex.constEnd())
            return; // an entry of a playlist opened before
        const QString location = m_playlist.medias.value(known.value()).location;
        qCDebug(lcPlayer).noquote() << "Cannot play" << location << "-" << mpv().errorString(error);
        Q_EMIT failed(location, QString::fromUtf8(mpv().errorString(error)));
    });
    // No audio device for this core: the next cores do not look for one again.
    const auto keepNullAudio = [this] { m_options.audioOutput = QStringLiteral("null"); };
    // A core that already started with null audio counts at once; a later fallback counts through
    // the signal.
    if (m_core->hasNullAudio())
        keepNullAudio();
    connect(m_core.get(), &MpvCore::fellBackToNullAudio, this, keepNullAudio);
    return *m_core;
}

void MpvVideoEngine::release()
{
    // stop() runs while the core still exists, so its stop command reaches mpv.
    stop();
    // The render context must go before the mpv instance it belongs to.
    delete m_surface.data();
    m_renderer.clear();
    if (!m_core)
        return;
    m_core.reset();
    // With no core, nothing will report these states again, so they are reset here; updatePlaying
    // emits playingChanged(false) if it was playing.
    m_reportedIndex = -1;
    m_paused = false;
    m_idle = true;
    updatePlaying();
    // The core's decoders, buffers and threads are gone: that memory goes back.
    QThreadPool::globalInstance()->start(&ProcessMemory::returnFreeMemory);
}

QWidget *MpvVideoEngine::surface()
{
    // The QPointer turns null once the surface is deleted (by release() or its owner), and the
    // next call builds a new one.
    if (m_surface)
        return m_surface;
    mpv_handle *handle = nullptr;
    if (m_drawsPicture) {
        try {
            handle = startedCore().handle();
        } catch (const MpvError &error) {
            qWarning() << "The video player could not start:" << error.what();
        }
    }
    if (handle) {
        // The environment variable wins over the requested renderer; any value but the two names,
        // empty included, leaves the choice to the display.
        QString renderer = qEnvironmentVariable("LUMORA_VIDEO_RENDERER", m_requestedRenderer);
        const bool named = renderer == QLatin1String("opengl") || renderer == QLatin1String("software");
        if (!named && !renderer.isEmpty())
            qWarning().noquote() << "Unknown video renderer" << renderer
                                 << "(LUMORA_VIDEO_RENDERER takes opengl or software): choosing by the display";
        if (!named) {
            renderer = OpenGlRenderer::isSoftware() ? QStringLiteral("software") : QStringLiteral("opengl");
            qCDebug(lcPlayer).noquote() << "Video is drawn by the" << renderer << "renderer";
        }
        m_renderer = renderer;
        if (renderer == QLatin1String("software")) {
            auto *surface = new MpvSoftwareSurface(handle);
            m_surface = surface;
            // It can draw from the start; a playlist waiting for it starts once this returns.
            if (surface->isReady())
                QMetaObject::invokeMethod(this, &MpvVideoEngine::onDrawingReady, Qt::QueuedConnection);
        } else {
            auto *surface = new MpvVideoSurface(handle);
            // The GL surface makes its context in initializeGL, once it is first shown in a
            // window.
            connect(surface, &MpvVideoSurface::ready, this, &MpvVideoEngine::onDrawingReady);
            m_surface = surface;
        }
    } else {
        // Nothing is drawn (no picture asked for, or mpv cannot start): a black area of the
        // same behaviour.
        m_surface = new QWidget;
        // The same name and pointer tracking as the drawing surfaces, so the rest of the window
        // treats it alike.
        m_surface->setObjectName(QStringLiteral("VideoSurface"));
        m_surface->setMouseTracking(true);
        m_surface->setAutoFillBackground(true);
        QPalette palette = m_surface->palette();
        palette.setColor(QPalette::Window, Qt::black);
        m_surface->setPalette(palette);
    }
    return m_surface;
}

void MpvVideoEngine::onDrawingReady()
{
    Q_EMIT drawingReady();
    // Only when open() held a playlist back for want of a drawing surface.
    if (m_waitingForSurface)
        start();
}

bool MpvVideoEngine::canDraw() const
{
    // The black placeholder widget is no MpvDrawing: it never draws and counts no frames.
    const auto *drawing = dynamic_cast<const MpvDrawing *>(m_surface.data());
    return drawing && drawing->isReady();
}

quint64 MpvVideoEngine::framesDrawn() const
{
    const auto *drawing = dynamic_cast<const MpvDrawing *>(m_surface.data());
    return drawing ? drawing->framesDrawn() : 0;
}

void MpvVideoEngine::setProperty(const QString &name, const QString &value)
{
    // Kept for every core this engine starts.
    const auto same = std::find_if(m_properties.begin(), m_properties.end(), [&name](const auto &property) {
        return property.first == name;
    });
    // A name set again keeps its place and takes the new value.
    if (same != m_properties.end())
        same->second = value;
    else
        m_properties.append({name, value});
    if (m_core)
        m_core->setProperty(name, value);
}

void MpvVideoEngine::open(const MediaPlaylist &playlist)
{
    m_playlist = playlist;
    m_duration.reset();
    m_position.reset();
    publishIndex(-1);
    MpvCore *core = nullptr;
    try {
        core = &startedCore();
    } catch (const MpvError &error) {
        qWarning() << "The video player could not start:" << error.what();
        // value() gives an empty media for an index out of range, so the location reported may be
        // empty.
        if (!m_playlist.medias.isEmpty())
            Q_EMIT failed(m_playlist.medias.value(m_playlist.index).location, QString::fromUtf8(error.what()));
        return;
    }
    if (m_drawsPicture && !canDraw()) {
        // mpv gives up the picture of a file that starts before it can be drawn.
        m_waitingForSurface = true;
        // Stops whatever plays now, so the previous playlist does not go on while this one waits.
        core->command({QStringLiteral("stop")});
        return;
    }
    start();
}

void MpvVideoEngine::start()
{
    // One step after the other, each when mpv has done the one before: mpv does not keep
    // asynchronous commands in order, and a playlist that starts before it is complete ends
    // early.
    m_waitingForSurface = false;
    m_addCommands.clear();
    m_entryIndex.clear();
    // From idle, mpv starts a playlist at "playlist-start" whatever entry it is told to play.
    m_step = Step::positioning;
    // Clamped: index 7 of 3 medias starts at 2, index -1 at 0; an empty playlist uses 0.
    const int index = m_playlist.medias.isEmpty() ? 0 : qBound(0, m_playlist.index, int(m_playlist.medias.size()) - 1);
    // The steps run positioning (this write), stopping, adding (one loadfile each) and starting,
    // each started by the reply to the one before.
    m_pendingCommand = m_core->setProperty(QStringLiteral("playlist-start"), QString::number(index));
}

void MpvVideoEngine::onStepDone(quint64 id, int error)
{
    Q_UNUSED(error)
    if (id != m_pendingCommand || m_step != Step::positioning)
        return;
    m_step = Step::stopping;
    m_pendingCommand = m_core->command({QStringLiteral("stop")});
}

void MpvVideoEngine::onCommandFinished(quint64 id, int error, const QVariant &result)
{
    // Replies to loadfile are matched by their own ids, as m_pendingCommand is 0 while adding.
    if (const auto added = m_addCommands.constFind(id); added != m_addCommands.constEnd()) {
        const QVariant entry = result.toMap().value(QStringLiteral("playlist_entry_id"));
        if (entry.isValid())
            m_entryIndex.insert(entry.toLongLong(), added.value());
        m_addCommands.erase(added);
        // Playback starts only after the last add has answered, in whatever order they come back.
        if (m_step == Step::adding && m_addCommands.isEmpty())
            playFromIndex();
        return;
    }
    if (id != m_pendingCommand)
        return;
    switch (m_step) {
    case Step::stopping:
        m_step = Step::adding;
        m_pendingCommand = 0;
        // An empty playlist ends here: stop left mpv idle and there is nothing to add.
        if (m_playlist.medias.isEmpty()) {
            m_step = Step::idle;
            publishIndex(-1);
            return;
        }
        for (int i = 0; i < m_playlist.medias.size(); ++i)
            m_addCommands.insert(
                m_core->command({QStringLiteral("loadfile"), m_playlist.medias.at(i).location, QStringLiteral("append")}), i);
        break;
    case Step::starting:
    case Step::idle:
        // The reply to playlist-play-index, or to the stop sent by stop().
        if (error < 0)
            qCDebug(lcPlayer) << "The playlist could not start:" << mpv().errorString(error);
        m_step = Step::idle;
        m_pendingCommand = 0;
        // From now on the entry mpv reports belongs to this playlist, so the last one it reported
        // is published.
        publishIndex(m_reportedIndex);
        break;
    case Step::positioning:
    // positioning moves on in onStepDone, adding through the loadfile replies above.
    case Step::adding:
        break;
    }
}

void MpvVideoEngine::playFromIndex()
{
    m_step = Step::starting;
    // A playlist opened while paused plays from its start.
    m_core->setFlag(QStringLiteral("pause"), false);
    // Read again here, since jump() may have moved the index while the playlist was being opened.
    const int index = qBound(0, m_playlist.index, int(m_playlist.medias.size()) - 1);
    m_pendingCommand = m_core->command({QStringLiteral("playlist-play-index"), QString::number(index)});
}

void MpvVideoEngine::jump(int index)
{
    if (index < 0 || index >= m_playlist.medias.size())
        return;
    // While a playlist is being opened, the index is only remembered; playFromIndex starts there.
    if (m_waitingForSurface || m_step != Step::idle || !m_core) {
        // Where the playlist that is being opened (or opened again) starts.
        m_playlist.index = index;
        return;
    }
    m_core->setFlag(QStringLiteral("pause"), false);
    m_core->command({QStringLiteral("playlist-play-index"), QString::number(index)});
}

void MpvVideoEngine::stop()
{
    m_waitingForSurface = false;
    m_addCommands.clear();
    m_step = Step::idle;
    // The stop becomes the pending command, so index, position and duration reports are held until
    // mpv has stopped.
    m_pendingCommand = m_core ? m_core->command({QStringLiteral("stop")}) : 0;
    m_duration.reset();
    m_position.reset();
    publishIndex(-1);
}

void MpvVideoEngine::setPaused(bool paused)
{
    if (m_core)
        m_core->setFlag(QStringLiteral("pause"), paused);
}

void MpvVideoEngine::seek(qint64 positionMs)
{
    // m_idle is true whenever no core runs (at first and after release()), so m_core is set below.
    if (m_idle)
        return;
    // Seconds with three decimals: 12345 ms is sent as "12.345".
    m_core->command({QStringLiteral("seek"), QString::number(double(positionMs) / 1000.0, 'f', 3),
                     QStringLiteral("absolute")});
    // Published at once, without waiting for mpv's next time-pos.
    m_position = positionMs;
    Q_EMIT positionChanged(positionMs);
    Q_EMIT seeked(positionMs);
}

void MpvVideoEngine::setVolume(double volume)
{
    // Kept between 0 and 1: 1.3 becomes 1.0.
    m_volume = qBound(0.0, volume, 1.0);
    // A core started later takes the volume as it starts.
    if (m_core)
        m_core->setDouble(QStringLiteral("volume"), m_volume * 100.0);
    Q_EMIT volumeChanged(m_volume);
}

void MpvVideoEngine::publishIndex(int index)
{
    if (index == m_index)
        return;
    m_index = index;
    Q_EMIT indexChanged(index);
}

void MpvVideoEngine::updatePlaying()
{
    const bool playing = !m_paused && !m_idle;
    if (playing == m_playing)
        return;
    m_playing = playing;
    Q_EMIT playingChanged(playing);
}

void MpvVideoEngine::onProperty(const QString &name, const QVariant &value)
{
    if (name == QLatin1String("playlist-pos")) {
        // An invalid value means no current entry, published as -1.
        m_reportedIndex = value.isValid() ? int(value.toLongLong()) : -1;
        // Held back while a command of the open or stop sequence is pending; the reply to the last
        // one publishes it.
        if (m_pendingCommand == 0)
            publishIndex(m_reportedIndex);
    } else if (name == QLatin1String("pause")) {
        m_paused = value.toBool();
        Q_EMIT pausedChanged(m_paused);
        updatePlaying();
    } else if (name == QLatin1String("idle-active")) {
        const bool wasIdle = m_idle;
        m_idle = value.toBool();
        updatePlaying();
        // Playback ended and mpv let go of its decoders and buffers: that memory goes back.
        if (m_idle && !wasIdle)
            QThreadPool::globalInstance()->start(&ProcessMemory::returnFreeMemory);
    } else if (name == QLatin1String("time-pos")) {
        if (!value.isValid() || m_pendingCommand != 0)
            return;
        // Seconds to milliseconds, never below 0: 1.2345 s becomes 1235 ms.
        m_position = std::max<qint64>(0, qRound64(value.toDouble() * 1000.0));
        Q_EMIT positionChanged(*m_position);
    } else if (name == QLatin1String("duration")) {
        if (!value.isValid() || m_pendingCommand != 0)
            return;
        m_duration = qRound64(value.toDouble() * 1000.0);
        Q_EMIT durationChanged(*m_duration);
    } else if (name == QLatin1String("volume")) {
        if (value.isValid())
            m_volume = qBound(0.0, value.toDouble() / 100.0, 1.0);
    }
}
