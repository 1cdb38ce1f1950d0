// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/mpv/MpvCore.h"

#include "player/mpv/MpvError.h"
#include "player/mpv/MpvLibrary.h"

#include <QDebug>
#include <QLoggingCategory>

#include <vector>

namespace {
// This category covers mpv's messages, refused options and commands. Its debug lines show only
// when the category is enabled.
Q_LOGGING_CATEGORY(mpvLog, "lumora.mpv")

// One word in the log for the whole run, whichever player found out first.
std::atomic_bool g_nullAudioAnnounced{false};

void setOption(mpv_handle *handle, const char *name, const QString &value)
{
    // A refused option is logged and start-up goes on; mpv keeps its own value for that option.
    const QByteArray bytes = value.toUtf8();
    if (const int error = mpv().setOptionString(handle, name, bytes.constData()); error < 0)
        qCWarning(mpvLog) << "option" << name << "refused:" << mpv().errorString(error);
}

// Turns off a script mpv runs by itself; one this libmpv does not have is nothing to turn off.
void turnOffScript(mpv_handle *handle, const char *option)
{
    if (const int error = mpv().setOptionString(handle, option, "no"); error < 0 && error != MPV_ERROR_OPTION_NOT_FOUND)
        qCWarning(mpvLog) << "option" << option << "refused:" << mpv().errorString(error);
}

mpv_handle *createHandle(const MpvCore::Options &options, const QString &audioOutput)
{
    // Options must be set before mpv_initialize. A handle that fails to initialize is destroyed
    // here, so null is the only failure result. The audio output is a separate argument so that
    // the constructor can try again with "null".
    mpv_handle *handle = mpv().create();
    if (!handle)
        return nullptr;
    // Nothing from the user's mpv set-up, no keys or window of mpv's own, no terminal output.
    setOption(handle, "config", QStringLiteral("no"));
    setOption(handle, "terminal", QStringLiteral("no"));
    setOption(handle, "input-default-bindings", QStringLiteral("no"));
    setOption(handle, "input-vo-keyboard", QStringLiteral("no"));
    setOption(handle, "load-scripts", QStringLiteral("no"));
    // None of mpv's own scripts either: each would run a Lua state on a thread of its own.
    for (const char *script : MpvCore::builtInScriptOptions)
        turnOffScript(handle, script);
    // In idle mode the instance lives on with no file, so a stop or the end of a file does not end
    // the core, and a later loadfile reuses it.
    setOption(handle, "idle", QStringLiteral("yes"));
    setOption(handle, "vo", options.videoOutput);
    // Software decoding, and no probing for hardware decoders' drawing interop.
    setOption(handle, "hwdec", QStringLiteral("no"));
    setOption(handle, "gpu-hwdec-interop", QStringLiteral("no"));
    setOption(handle, "keep-open", options.keepOpen ? QStringLiteral("yes") : QStringLiteral("no"));
    // The volume goes as text: 50 becomes "50", 37.5 becomes "37.5".
    setOption(handle, "volume", QString::number(options.volume));
    // An empty output is not set, which leaves the choice of device to mpv.
    if (!audioOutput.isEmpty())
        setOption(handle, "ao", audioOutput);
    if (mpv().initialize(handle) < 0) {
        mpv().terminateDestroy(handle);
        return nullptr;
    }
    return handle;
}

QVariant nodeToVariant(const mpv_node &node)
{
    // This converts command results recursively. Arrays and maps both hold num entries in u.list,
    // and a map's keys sit beside its values at the same index. Other formats give an invalid
    // QVariant.
    switch (node.format) {
    case MPV_FORMAT_STRING:
        return QString::fromUtf8(node.u.string);
    case MPV_FORMAT_FLAG:
        return node.u.flag != 0;
    case MPV_FORMAT_INT64:
        return qint64(node.u.int64);
    case MPV_FORMAT_DOUBLE:
        return node.u.double_;
    case MPV_FORMAT_NODE_ARRAY: {
        QVariantList list;
        for (int i = 0; i < node.u.list->num; ++i)
            list.append(nodeToVariant(node.u.list->values[i]));
        return list;
    }
    case MPV_FORMAT_NODE_MAP: {
        QVariantMap map;
        for (int i = 0; i < node.u.list->num; ++i)
            map.insert(QString::fromUtf8(node.u.list->keys[i]), nodeToVariant(node.u.list->values[i]));
        return map;
    }
    default:
        return {};
    }
}

QVariant toVariant(int format, void *data)
{
    // Null data means the observed property has no value now, and the result is an invalid
    // QVariant. mpv stores a flag as an int, and a string as a pointer to char.
    if (!data)
        return {};
    switch (format) {
    case MPV_FORMAT_FLAG:
        return QVariant(*static_cast<int *>(data) != 0);
    case MPV_FORMAT_INT64:
        return QVariant(qint64(*static_cast<int64_t *>(data)));
    case MPV_FORMAT_DOUBLE:
        return QVariant(*static_cast<double *>(data));
    case MPV_FORMAT_STRING:
        return QVariant(QString::fromUtf8(*static_cast<char **>(data)));
    default:
        return {};
    }
}
} // namespace

MpvCore::MpvCore(const Options &options, QObject *parent) : QObject(parent)
{
    // The requested output is tried first. A retry with "null" happens only when that fails and
    // null was not already asked for. fellBackToNullAudio emitted here reaches no receiver yet,
    // which is why players also ask hasNullAudio().
    m_handle = createHandle(options, options.audioOutput);
    m_nullAudio = options.audioOutput == QLatin1String("null");
    if (!m_handle && !m_nullAudio) {
        // mpv refuses to start when the audio set-up is broken: play without sound instead.
        m_handle = createHandle(options, QStringLiteral("null"));
        if (m_handle)
            fallBackToNullAudio();
    }
    if (!m_handle)
        throw MpvError("The media player (libmpv) could not be started");
    // Warning-level log messages are needed so that handleEvent sees mpv's message about an audio
    // device that cannot be opened.
    mpv().requestLogMessages(m_handle, "warn");
    mpv().setWakeupCallback(
        m_handle,
        [](void *context) {
            // This runs on an mpv thread. It only sets a flag and queues drainEvents onto this
            // object's thread; any other work there would race with the object.
            auto *core = static_cast<MpvCore *>(context);
            // One queued drain at a time; the drain takes every event that is waiting.
            if (!core->m_wakeupPending.exchange(true))
                QMetaObject::invokeMethod(core, &MpvCore::drainEvents, Qt::QueuedConnection);
        },
        this);
}

MpvCore::~MpvCore()
{
    // After this returns no callback runs any more, so none can reach a dead object.
    mpv().setWakeupCallback(m_handle, nullptr, nullptr);
    // This ends the mpv instance, and events still queued go with it.
    mpv().terminateDestroy(m_handle);
}

quint64 MpvCore::command(const QStringList &arguments)
{
    // All UTF-8 copies are made before any pointer into them is taken, and the array ends in a
    // null pointer as mpv_command_async requires.
    std::vector<QByteArray> bytes;
    bytes.reserve(arguments.size());
    for (const QString &argument : arguments)
        bytes.push_back(argument.toUtf8());
    std::vector<const char *> array;
    array.reserve(bytes.size() + 1);
    for (const QByteArray &argument : bytes)
        array.push_back(argument.constData());
    array.push_back(nullptr);
    // The id is taken even when mpv refuses the call, so a caller always gets an id that a later
    // commandFinished reports.
    const quint64 id = m_nextCommandId++;
    // mpv copies the arguments before this returns.
    if (const int error = mpv().commandAsync(m_handle, id, array.data()); error < 0)
        refused(id, arguments.value(0), error);
    return id;
}

quint64 MpvCore::namedCommand(const QList<std::pair<QString, QString>> &arguments)
{
    // The keys, values and node list all live on this stack frame until sendCommand returns. The
    // log name is the first pair's value, such as "loadfile" for {"name", "loadfile"}.
    std::vector<QByteArray> keys;
    std::vector<QByteArray> bytes;
    for (const auto &[key, value] : arguments) {
        keys.push_back(key.toUtf8());
        bytes.push_back(value.toUtf8());
    }
    std::vector<char *> keyPointers;
    std::vector<mpv_node> values(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        keyPointers.push_back(keys[i].data());
        values[i].format = MPV_FORMAT_STRING;
        values[i].u.string = bytes[i].data();
    }
    // The three fields are, in order, the entry count, the values and the keys.
    mpv_node_list map{int(values.size()), values.data(), keyPointers.data()};
    mpv_node node;
    node.format = MPV_FORMAT_NODE_MAP;
    node.u.list = &map;
    return sendCommand(node, arguments.isEmpty() ? QString() : arguments.first().second);
}

quint64 MpvCore::sendCommand(mpv_node &node, const QString &name)
{
    const quint64 id = m_nextCommandId++;
    if (const int error = mpv().commandNodeAsync(m_handle, id, &node); error < 0)
        refused(id, name, error);
    return id;
}

void MpvCore::refused(quint64 id, const QString &name, int error)
{
    // A refusal carries mpv's error code and an invalid result, just as a failed reply from mpv
    // does.
    qCWarning(mpvLog) << "command" << name << "refused:" << mpv().errorString(error);
    // Reported like any other outcome, after the caller has noted the id.
    QMetaObject::invokeMethod(this, [this, id, error] { Q_EMIT commandFinished(id, error, {}); }, Qt::QueuedConnection);
}

quint64 MpvCore::setProperty(const QString &name, const QString &value)
{
    const QByteArray key = name.toUtf8();
    QByteArray bytes = value.toUtf8();
    char *data = bytes.data();
    const quint64 id = m_nextCommandId++;
    // mpv takes a string as a pointer to char*, so the address of `data` is passed. A refusal
    // arrives later as propertyWritten with the returned id.
    if (const int error = mpv().setPropertyAsync(m_handle, id, key.constData(), MPV_FORMAT_STRING, &data); error < 0)
        QMetaObject::invokeMethod(this, [this, id, error] { Q_EMIT propertyWritten(id, error); }, Qt::QueuedConnection);
    return id;
}

void MpvCore::setFlag(const QString &name, bool value)
{
    const QByteArray key = name.toUtf8();
    int flag = value ? 1 : 0;
    // Reply id 0 marks writes nobody waits for. The call's own return value is not checked; mpv's
    // reply arrives as propertyWritten with id 0.
    mpv().setPropertyAsync(m_handle, 0, key.constData(), MPV_FORMAT_FLAG, &flag);
}

void MpvCore::setDouble(const QString &name, double value)
{
    const QByteArray key = name.toUtf8();
    mpv().setPropertyAsync(m_handle, 0, key.constData(), MPV_FORMAT_DOUBLE, &value);
}

void MpvCore::observe(const QString &name, int format)
{
    const QByteArray key = name.toUtf8();
    // Every observation uses id 0, so changes are told apart only by the property name in
    // propertyChanged.
    mpv().observeProperty(m_handle, 0, key.constData(), mpv_format(format));
}

void MpvCore::drainEvents()
{
    // The flag is cleared before draining, so a wakeup during the loop queues another drain. A
    // timeout of 0 returns at once, with MPV_EVENT_NONE once the queue is empty.
    m_wakeupPending = false;
    while (m_handle) {
        const mpv_event *event = mpv().waitEvent(m_handle, 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(*event);
    }
}

void MpvCore::handleEvent(const mpv_event &event)
{
    switch (event.event_id) {
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto *property = static_cast<const mpv_event_property *>(event.data);
        Q_EMIT propertyChanged(QString::fromUtf8(property->name), toVariant(property->format, property->data));
        break;
    }
    case MPV_EVENT_COMMAND_REPLY:
        if (event.error < 0)
            qCDebug(mpvLog) << "command" << event.reply_userdata << "failed:" << mpv().errorString(event.error);
        Q_EMIT commandFinished(event.reply_userdata, event.error,
                               event.data ? nodeToVariant(static_cast<const mpv_event_command *>(event.data)->result) : QVariant());
        break;
    case MPV_EVENT_SET_PROPERTY_REPLY:
        if (event.error < 0)
            qCDebug(mpvLog) << "property write failed:" << mpv().errorString(event.error);
        Q_EMIT propertyWritten(event.reply_userdata, event.error);
        break;
    case MPV_EVENT_START_FILE:
        Q_EMIT fileStarted(static_cast<const mpv_event_start_file *>(event.data)->playlist_entry_id);
        break;
    case MPV_EVENT_FILE_LOADED:
        Q_EMIT fileLoaded();
        break;
    case MPV_EVENT_END_FILE: {
        const auto *end = static_cast<const mpv_event_end_file *>(event.data);
        // The fallback comes before fileEnded, so a receiver that loads again at once finds the
        // ao=null write already queued ahead of its loadfile.
        if (end->reason == MPV_END_FILE_REASON_ERROR && end->error == MPV_ERROR_AO_INIT_FAILED)
            fallBackToNullAudio();
        Q_EMIT fileEnded(end->playlist_entry_id, end->reason, end->error);
        break;
    }
    case MPV_EVENT_LOG_MESSAGE: {
        const auto *message = static_cast<const mpv_event_log_message *>(event.data);
        const QString text = QString::fromUtf8(message->text).trimmed();
        // A file with a picture goes on without sound; later files should not try again.
        if (qstrcmp(message->prefix, "cplayer") == 0 && text.startsWith(QLatin1String("Could not open/initialize audio device")))
            fallBackToNullAudio();
        else
            qCDebug(mpvLog).noquote() << message->prefix << text;
        break;
    }
    default:
        break;
    }
}

void MpvCore::fallBackToNullAudio()
{
    // Each core falls back once. ao is switched on the live handle so the next file uses null
    // audio, and the warning is written once per process whichever core gets here first.
    if (m_nullAudio)
        return;
    m_nullAudio = true;
    if (m_handle)
        setProperty(QStringLiteral("ao"), QStringLiteral("null"));
    if (!g_nullAudioAnnounced.exchange(true))
        qWarning() << "No audio device could be opened: media plays without sound (ao=null)";
    Q_EMIT fellBackToNullAudio();
}
