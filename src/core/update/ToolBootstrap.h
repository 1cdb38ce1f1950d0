#pragma once

#include "data/UpdateInfo.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <functional>

class HttpClient;
class StorageService;

// Fetches the tools an update answer marks as needed, one archive after the other, checks
// and unpacks them and records their versions. The splash screen and the command line show
// its state; onDone(false) ends it, on success and on failure alike.
class ToolBootstrap final : public QObject
{
    Q_OBJECT
public:
    ToolBootstrap(HttpClient &http, StorageService &storage, QString resourceDir, UpdateInfo updateInfo,
                  std::function<void(bool)> onDone, QObject *parent = nullptr);

    // Lists what to fetch and fetches it. Completes when done or failed.
    QCoro::Task<void> start();

    const QList<QPair<QString, QString>> &downloads() const { return m_downloads; }
    int totalCountDownload() const { return int(m_downloads.size()); }
    int doneCount() const { return m_doneCount; }
    double progress() const { return m_progress; }
    // The failure of the last run; empty after a success.
    const QString &error() const { return m_error; }

    // What the screen shows.
    QString headline() const;
    bool showsProgress() const;
    QString counterText() const;
    QString percentText() const;

Q_SIGNALS:
    void changed();

private:
    void startDownloadSimulation(qint64 received, qint64 total);
    QCoro::Task<void> handleDownload();

    HttpClient &m_http;
    StorageService &m_storage;
    QString m_resourceDir;
    UpdateInfo m_updateInfo;
    std::function<void(bool)> m_onDone;
    QList<QPair<QString, QString>> m_downloads;
    int m_doneCount = 0;
    double m_progress = 0;
    QString m_error;
};
