// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "startup/AppPaths.h"
#include "util/ErrorLog.h"
#include "util/TimeUtils.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <stdexcept>
#include <vector>

namespace {
QString readFile(const QString &path)
{
    QFile file(path);
    // Returns a marker starting with "<" instead of content when the file cannot be opened, which
    // lets a test tell a missing file from an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing %1>").arg(path);
    return QString::fromUtf8(file.readAll());
}

// QCoro::waitFor never returns when the awaited task throws, so failures are caught here.
QCoro::Task<QString> errorOf(QCoro::Task<void> task)
{
    // Resolves to the exception message, or to an empty string when the task finishes normally;
    // only std::runtime_error is caught here.
    try {
        co_await task;
    } catch (const std::runtime_error &error) {
        co_return QString::fromUtf8(error.what());
    }
    co_return QString();
}

QCoro::Task<QThread *> threadAfterLogging(QString message)
{
    co_await logToErrorFile(message);
    // Read after the co_await, so it names the thread the coroutine resumed on.
    co_return QThread::currentThread();
}

// A fixed day keeps names and stamps independent of the real clock: 5 March 2024 gives the file
// log_error_5-3-2024.txt.
const QDate kDay(2024, 3, 5);
} // namespace

class ErrorLogTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // Fresh folders for every test, with the log pointed at the resource folder, so files
        // written by one test never reach the next.
        AppPaths::set(makeTestFolder(QStringLiteral("res")), makeTestFolder(QStringLiteral("doc")));
        setErrorLogDirectory(AppPaths::resourceDirectory());
    }

    void entriesOfOneDayShareAFileInCallOrder()
    {
        QCoro::waitFor(logToErrorFileAt(QStringLiteral("Download config start time >= duration!"),
                                        QDateTime(kDay, QTime(14, 7, 9))));
        QCoro::waitFor(logToErrorFileAt(QStringLiteral("Lỗi tải:\nline two"), QDateTime(kDay, QTime(14, 10, 0))));

        // The name is day-month-year without leading zeros, and stamps are unpadded too, so
        // 14:07:09 becomes "14:7:9"; each entry ends with a space and a newline, and a newline
        // inside a message is written unchanged.
        QCOMPARE(errorLogFilePath(kDay), AppPaths::resourceDirectory() + QStringLiteral("/log_error_5-3-2024.txt"));
        QCOMPARE(readFile(errorLogFilePath(kDay)),
                 QStringLiteral("14:7:9: Download config start time >= duration! \n"
                                "14:10:0: Lỗi tải:\nline two \n"));
    }

    void anEntryAfterMidnightStartsANewFile()
    {
        // The file is picked from the date passed with each entry, so 23:59:59 and 0:00:01 on the
        // next day land in two files.
        QCoro::waitFor(logToErrorFileAt(QStringLiteral("late"), QDateTime(kDay, QTime(23, 59, 59))));
        QCoro::waitFor(logToErrorFileAt(QStringLiteral("early"), QDateTime(kDay.addDays(1), QTime(0, 0, 1))));

        QCOMPARE(readFile(AppPaths::resourceDirectory() + QStringLiteral("/log_error_5-3-2024.txt")),
                 QStringLiteral("23:59:59: late \n"));
        QCOMPARE(readFile(AppPaths::resourceDirectory() + QStringLiteral("/log_error_6-3-2024.txt")),
                 QStringLiteral("0:0:1: early \n"));
    }

    void theClockNamesTheFileAndStampsTheEntry()
    {
        // Taking the date before and after the call covers a run across midnight: when the first
        // day's file is missing (the "<" marker), the later day's file is read.
        const QDate before = QDate::currentDate();
        QCoro::waitFor(logToErrorFile(QStringLiteral("now")));
        const QDate after = QDate::currentDate();

        QString content = readFile(errorLogFilePath(before));
        if (content.startsWith(u'<') && after != before)
            content = readFile(errorLogFilePath(after));
        // Each part has one or two digits with no leading zero, and ^ and $ require the file to
        // hold exactly this one entry.
        static const QRegularExpression entry(QStringLiteral("^([1-9]?[0-9]):([1-9]?[0-9]):([1-9]?[0-9]): now \n$"));
        QVERIFY2(entry.match(content).hasMatch(), qPrintable(content));
    }

    void overlappingCallsWriteWholeEntriesInCallOrder()
    {
        const QDateTime at(kDay, QTime(9, 5, 0));
        std::vector<QCoro::Task<void>> tasks;
        QString expected;
        // All fifty tasks start before any is awaited, and each message is over 200 characters, so
        // interleaved writes would show up; the expected text follows start order.
        for (int i = 0; i < 50; ++i) {
            const QString message = QStringLiteral("entry %1 ").arg(i) + QString(200, u'x');
            tasks.push_back(logToErrorFileAt(message, at));
            expected += QStringLiteral("9:5:0: ") + message + QStringLiteral(" \n");
        }
        for (QCoro::Task<void> &task : tasks)
            QCoro::waitFor(task);

        QCOMPARE(readFile(errorLogFilePath(kDay)), expected);
    }

    void theCallerResumesOnItsOwnThread()
    {
        QCOMPARE(QCoro::waitFor(threadAfterLogging(QStringLiteral("thread"))), QThread::currentThread());
    }

    void aMissingResourceDirectoryIsReported()
    {
        // With the folder gone the write has to fail; the error must name the file, and no file
        // may appear at that path.
        QVERIFY(QDir(AppPaths::resourceDirectory()).removeRecursively());

        const QString error = QCoro::waitFor(errorOf(logToErrorFileAt(QStringLiteral("lost"), QDateTime(kDay, QTime(1, 2, 3)))));

        QVERIFY2(error.contains(errorLogFilePath(kDay)), qPrintable(error));
        QVERIFY(!QFile::exists(errorLogFilePath(kDay)));
    }

    void anUnwritableLogFileIsReported()
    {
        // A folder in the file's place cannot be opened for writing, even with root rights.
        QVERIFY(QDir().mkpath(errorLogFilePath(kDay)));

        const QString error = QCoro::waitFor(errorOf(logToErrorFileAt(QStringLiteral("lost"), QDateTime(kDay, QTime(1, 2, 3)))));

        QVERIFY2(error.contains(errorLogFilePath(kDay)), qPrintable(error));
    }
};

LUMORA_TEST_MAIN(ErrorLogTest)
#include "ErrorLogTest.moc"
