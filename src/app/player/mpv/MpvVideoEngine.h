// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "player/VideoEngine.h"
#include "player/mpv/MpvCore.h"

#include <QHash>
#include <QPointer>
#include <memory>

// The video engine on libmpv. With the video output "libmpv" the picture is drawn into
// surface() through the render API (OpenGL, or mpv's software renderer where OpenGL runs on
// the processor anyway), and a playlist waits until the surface can draw; with "null" (tests
// without a display) nothing is drawn. Its mpv core starts when a playlist opens or the
// picture is first drawn, and goes with release().
class MpvVideoEngine final : public VideoEngine
{
    Q_OBJECT
public:
    explicit MpvVideoEngine(MpvCore::Options options = {}, QObject *parent = nullptr);
    ~MpvVideoEngine() override;

    void setProperty(const QString &name, const QString &value) override;
    void open(const MediaPlaylist &playlist) override;
    void jump(int index) override;
    void stop() override;
    void setPaused(bool paused) override;
    void seek(qint64 positionMs) override;
    void setVolume(double volume) override;
    void release() override;

    bool isPlaying() const override { return m_playing; }
    bool isPaused() const override { return m_paused; }
    double volume() const override { return m_volume; }
    int index() const override { return m_index; }
    const MediaPlaylist &playlist() const override { return m_playlist; }
    std::optional<qint64> duration() const override { return m_duration; }
    std::optional<qint64> position() const override { return m_position; }
    QWidget *surface() override;
    bool hasSurface() const override { return !m_surface.isNull(); }

    // The running core: none before the first playlist or picture and after release().
    MpvCore *core() const { return m_core.get(); }
    bool drawsPicture() const { return m_drawsPicture; }
    // The surface's renderer ("opengl" or "software"; empty before surface() or without a
    // picture), whether it can draw now, and the frames it has drawn (tests, benchmarks).
    QString renderer() const { return m_renderer; }
    bool canDraw() const;
    quint64 framesDrawn() const;

Q_SIGNALS:
    // The surface made a new render context (an OpenGL one goes with its window's context).
    void drawingReady();

private:
    enum class Step { idle, positioning, stopping, adding, starting };

    // Starts the core when none runs (throws MpvError when mpv cannot start).
    MpvCore &startedCore();
    void start();
    // The surface can draw now: a playlist waiting for it starts.
    void onDrawingReady();
    void onCommandFinished(quint64 id, int error, const QVariant &result);
    void playFromIndex();
    void onStepDone(quint64 id, int error);
    void onProperty(const QString &name, const QVariant &value);
    void publishIndex(int index);
    void updatePlaying();

    MpvCore::Options m_options;
    std::unique_ptr<MpvCore> m_core;
    // Every property set, for each core started.
    QList<std::pair<QString, QString>> m_properties;
    bool m_drawsPicture;
    QString m_requestedRenderer;
    QString m_renderer;
    QPointer<QWidget> m_surface;
    MediaPlaylist m_playlist;
    bool m_waitingForSurface = false;
    Step m_step = Step::idle;
    // Until mpv has taken the latest playlist, the entry it reports belongs to the one before.
    quint64 m_pendingCommand = 0;
    int m_reportedIndex = -1;
    // mpv's ids of the playlist entries: the command that added each, then the entry itself.
    QHash<quint64, int> m_addCommands;
    QHash<qint64, int> m_entryIndex;
    int m_index = -1;
    bool m_idle = true;
    bool m_paused = false;
    bool m_playing = false;
    double m_volume = 1.0;
    std::optional<qint64> m_duration;
    std::optional<qint64> m_position;
};
