#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTextStream>

class DownloadManager;
class LibraryStore;
class ProgressDisplay;

// Follows the downloads one command started: shows their state and progress as the store and
// the DownloadManager report them, and tells how they ended.
class DownloadWatcher final : public QObject
{
    Q_OBJECT
public:
    DownloadWatcher(LibraryStore &store, DownloadManager &downloads, ProgressDisplay &display);

    void watch(qint64 id, const QString &label);
    // A record that holds a wanted media already: reported as a finished download.
    void watchPresent(qint64 presentId);
    // Completes when every watched download has ended.
    QCoro::Task<void> waitForAll();
    // Prints the final path of each successful download, and of each record found holding the
    // media already (standard output), and the error of each other one (standard error); the
    // exit status: 0 when all succeeded, else 1.
    int report(QTextStream &out, QTextStream &err);

private:
    LibraryStore &m_store;
    DownloadManager &m_downloads;
    ProgressDisplay &m_display;
    QList<qint64> m_ids;
    QMap<qint64, QString> m_unresolved;
    QMap<qint64, qint64> m_present; // watched id → the record holding its media already
    QList<qint64> m_presentRecords; // found before anything started
};
