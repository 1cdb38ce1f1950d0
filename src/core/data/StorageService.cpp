// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/StorageService.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QSaveFile>
#include <memory>

namespace {
enum class ValueType { text, integer, boolean };

struct KeyType
{
    const char *key;
    ValueType type;
};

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
    return false;
}
} // namespace

StorageService::StorageService(QString directory, QObject *parent) : QObject(parent), m_directory(std::move(directory))
{
    // One writer thread: writes reach the disk in the order they were made.
    m_writer.setMaxThreadCount(1);
    m_writer.setExpiryTimeout(-1);
}

StorageService::~StorageService()
{
    flush();
}

QString StorageService::filePath() const
{
    return m_directory + QLatin1Char('/') + containerName() + QStringLiteral(".json");
}

void StorageService::init()
{
    QDir().mkpath(m_directory);
    QFile file(filePath());
    if (!file.exists()) {
        scheduleWrite();
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << QStringLiteral("Settings: cannot read %1 (%2); using the defaults")
                                    .arg(filePath(), file.errorString());
        return;
    }
    const QByteArray content = file.readAll();
    file.close();
    nlohmann::json parsed = nlohmann::json::parse(content.constData(), content.constData() + content.size(),
                                                  nullptr, false);
    if (!parsed.is_object()) {
        keepUnreadableFileAside(QStringLiteral("it is not a JSON object"));
        return;
    }
    QStringList wrongKeys;
    for (const KeyType &known : kKnownKeys) {
        auto it = parsed.find(known.key);
        if (it != parsed.end() && !hasType(*it, known.type)) {
            wrongKeys.append(QString::fromLatin1(known.key));
            parsed.erase(it);
        }
    }
    m_values = std::move(parsed);
    if (!wrongKeys.isEmpty()) {
        keepUnreadableFileAside(QStringLiteral("these keys hold a value of the wrong type: ") +
                                wrongKeys.join(QStringLiteral(", ")));
        scheduleWrite(); // the readable values go into a new file
    }
}

void StorageService::keepUnreadableFileAside(const QString &reason)
{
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
    return it != m_values.end() ? *it : nlohmann::json();
}

void StorageService::write(const char *key, nlohmann::json value)
{
    m_values[key] = std::move(value);
    scheduleWrite();
    Q_EMIT valueChanged(QString::fromLatin1(key));
}

void StorageService::scheduleWrite()
{
    const quint64 generation = ++m_generation;
    auto bytes = std::make_shared<QByteArray>(QByteArray::fromStdString(m_values.dump(2)));
    const QString path = filePath();
    m_writer.start([this, generation, bytes, path] {
        // A newer snapshot is queued behind this one: let it do the writing.
        if (generation != m_generation.load())
            return;
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.commit())
            qWarning().noquote() << QStringLiteral("Settings: cannot write %1: %2").arg(path, file.errorString());
    });
}

void StorageService::flush()
{
    m_writer.waitForDone();
}

QCoro::Task<void> StorageService::finishWrites()
{
    // The writer runs one job at a time in order: this one ends after every earlier write.
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    QFuture<void> finished = done->future();
    m_writer.start([done] { done->finish(); });
    co_await finished;
}

LocaleCode StorageService::locale() const
{
    return LocaleCode::fromString(text(SettingsKey::locale, QStringLiteral("en")));
}
void StorageService::setLocale(const LocaleCode &locale)
{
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
