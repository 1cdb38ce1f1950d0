#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QTextStream>
#include <memory>

class ServiceRegistry;
class ProgressDisplay;

// The command line: download, list, resume and remove library records without a window,
// on the same library and engine as the application.
class Cli final
{
public:
    Cli();
    ~Cli();

    // Exit status: 0 done, 1 failed, 2 bad arguments.
    QCoro::Task<int> run(QStringList arguments);

private:
    QCoro::Task<int> download(const QStringList &arguments);
    int list(const QStringList &arguments);
    QCoro::Task<int> resume(const QStringList &arguments);
    int remove(const QStringList &arguments);
    int folders(const QStringList &arguments);
    QCoro::Task<int> tools(const QStringList &arguments);
    int usageError(const QString &message, const QString &command = {});
    bool startEngine();
    void watchRunner(qint64 id, ProgressDisplay &display);
    int reportOutcome(const QList<qint64> &ids, const QMap<qint64, QString> &rejected);

    std::unique_ptr<ServiceRegistry> m_registry;
    QTextStream m_out;
    QTextStream m_err;
};
