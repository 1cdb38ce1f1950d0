#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QTextStream>
#include <functional>

class ServiceRegistry;
struct ToolCheck;

// `lumora tools check|update|rollback`: what the window's update flow does, on the command line.
class ToolsCommand final
{
public:
    // `startEngine` opens the library and settings and returns the registry, or null after
    // printing why it could not.
    ToolsCommand(QTextStream &out, QTextStream &err, std::function<ServiceRegistry *()> startEngine);

    // Exit status: 0 done, 1 failed, 2 bad arguments.
    QCoro::Task<int> run(QStringList arguments);

private:
    int usageError(const QString &message, const QString &command);
    void describe(const ToolCheck &check);
    QCoro::Task<int> rollback(ServiceRegistry &registry, const QString &tool);

    QTextStream &m_out;
    QTextStream &m_err;
    std::function<ServiceRegistry *()> m_startEngine;
};
