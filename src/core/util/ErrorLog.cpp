// SPDX-License-Identifier: GPL-3.0-or-later
#include "util/ErrorLog.h"

#include "util/TimeUtils.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <memory>
#include <stdexcept>

namespace {

// One writer thread: entries are appended strictly in the order they were requested.
class WriterPool : public QThreadPool
{
public:
    WriterPool() { setMaxThreadCount(1); }
};

QThreadPool &writerPool()
{
    // Destroyed at exit after waiting, so entries requested just before the end are kept.
    static WriterPool pool;
    return pool;
}

void appendEntry(const QString &path, const QByteArray &entry)
{
    QFile file(path);
    const auto failure = [&](const QString &what) {
        const QString text = what + path + QStringLiteral(": ") + file.errorString();
        return std::runtime_error(text.toStdString());
    };
    // Unbuffered, so the entry reaches the file in one write of an append-mode descriptor.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        throw failure(QStringLiteral("Cannot open the error log "));
    if (file.write(entry) != entry.size() || !file.flush())
        throw failure(QStringLiteral("Cannot write the error log "));
}

// Takes its arguments by value: the coroutine outlives the caller's temporaries.
QCoro::Task<void> appendInBackground(QString path, QByteArray entry)
{
    // QThreadPool wants a copyable callable, and QPromise is move-only.
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> written = promise->future();
    promise->start();
    writerPool().start([promise, path, entry] {
        try {
            appendEntry(path, entry);
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    // Resumes on this thread; rethrows the writer's exception.
    co_await written;
}

} // namespace

namespace {
QString &logDirectory()
{
    static QString directory;
    return directory;
}
} // namespace

void setErrorLogDirectory(const QString &directory)
{
    logDirectory() = directory;
}

QString errorLogFilePath(const QDate &day)
{
    return logDirectory() + QStringLiteral("/log_error_") + dateText(day) + QStringLiteral(".txt");
}

QCoro::Task<void> logToErrorFile(const QString &message)
{
    return logToErrorFileAt(message, QDateTime::currentDateTime());
}

QCoro::Task<void> logToErrorFileAt(const QString &message, const QDateTime &at)
{
    const QTime time = at.time();
    const QString entry = QStringLiteral("%1:%2:%3: ").arg(time.hour()).arg(time.minute()).arg(time.second())
                          + message + QStringLiteral(" \n");
    return appendInBackground(errorLogFilePath(at.date()), entry.toUtf8());
}
