// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/StorageService.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QSaveFile>
#include <algorithm>
#include <memory>

namespace {
// The JSON type that each known key must hold; init and readOutsideChanges drop values of any
// other type.
enum class ValueType { text, integer, boolean };

struct KeyType
{
    const char *key;
    ValueType type;
};

// Keys missing from this table are kept and read as found, with no type check.
constexpr KeyType kKnownKeys[] = {
    {SettingsKey::locale, ValueType::text},
    {SettingsKey::pathDonwload, ValueType::text},
    {SettingsKey::isCeateSubFolder, ValueType::boolean},
    {SettingsKey::isMinimizeToTray, ValueType::boolean},
    {SettingsKey::ffmpegVersion, ValueType::text},
    {SettingsKey::ytdlpVersion, ValueType::text},
    {SettingsKey::themeMode, ValueType::integer},
    {SettingsKey::isUseExternalPlayer, ValueType::boolean},
    {SettingsKey::isShowPopup, ValueType::boolean},
};

// The container's object, or null when the file is missing or holds no JSON object.
nlohmann::json readObject(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray content = file.readAll();
    nlohmann::json parsed = nlohmann::json::parse(content.constData(), content.constData() + content.size(),
                                                  nullptr, false);
    // A file that cannot be parsed gives a discarded value, which also becomes null, so callers
    // need just one check.
    return parsed.is_object() ? parsed : nlohmann::json();
}

bool hasType(const nlohmann::json &value, ValueType type)
{
    switch (type) {
    case ValueType::text:
        return value.is_string();
    case ValueType::integer:
        return value.is_number_integer();
    case ValueType::boolean:
        return value.is_boolean();
    }
    // Not reached for the three listed types; it makes every path return a value.
    return false;
}
} // namespace

StorageService::StorageService(QString directory, QObject *parent) : QObject(parent), m_directory(std::move(directory))
{
    // One writer thread: writes reach the disk in the order they were made.
    m_writer.setMaxThreadCount(1);
    // A negative expiry keeps the single thread alive between writes, so it is not ended when
    // idle.
    m_writer.setExpiryTimeout(-1);
}

StorageService::~StorageService()
{
    // Blocks until every queued write job has run, because each job reads this object's pending
    // state.
    flush();
}

QString StorageService::filePath() const
{
    return m_directory + QLatin1Char('/') + containerName() + QStringLiteral(".json");
}

void StorageService::init()
{
    QDir().mkpath(m_directory);
    watchFile();
    QFile file(filePath());
    if (!file.exists()) {
        // A missing file is created empty in the background; until a value is written, every
        // getter returns its fallback.
        scheduleWrite(nlohmann::json::object());
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << QStringLiteral("Settings: cannot read %1 (%2); using the defaults")
                                    .arg(filePath(), file.errorString());
        // A file that cannot be opened is left in place at startup, and defaults are used for this
        // run.
        return;
    }
    const QByteArray content = file.readAll();
    file.close();
    nlohmann::json parsed = nlohmann::json::parse(content.constData(), content.constData() + content.size(),
                                                  nullptr, false);
    if (!parsed.is_object()) {
        // Nothing is scheduled after the rename, so the next write() creates a new file that holds
        // only its own key.
        keepUnreadableFileAside(QStringLiteral("it is not a JSON object"));
        return;
    }
    QStringList wrongKeys;
    for (const KeyType &known : kKnownKeys) {
        auto it = parsed.find(known.key);
        if (it != parsed.end() && !hasType(*it, known.type)) {
            wrongKeys.append(QString::fromLatin1(known.key));
            // Only known keys with the wrong type are removed: themeMode stored as "2" is dropped,
            // so themeMode() falls back to 1.
            parsed.erase(it);
        }
    }
    m_values = std::move(parsed);
    if (!wrongKeys.isEmpty()) {
        keepUnreadableFileAside(QStringLiteral("these keys hold a value of the wrong type: ") +
                                wrongKeys.join(QStringLiteral(", ")));
        // The old file was renamed first, so the writer's readObject finds no file and starts from
        // an empty object.
        scheduleWrite(m_values); // the readable values go into a new file
    }
}

void StorageService::keepUnreadableFileAside(const QString &reason)
{
    // The timestamp has one-second resolution, so an aside file from the same second is removed
    // first, because QFile::rename does not overwrite.
    const QString aside =
        filePath() + QStringLiteral(".unreadable-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QFile::remove(aside);
    const bool moved = QFile::rename(filePath(), aside);
    qWarning().noquote() << QStringLiteral("Settings: %1 cannot be read fully (%2); the defaults are used for "
                                           "what could not be read. %3")
                                .arg(filePath(), reason,
                                     moved ? QStringLiteral("The file was kept as ") + aside
                                           : QStringLiteral("It could not be moved aside and is left as it is."));
}

QString StorageService::text(const char *key, const QString &fallback) const
{
    auto it = m_values.find(key);
    // A value of another type gives the fallback, for example a number under a text key.
    return it != m_values.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : fallback;
}

qint64 StorageService::integer(const char *key, qint64 fallback) const
{
    auto it = m_values.find(key);
    return it != m_values.end() && it->is_number_integer() ? it->get<qint64>() : fallback;
}

bool StorageService::boolean(const char *key, bool fallback) const
{
    auto it = m_values.find(key);
    return it != m_values.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

nlohmann::json StorageService::value(const char *key) const
{
    auto it = m_values.find(key);
    // Null for a missing key; the value is returned as stored, with no type check.
    return it != m_values.end() ? *it : nlohmann::json();
}

void StorageService::write(const char *key, nlohmann::json value)
{
    // Memory changes at once, so getters see the new value before the disk does; only this key
    // goes to the writer, so other keys on disk stay as the writer finds them.
    m_values[key] = value;
    scheduleWrite(nlohmann::json{{key, std::move(value)}});
    // Emitted at once, before the value reaches the disk.
    Q_EMIT valueChanged(QString::fromLatin1(key));
}

void StorageService::scheduleWrite(nlohmann::json changes)
{
    // Each batch gets a rising number, and a key maps to the newest batch that names it, so
    // writing the key again keeps it in flight until that later batch is on disk.
    const quint64 number = ++m_writeNumber;
    for (auto it = changes.begin(); it != changes.end(); ++it)
        m_keysInFlight.insert(QString::fromStdString(it.key()), number);
    {
        std::lock_guard guard(m_pendingMutex);
        // Later values for a key replace earlier ones, so several writes made before the job
        // starts reach the disk as one.
        m_pendingChanges.update(changes);
        m_pendingUpTo = number;
        // A job is already waiting, and it takes the pending set only when it starts, so it
        // carries these changes too.
        if (m_writeQueued)
            return;
        m_writeQueued = true;
    }
    const QString path = filePath();
    m_writer.start([this, path] {
        nlohmann::json changes;
        quint64 upTo = 0;
        {
            std::lock_guard guard(m_pendingMutex);
            // Taken and cleared under the lock; since m_writeQueued is now false, changes that
            // arrive after this point queue a new job.
            changes = std::exchange(m_pendingChanges, nlohmann::json::object());
            upTo = m_pendingUpTo;
            m_writeQueued = false;
        }
        {
            // Another program may write the file too: read, change and replace it as one step.
            QLockFile lock(path + QStringLiteral(".lock"));
            lock.setStaleLockTime(10000);
            // After ten seconds it writes anyway, and a lock older than ten seconds counts as
            // stale and is taken over.
            if (!lock.tryLock(10000))
                qWarning().noquote() << QStringLiteral("Settings: %1 stays locked; writing without the lock").arg(path);
            // Reading the disk again keeps keys that another program wrote; only this batch's keys
            // are overwritten.
            nlohmann::json onDisk = readObject(path);
            if (onDisk.is_null())
                onDisk = nlohmann::json::object();
            onDisk.update(changes);
            const QByteArray bytes = QByteArray::fromStdString(onDisk.dump(2));
            QSaveFile file(path);
            // QSaveFile writes to a temporary file and replaces the target on commit, so a failed
            // write leaves the old file as it was.
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
                qWarning().noquote() << QStringLiteral("Settings: cannot write %1: %2").arg(path, file.errorString());
        }
        // Runs on this object's thread, where m_keysInFlight is used, and drops only keys whose
        // newest batch is at most upTo, keeping keys written again since.
        QMetaObject::invokeMethod(
            this, [this, upTo] { m_keysInFlight.removeIf([upTo](QHash<QString, quint64>::iterator entry) { return entry.value() <= upTo; }); },
            Qt::QueuedConnection);
    });
}

void StorageService::watchFile()
{
    // The file is replaced, not rewritten, so its folder is what tells of a change.
    m_watcher.addPath(m_directory);
    // Any change in the folder triggers a reread, including lock files and aside files.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &StorageService::readOutsideChanges);
}

void StorageService::readOutsideChanges()
{
    const nlohmann::json onDisk = readObject(filePath());
    // A missing or unreadable file changes nothing; keys absent from the disk are kept in memory,
    // never removed.
    if (onDisk.is_null())
        return;
    QStringList changed;
    for (auto it = onDisk.begin(); it != onDisk.end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        if (m_keysInFlight.contains(key))
            continue; // the disk still holds what this program has just replaced
        const bool wrongType = std::any_of(std::begin(kKnownKeys), std::end(kKnownKeys), [&](const KeyType &known) {
            return it.key() == known.key && !hasType(it.value(), known.type);
        });
        auto mine = m_values.find(it.key());
        // Outside values of the wrong type are ignored, and equal values emit nothing, so this
        // program's own finished writes send no signal.
        if (wrongType || (mine != m_values.end() && *mine == it.value()))
            continue;
        m_values[it.key()] = it.value();
        changed.append(key);
    }
    // Signals go out only after every key is stored, so a handler that reads another key sees the
    // new state.
    for (const QString &key : changed)
        Q_EMIT valueChanged(key);
}

void StorageService::flush()
{
    // Blocks the calling thread until the writer thread is idle.
    m_writer.waitForDone();
}

QCoro::Task<void> StorageService::finishWrites()
{
    // The writer runs one job at a time in order: this one ends after every earlier write.
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    QFuture<void> finished = done->future();
    // The promise is shared with the job so that it lives until the job finishes it, after every
    // write queued before this call.
    m_writer.start([done] { done->finish(); });
    co_await finished;
}

LocaleCode StorageService::locale() const
{
    // Unset or non-text values give "en" with no country.
    return LocaleCode::fromString(text(SettingsKey::locale, QStringLiteral("en")));
}
void StorageService::setLocale(const LocaleCode &locale)
{
    // Stored in the form "zh_TW", or as the language alone when there is no country.
    write(SettingsKey::locale, locale.toString().toStdString());
}
QString StorageService::pathDonwload() const
{
    return text(SettingsKey::pathDonwload, QString());
}
void StorageService::setPathDonwload(const QString &path)
{
    write(SettingsKey::pathDonwload, path.toStdString());
}
bool StorageService::isCreateSubFolder() const
{
    return boolean(SettingsKey::isCeateSubFolder, true);
}
bool StorageService::isMinimizeToTray() const
{
    return boolean(SettingsKey::isMinimizeToTray, true);
}
void StorageService::setIsMinimizeToTray(bool value)
{
    write(SettingsKey::isMinimizeToTray, value);
}
QString StorageService::ffmpegVersion() const
{
    // An unset version reads as "0.0.0".
    return text(SettingsKey::ffmpegVersion, QStringLiteral("0.0.0"));
}
void StorageService::setFfmpegVersion(const QString &version)
{
    write(SettingsKey::ffmpegVersion, version.toStdString());
}
QString StorageService::ytdlpVersion() const
{
    return text(SettingsKey::ytdlpVersion, QStringLiteral("0.0.0"));
}
void StorageService::setYtdlpVersion(const QString &version)
{
    write(SettingsKey::ytdlpVersion, version.toStdString());
}
int StorageService::themeMode() const
{
    // Defaults to 1 when the value is unset or not an integer.
    return int(integer(SettingsKey::themeMode, 1));
}
void StorageService::setThemeMode(int index)
{
    write(SettingsKey::themeMode, index);
}
bool StorageService::isUseExternalPlayer() const
{
    return boolean(SettingsKey::isUseExternalPlayer, false);
}
void StorageService::setIsUseExternalPlayer(bool value)
{
    write(SettingsKey::isUseExternalPlayer, value);
}
bool StorageService::isShowPopup() const
{
    return boolean(SettingsKey::isShowPopup, true);
}
void StorageService::setIsShowPopup(bool value)
{
    write(SettingsKey::isShowPopup, value);
}
