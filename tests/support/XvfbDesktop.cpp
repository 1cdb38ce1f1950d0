// SPDX-License-Identifier: GPL-3.0-or-later
#include "XvfbDesktop.h"

#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>

// The window manager stops before Xvfb. Each process is asked to end, killed if it has not ended
// within 3 s, then reaped.
XvfbDesktop::~XvfbDesktop()
{
    for (QProcess *process : {&m_windowManager, &m_xvfb}) {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(3000))
                process->kill();
            process->waitForFinished(3000);
        }
    }
}

// `error` is dereferenced on every failure, so it must not be null.
bool XvfbDesktop::start(QString *error)
{
    // Xvfb picks a free display and writes its number to the given descriptor.
    m_xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                          QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                                          QStringLiteral("tcp")});
    if (!m_xvfb.waitForStarted(5000)) {
        *error = QStringLiteral("Xvfb does not start: ") + m_xvfb.errorString();
        return false;
    }
    // Waits until a whole line has arrived; 10 s with no new output counts as failure.
    while (!m_xvfb.canReadLine()) {
        if (!m_xvfb.waitForReadyRead(10000)) {
            *error = QStringLiteral("Xvfb gave no display number");
            return false;
        }
    }
    // An answer of "99\n" gives the display ":99".
    m_display = QStringLiteral(":") + QString::fromUtf8(m_xvfb.readLine()).trimmed();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    // openbox gets DISPLAY set to the new display, so it manages that display and not the
    // caller's.
    m_windowManager.setProcessEnvironment(environment);
    m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!m_windowManager.waitForStarted(5000)) {
        *error = QStringLiteral("openbox does not start: ") + m_windowManager.errorString();
        return false;
    }
    // openbox is ready once it answers as the EWMH window manager (slow on a busy machine).
    for (int i = 0; i < 300; ++i) {
        if (run(QStringLiteral("wmctrl"), {QStringLiteral("-m")}).contains(QLatin1String("Openbox")))
            return true;
        // Stops early when openbox has exited, and reports what it printed.
        if (m_windowManager.state() == QProcess::NotRunning) {
            *error = QStringLiteral("openbox ended: ") + QString::fromUtf8(m_windowManager.readAll());
            return false;
        }
        QThread::msleep(200);
    }
    *error = QStringLiteral("openbox did not take the display");
    return false;
}

// Waits up to 10 s and returns whatever standard output was captured, which is empty when the
// program cannot start.
QString XvfbDesktop::run(const QString &program, const QStringList &arguments) const
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString XvfbDesktop::mapState(const QString &title) const
{
    // Matches the first word after "Map State:" in xwininfo's report, such as "IsViewable". The
    // result is empty when no window has that title.
    const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-name"), title});
    const auto match = QRegularExpression(QStringLiteral("Map State: (\\w+)")).match(info);
    return match.hasMatch() ? match.captured(1) : QString();
}

bool XvfbDesktop::closeWindow(const QString &title) const
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("wmctrl"), {QStringLiteral("-c"), title});
    return process.waitForFinished(10000) && process.exitCode() == 0;
}

QStringList XvfbDesktop::managedTitles() const
{
    QStringList titles;
    const QStringList lines = run(QStringLiteral("wmctrl"), {QStringLiteral("-l")}).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // "0x00a00003  0 host Title words"
        const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Lines with fewer than four fields, such as the empty last line, are skipped. Runs of
        // spaces in a title collapse, so "A  B" comes back as "A B".
        if (parts.size() >= 4)
            titles.append(parts.mid(3).join(QLatin1Char(' ')));
    }
    return titles;
}
