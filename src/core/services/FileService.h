// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FileRevealer.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// The download folder, where the two tools are, and the few file operations the screens need.
class FileService final : public QObject
{
    Q_OBJECT
public:
    static QString defaultFolderName() { return QStringLiteral("Lumora"); }
    static QString toolFolderName() { return QStringLiteral("executable"); }

    // Starts on the stored download path (`pathDonwload`), or on the default folder in the
    // documents folder; the tools are looked for in the resource folder's tool folder.
    FileService(const QString &storedPath, QString documentsDirectory, QString resourceDirectory,
                std::unique_ptr<FileRevealer> revealer);

    // Moves the download folder to `path` (empty = documents folder + "/Lumora") and creates it.
    // A folder that cannot be created is kept all the same (only downloads need it; see
    // folderProblem); returns false then.
    bool init(const QString &path);
    QString baseDir() const { return m_baseDir; }
    // Why the download folder cannot be used; empty when it can.
    QString folderProblem() const;
    // The download folder, created when missing; throws std::runtime_error saying why it
    // cannot be used.
    QString usableBaseDir() const;

    // The application's own copies of the tools, in the tool folder of the resource directory.
    QString ownYtDlpPath() const;
    QString ownFfmpegPath() const;
    // The copies the engine runs: the application's own when present, else the system's on
    // PATH, else the own path (so that errors name where the tool is expected).
    QString ytDlpPath() const;
    QString ffmpegPath() const;

    void createDirectory(const QString &path) const;
    // Why downloads cannot go into a folder: it is missing, not a folder, or cannot be
    // written (for instance on a read-only or full disk); `none` when they can. The window
    // words it in its own language; `systemReason` receives the system's words for a failed write.
    enum class FolderProblem { none, missing, notAFolder, notWritable };
    static FolderProblem folderProblem(const QString &path, QString *systemReason = nullptr);
    bool isExistFile(const QString &path) const;
    void deleteFile(const QString &path) const;
    // Entries directly inside the download folder, files and folders.
    QStringList listFiles() const;
    // Deletes the finished files of record `id`: files named "<id>.<ext>" or "<title>_<id>.<ext>".
    // Folders are never deleted, nor files of other records.
    void deleteFileWithId(qint64 id) const;
    QCoro::Task<void> revealInFileManager(const QString &path) const;

    // Whether a file name (without folder) belongs to the record `id`.
    static bool belongsToRecord(const QString &fileName, qint64 id);
    // The record a file name (without folder) belongs to by that rule, if any.
    static std::optional<qint64> recordIdOf(const QString &fileName);

private:
    QString m_documentsDirectory;
    QString m_resourceDirectory;
    QString m_baseDir;
    std::unique_ptr<FileRevealer> m_revealer;
};
