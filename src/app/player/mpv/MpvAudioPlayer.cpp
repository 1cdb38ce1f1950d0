// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/mpv/MpvAudioPlayer.h"

#include "platform/ProcessMemory.h"
#include "player/mpv/MpvError.h"
#include "player/mpv/MpvLibrary.h"
#include "util/LogCategories.h"

#include <QDebug>
#include <QThreadPool>
#include <QtMath>

namespace {
MpvCore::Options audioOptions(MpvCore::Options options)
{
    // Both settings hold for every audio core, whatever the caller passed. There is no video
    // output, and keep-open makes mpv stay on a finished file, so eof-reached can report the end
    // and resume() can seek back to 0 without loading again.
    options.videoOutput = QStringLiteral("null");
    options.keepOpen = true;
    return options;
}

qint64 toMs(const QVariant &seconds)
{
    // Seconds become whole milliseconds, rounded to the nearest: 12.3456 s gives 12346 ms. An
    // invalid QVariant reads as 0.0 and gives 0.
    return qRound64(seconds.toDouble() * 1000.0);
}
} // namespace

MpvAudioPlayer::MpvAudioPlayer(MpvCore::Options options, QObject *parent)
    : AudioPlayer(parent), m_options(audioOptions(std::move(options)))
{
}

MpvCore &MpvAudioPlayer::startedCore()
{
    // The core is made once and reused until release() drops it. Observers and connections are all
    // in place before any load is sent, so no report from the first file is missed.
    if (m_core)
        return *m_core;
    MpvCore::Options options = m_options;
    // mpv counts volume in percent: an m_volume of 0.5 starts the core at 50, so the first sound
    // already has the right level.
    options.volume = m_volume * 100.0;
    m_core = std::make_unique<MpvCore>(options);
    // Audio only: a cover picture in the file is not decoded.
    m_core->setProperty(QStringLiteral("vid"), QStringLiteral("no"));
    m_core->observe(QStringLiteral("time-pos"), MPV_FORMAT_DOUBLE);
    m_core->observe(QStringLiteral("duration"), MPV_FORMAT_DOUBLE);
    m_core->observe(QStringLiteral("eof-reached"), MPV_FORMAT_FLAG);
    m_core->observe(QStringLiteral("volume"), MPV_FORMAT_DOUBLE);
    connect(m_core.get(), &MpvCore::propertyChanged, this, &MpvAudioPlayer::onProperty);
    connect(m_core.get(), &MpvCore::commandFinished, this, [this](quint64 id, int error, const QVariant &) {
        // Only the answer to the latest load or stop counts. Clearing m_pendingCommand lets
        // onProperty and onFileEnded take reports again, and a refused load while playing turns
        // into stopped plus failed.
        if (id != m_pendingCommand)
            return;
        m_pendingCommand = 0;
        if (error < 0 && m_state == PlayerState::playing) {
            setState(PlayerState::stopped);
            Q_EMIT failed(QString::fromUtf8(mpv().errorString(error)));
        }
    });
    connect(m_core.get(), &MpvCore::fileStarted, this, [this](qint64 entry) {
        // While a load or stop is unanswered, a start belongs to an older request and is ignored.
        // m_entry stays -1 until a start arrives after the answer.
        if (m_pendingCommand == 0)
            m_entry = entry;
    });
    connect(m_core.get(), &MpvCore::fileEnded, this, &MpvAudioPlayer::onFileEnded);
    // No audio device for this core: the next cores do not look for one again.
    const auto keepNullAudio = [this] { m_options.audioOutput = QStringLiteral("null"); };
    // The constructor may already have fallen back, and its signal reached no one then; the
    // connection below covers a fallback that happens later.
    if (m_core->hasNullAudio())
        keepNullAudio();
    connect(m_core.get(), &MpvCore::fellBackToNullAudio, this, keepNullAudio);
    return *m_core;
}

MpvAudioPlayer::~MpvAudioPlayer()
{
    // The state is set directly, so no stateChanged goes out while the object is destroyed. The
    // m_core member then ends mpv.
    m_state = PlayerState::disposed;
}

void MpvAudioPlayer::play(const QString &path, qint64 startMs)
{
    m_source = path;
    // A new source forgets the old duration and position, so nothing about the previous file is
    // reported as the new one's.
    m_duration.reset();
    m_position.reset();
    load(startMs);
}

void MpvAudioPlayer::prepare()
{
    MpvLibrary::loadInBackground();
}

void MpvAudioPlayer::load(qint64 startMs)
{
    m_startMs = startMs;
    // An m_entry of -1 blocks position reports until mpv starts the new entry.
    m_entry = -1;
    MpvCore *core = nullptr;
    try {
        core = &startedCore();
    } catch (const MpvError &error) {
        qWarning() << "The audio player could not start:" << error.what();
        // With no core, stop() sends nothing and leaves m_pendingCommand at 0.
        stop();
        Q_EMIT failed(QString::fromUtf8(error.what()));
        return;
    }
    // The pause flag outlives a loadfile, so without this a paused core would open the new file
    // paused.
    core->setFlag(QStringLiteral("pause"), false);
    QList<std::pair<QString, QString>> arguments{{QStringLiteral("name"), QStringLiteral("loadfile")},
                                                 {QStringLiteral("url"), m_source},
                                                 {QStringLiteral("flags"), QStringLiteral("replace")}};
    // The start position is given in seconds with three decimals: 90500 ms becomes "start=90.500".
    // A value of 0 or less plays from the beginning.
    if (startMs > 0)
        arguments.append({QStringLiteral("options"), QStringLiteral("start=%1").arg(double(startMs) / 1000.0, 0, 'f', 3)});
    // A path that names no file or is not media ends the file with an error (onFileEnded);
    // mpv never reads the path as an option or a command.
    m_pendingCommand = core->namedCommand(arguments);
    // The state changes before mpv answers. A refused load, or an error end, turns it back to
    // stopped.
    setState(PlayerState::playing);
}

void MpvAudioPlayer::stop()
{
    // With a core, reports are dropped until the stop is answered. Position 0 is announced even
    // when the player was already stopped.
    m_pendingCommand = m_core ? m_core->command({QStringLiteral("stop")}) : 0;
    m_entry = -1;
    m_position = 0;
    setState(PlayerState::stopped);
    Q_EMIT positionChanged(0);
}

void MpvAudioPlayer::release()
{
    // The core goes first, so the stop() that follows sends no command. Memory is handed back on a
    // pool thread only when a core existed.
    const bool started = m_core != nullptr;
    // Destroying the core stops what it played.
    m_core.reset();
    stop();
    // Its decoders, buffers and threads are gone: that memory goes back.
    if (started)
        QThreadPool::globalInstance()->start(&ProcessMemory::returnFreeMemory);
}

void MpvAudioPlayer::pause()
{
    // Only a playing player pauses. In that state m_core exists, because every load that sets
    // playing started it.
    if (m_state != PlayerState::playing)
        return;
    m_core->setFlag(QStringLiteral("pause"), true);
    setState(PlayerState::paused);
}

void MpvAudioPlayer::resume()
{
    // A completed file is still held open (keep-open), so it is rewound to 0 in place. A stopped
    // player loads its last source again from the start.
    switch (m_state) {
    case PlayerState::paused:
        m_core->setFlag(QStringLiteral("pause"), false);
        setState(PlayerState::playing);
        break;
    case PlayerState::completed:
        m_core->command({QStringLiteral("seek"), QStringLiteral("0"), QStringLiteral("absolute")});
        m_core->setFlag(QStringLiteral("pause"), false);
        m_position = 0;
        setState(PlayerState::playing);
        Q_EMIT positionChanged(0);
        Q_EMIT seeked(0);
        break;
    case PlayerState::stopped:
        if (!m_source.isEmpty())
            load(0);
        break;
    case PlayerState::playing:
    case PlayerState::disposed:
        break;
    }
}

void MpvAudioPlayer::seek(qint64 positionMs)
{
    // There is nothing to seek while stopped or disposed. From completed the state becomes paused,
    // so a later resume() takes the paused branch and does not rewind.
    if (m_state == PlayerState::stopped || m_state == PlayerState::disposed)
        return;
    m_core->command({QStringLiteral("seek"), QString::number(double(positionMs) / 1000.0, 'f', 3),
                     QStringLiteral("absolute")});
    // The position is set and announced before mpv confirms it, so a slider follows at once.
    m_position = positionMs;
    if (m_state == PlayerState::completed)
        setState(PlayerState::paused);
    Q_EMIT positionChanged(positionMs);
    Q_EMIT seeked(positionMs);
}

void MpvAudioPlayer::setVolume(double volume)
{
    // The volume is clamped to 0..1, so 1.4 becomes 1.0, and it is sent to mpv in percent: 0.75
    // goes as 75.
    m_volume = qBound(0.0, volume, 1.0);
    // A core started later takes the volume as it starts.
    if (m_core)
        m_core->setDouble(QStringLiteral("volume"), m_volume * 100.0);
    Q_EMIT volumeChanged(m_volume);
}

void MpvAudioPlayer::setState(PlayerState state)
{
    // Setting the same state twice emits nothing, so listeners see only real changes.
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

void MpvAudioPlayer::onProperty(const QString &name, const QVariant &value)
{
    if (name == QLatin1String("volume")) {
        // Both values are shifted by 1 because qFuzzyCompare fails near 0. An echo of what
        // setVolume sent (75 against 0.75) emits nothing; a change made inside mpv is clamped and
        // announced. Volume is taken even while a command is pending.
        if (value.isValid() && !qFuzzyCompare(1.0 + value.toDouble() / 100.0, 1.0 + m_volume)) {
            m_volume = qBound(0.0, value.toDouble() / 100.0, 1.0);
            Q_EMIT volumeChanged(m_volume);
        }
        return;
    }
    // Reports about the source before the latest load or stop are stale.
    if (m_pendingCommand != 0 || m_state == PlayerState::stopped)
        return;
    if (name == QLatin1String("time-pos")) {
        // Until the new source has started, the position is still the old one's.
        if (!value.isValid() || m_entry < 0)
            return;
        // A negative time is clamped to 0, and 3.2 s gives 3200.
        m_position = std::max<qint64>(0, toMs(value));
        Q_EMIT positionChanged(*m_position);
    } else if (name == QLatin1String("duration")) {
        if (!value.isValid())
            return;
        m_duration = toMs(value);
        Q_EMIT durationChanged(*m_duration);
    } else if (name == QLatin1String("eof-reached")) {
        // With keep-open, mpv stays on the last frame. The position jumps to the duration so a
        // progress bar ends full.
        if (value.toBool() && (m_state == PlayerState::playing || m_state == PlayerState::paused)) {
            if (m_duration)
                m_position = m_duration;
            setState(PlayerState::completed);
            Q_EMIT playbackCompleted();
        }
    }
}

void MpvAudioPlayer::onFileEnded(qint64 entry, int reason, int error)
{
    // Reports are ignored when they come before the latest command is answered, when they are
    // about an older entry, or when they arrive after a stop.
    if (m_pendingCommand != 0 || entry != m_entry || m_state == PlayerState::stopped)
        return;
    // MpvCore has already switched ao to null before it emits this, so loading again plays
    // silently. It resumes from the last position, or from the requested start when no position
    // came yet.
    if (reason == MPV_END_FILE_REASON_ERROR && error == MPV_ERROR_AO_INIT_FAILED) {
        // The core plays without sound from now on: the same source again, where it was.
        load(m_position.value_or(m_startMs));
        return;
    }
    if (reason == MPV_END_FILE_REASON_ERROR) {
        qCDebug(lcPlayer).noquote() << "Cannot play" << m_source << "-" << mpv().errorString(error);
        m_entry = -1;
        setState(PlayerState::stopped);
        Q_EMIT failed(QString::fromUtf8(mpv().errorString(error)));
    } else if (reason == MPV_END_FILE_REASON_EOF) {
        setState(PlayerState::completed);
        Q_EMIT playbackCompleted();
    }
}
