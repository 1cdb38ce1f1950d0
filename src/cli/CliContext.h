// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCommandLineParser>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <memory>

class ServiceRegistry;

// What every command of `lumora` shares: the output streams, argument parsing in one style,
// and the engine, started once a command knows it needs it.
class CliContext final
{
public:
    static QString program() { return QStringLiteral("lumora"); }
    // -v or --verbose was given.
    static bool verbose();

    CliContext();
    ~CliContext();
    Q_DISABLE_COPY_MOVE(CliContext)

    QTextStream &out() { return m_out; }
    QTextStream &err() { return m_err; }

    // Prints the message and where to find help; returns exit status 2.
    int usageError(const QString &message, const QString &command = {});
    // Prints "lumora: message"; returns exit status 1.
    int failure(const QString &message);
    // The command's exit status, or 1 (with the reason on standard error) when its output could
    // not be written, as when the reader of a pipe has gone (`lumora … | head -1`).
    int endOutput(int status);

    // Parses a command's own arguments (without the program and command names).
    bool parse(QCommandLineParser &parser, const QString &command, const QStringList &arguments);
    // The parser's help text, under the command's name.
    QString helpOf(const QCommandLineParser &parser, const QString &command) const;

    // Opens the library and starts the engine; false (with the reason printed) when it cannot.
    // `pauseInterrupted`: downloads left running by a program that ended become paused (only
    // for commands that download; the others leave the records as they are).
    bool startEngine(bool pauseInterrupted);
    bool hasEngine() const { return m_registry != nullptr; }
    // Before downloads start: which yt-dlp is in use and which JavaScript runtime it gets
    // (a tool that changed since the last run is asked once for its version).
    QCoro::Task<void> lookAtTools();
    // Only downloading needs the download folder: false (with the reason printed) when it
    // cannot be used, before anything starts.
    bool checkDownloadFolder();
    ServiceRegistry &registry() { return *m_registry; }

private:
    std::unique_ptr<ServiceRegistry> m_registry;
    QTextStream m_out;
    QTextStream m_err;
};
