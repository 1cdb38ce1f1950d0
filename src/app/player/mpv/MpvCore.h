// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <atomic>

struct mpv_handle;
struct mpv_event;

// One libmpv instance. Its events arrive through the wakeup callback on any thread and are
// handled on the thread that owns this object. Commands and property writes are
// asynchronous, so nothing here waits for the player.
class MpvCore final : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString audioOutput;            // empty: mpv's choice
        QString videoOutput = QStringLiteral("null");
        bool keepOpen = false;          // stop at the end of a file and keep it
        double volume = 100.0;          // mpv's volume (0 to 100) as the core starts
        // How "libmpv" draws: "opengl", "software", or empty for software only where OpenGL
        // itself is drawn by the processor (LUMORA_VIDEO_RENDERER overrides the choice).
        QString videoRenderer;
    };

    // The options that start mpv's built-in scripts, all turned off: the on-screen controller,
    // the yt-dlp hook, the statistics page, the console, the conditional profiles, and those
    // newer libmpv versions add (menus, commands, window positioning, the context menu). The
    // console's option has its newer name first; Debian 12's libmpv knows only the older one.
    static constexpr const char *builtInScriptOptions[] = {
        "osc",         "ytdl",         "load-stats-overlay", "load-console",     "load-osd-console",
        "load-auto-profiles", "load-select", "load-commands", "load-positioning", "load-context-menu"};

    // Loads libmpv on the first player. Throws MpvError when mpv cannot start, not even
    // without sound.
    explicit MpvCore(const Options &options, QObject *parent = nullptr);
    ~MpvCore() override;
    Q_DISABLE_COPY_MOVE(MpvCore)

    mpv_handle *handle() const { return m_handle; }

    // Runs a command; each argument is one element of the command array and is never read by
    // mpv's command syntax. Returns an id that commandFinished reports.
    quint64 command(const QStringList &arguments);
    // The same with named arguments ({"name", "loadfile"}, {"url", path}, ...), each one value.
    quint64 namedCommand(const QList<std::pair<QString, QString>> &arguments);
    // Returns an id that propertyWritten reports.
    quint64 setProperty(const QString &name, const QString &value);
    void setFlag(const QString &name, bool value);
    void setDouble(const QString &name, double value);
    // Reports every change of the property through propertyChanged (bool, qint64, double or
    // QString by `format`; an invalid QVariant when it has no value).
    void observe(const QString &name, int format);
    // Whether sound goes nowhere (asked for, or no audio device could be opened).
    bool hasNullAudio() const { return m_nullAudio; }

Q_SIGNALS:
    void propertyChanged(const QString &name, const QVariant &value);
    // `result` is what the command answered (a map for loadfile), invalid when nothing.
    void commandFinished(quint64 id, int error, const QVariant &result);
    void propertyWritten(quint64 id, int error);
    // `entry` is mpv's id of the playlist entry the event is about.
    void fileStarted(qint64 entry);
    void fileLoaded();
    // `reason` and `error` as libmpv gives them (mpv_end_file_reason, mpv_error).
    void fileEnded(qint64 entry, int reason, int error);
    // No audio device could be opened: the core now plays without sound. A file without a
    // picture ended with MPV_ERROR_AO_INIT_FAILED and may be started again.
    void fellBackToNullAudio();

private:
    quint64 sendCommand(struct mpv_node &node, const QString &name);
    void refused(quint64 id, const QString &name, int error);
    void drainEvents();
    void handleEvent(const mpv_event &event);
    void fallBackToNullAudio();

    mpv_handle *m_handle = nullptr;
    std::atomic_bool m_wakeupPending{false};
    quint64 m_nextCommandId = 1;
    bool m_nullAudio = false;
};
