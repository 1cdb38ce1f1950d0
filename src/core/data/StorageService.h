// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/LocaleCode.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QFileSystemWatcher>
#include <QHash>
#include <QThreadPool>
#include <atomic>
#include <mutex>
#include <nlohmann/json.hpp>

// Settings keys; some are spelled so on purpose, stored files depend on them.
namespace SettingsKey {
inline constexpr char locale[] = "locale";
inline constexpr char pathDonwload[] = "pathDonwload";
inline constexpr char isCeateSubFolder[] = "isCeateSubFolder";
inline constexpr char isMinimizeToTray[] = "isMinimizeToTray";
inline constexpr char ffmpegVersion[] = "ffmpegVersion";
inline constexpr char ytdlpVersion[] = "ytdlpVersion";
inline constexpr char themeMode[] = "themeMode";
inline constexpr char isUseExternalPlayer[] = "isUseExternalPlayer";
inline constexpr char isShowPopup[] = "isShowPopup";
// The maker's website that the about page links to; empty: none (the links are disabled).
inline constexpr char websiteUrl[] = "websiteUrl";
} // namespace SettingsKey

// The application's simple settings: a JSON object in the container "lumora_settings" of
// the resource directory. Reads come from memory; every write is visible at once and is
// written to disk in the background, in order, atomically (a crash leaves the old or the
// new file, never a broken one). Several programs share the file: a write puts only the keys
// this program changed into what is on disk at that moment, and a change another program
// writes is read in and announced like a local one.
class StorageService final : public QObject
{
    Q_OBJECT
public:
    static QString containerName() { return QStringLiteral("lumora_settings"); }

    explicit StorageService(QString directory, QObject *parent = nullptr);
    ~StorageService() override; // waits for pending writes

    // Loads the container, creating it when missing. A file that cannot be read (broken JSON,
    // a value of the wrong type) is kept aside under another name; what could not be read
    // takes its default.
    void init();
    QString filePath() const;

    LocaleCode locale() const;
    void setLocale(const LocaleCode &locale);
    QString pathDonwload() const;
    void setPathDonwload(const QString &path);
    bool isCreateSubFolder() const;
    bool isMinimizeToTray() const;
    void setIsMinimizeToTray(bool value);
    QString ffmpegVersion() const;
    void setFfmpegVersion(const QString &version);
    QString ytdlpVersion() const;
    void setYtdlpVersion(const QString &version);
    int themeMode() const; // 0 system, 1 light, 2 dark
    void setThemeMode(int index);
    bool isUseExternalPlayer() const;
    void setIsUseExternalPlayer(bool value);
    bool isShowPopup() const;
    void setIsShowPopup(bool value);

    // Typed access for keys of other parts of the program.
    QString text(const char *key, const QString &fallback) const;
    qint64 integer(const char *key, qint64 fallback) const;
    bool boolean(const char *key, bool fallback) const;
    // The stored value as it is (null when absent).
    nlohmann::json value(const char *key) const;

    // Stores the value in memory and starts writing the container without waiting.
    void write(const char *key, nlohmann::json value);
    // Blocks until every write so far has reached the disk (tests).
    void flush();
    // Completes, without blocking, once every write so far has reached the disk (exit).
    QCoro::Task<void> finishWrites();

Q_SIGNALS:
    void valueChanged(const QString &key);

private:
    void keepUnreadableFileAside(const QString &reason);
    // Writes these keys and values into the file as it is on disk then.
    void scheduleWrite(nlohmann::json changes);
    void watchFile();
    void readOutsideChanges();

    QString m_directory;
    nlohmann::json m_values = nlohmann::json::object();
    QThreadPool m_writer;
    // Keys written here that have not reached the disk yet (the file still holds their old
    // value), with the number of their latest write.
    QHash<QString, quint64> m_keysInFlight;
    quint64 m_writeNumber = 0;
    // Changes waiting for the writer thread; writes made while one waits join it.
    std::mutex m_pendingMutex;
    nlohmann::json m_pendingChanges = nlohmann::json::object();
    quint64 m_pendingUpTo = 0;
    bool m_writeQueued = false;
    QFileSystemWatcher m_watcher;
};
