// SPDX-License-Identifier: GPL-3.0-or-later
// Two real runner processes on a desktop of the test's own: the second start hands over to
// the first and ends, over the session bus or, without one, over the local socket.
#include "TestPaths.h"
#include "PrivateSessionBus.h"
#include "TestEnvironment.h"
#include "XvfbDesktop.h"

#include "SingleInstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QProcess>
#include <QtTest>
#include <memory>
#include <vector>

namespace {
const QString kTitle = QStringLiteral("Lumora Youtube Downloader");
const QString kRunner = TestPaths::binaryDir() + QStringLiteral("/bin/Lumora_Youtube_Downloader");
constexpr int kStartTimeoutMs = 60000;
} // namespace

class RunnerInstanceTest : public QObject
{
    Q_OBJECT

    XvfbDesktop m_desktop;
    PrivateSessionBus m_bus;
    QString m_home;
    std::vector<std::unique_ptr<QProcess>> m_processes;

    // A user's session: the desktop, a home and runtime folder of its own, and the session bus
    // or none at all.
    QProcessEnvironment session(bool withBus) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // The window's debug lines say when its home page is built.
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("lumora.window.debug=true"));
        environment.insert(QStringLiteral("DISPLAY"), m_desktop.display());
        environment.insert(QStringLiteral("HOME"), m_home);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home + QStringLiteral("/runtime"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           withBus ? m_bus.address() : QStringLiteral("unix:path=") + m_home + QStringLiteral("/no-bus"));
        for (const char *name : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
            environment.remove(QString::fromLatin1(name));
        return environment;
    }

    QProcess &startRunner(const QStringList &arguments, bool withBus)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->setProcessEnvironment(session(withBus));
        process->start(kRunner, arguments);
        m_processes.push_back(std::move(process));
        return *m_processes.back();
    }

    // Everything the process printed so far (read as it comes, so the pipe never fills).
    QHash<QProcess *, QByteArray> m_output;
    QByteArray output(QProcess &process)
    {
        m_output[&process] += process.readAll();
        return m_output[&process];
    }
    bool printed(QProcess &process, const char *text) { return output(process).contains(text); }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        if (!m_desktop.start(&error))
            QFAIL(qPrintable(error));
        QVERIFY(m_bus.start());
        QVERIFY(QFileInfo(kRunner).isExecutable());
    }

    void init()
    {
        m_home = makeTestFolder(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(m_home + QStringLiteral("/runtime")));
        QFile::setPermissions(m_home + QStringLiteral("/runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_output.clear();
    }

    void cleanup()
    {
        for (auto &process : m_processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
        m_processes.clear();
        QTRY_VERIFY_WITH_TIMEOUT(m_desktop.mapState(kTitle).isEmpty(), 10000);
    }

    void reopenHandsOver_data()
    {
        QTest::addColumn<bool>("withBus");
        QTest::newRow("session bus") << true;
        QTest::newRow("no bus: local socket") << false;
    }
    void reopenHandsOver()
    {
        QFETCH(bool, withBus);
        QProcess &first = startRunner({}, withBus);
        QTRY_VERIFY_WITH_TIMEOUT(printed(first, "init state home page"), kStartTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_desktop.mapState(kTitle), QStringLiteral("IsViewable"), kStartTimeoutMs);
        QVERIFY2(printed(first, withBus ? "single instance: session bus" : "single instance: /"), output(first).constData());
        if (withBus) {
            // The name on the bus belongs to the first start.
            const auto owner =
                QDBusConnection::sessionBus().interface()->servicePid(SingleInstance::busName());
            QVERIFY(owner.isValid());
            QCOMPARE(qint64(owner.value()), first.processId());
        } else {
            QVERIFY(QFileInfo::exists(m_home + QStringLiteral("/runtime/app.lumora.Lumora.socket")));
        }

        // The close button hides the window to the tray; the program keeps running.
        QVERIFY(m_desktop.closeWindow(kTitle));
        QTRY_COMPARE_WITH_TIMEOUT(m_desktop.mapState(kTitle), QStringLiteral("IsUnMapped"), 10000);
        QCOMPARE(first.state(), QProcess::Running);

        // A second start with a link: the hidden window comes back, with the link in its field.
        const QString link = QStringLiteral("https://www.youtube.com/watch?v=reopen-") +
                             (withBus ? QStringLiteral("bus") : QStringLiteral("socket"));
        QProcess &second = startRunner({link}, withBus);
        QVERIFY(second.waitForFinished(kStartTimeoutMs));
        QVERIFY2(second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0, output(second).constData());
        QVERIFY(printed(second, "handing over"));
        QVERIFY(!printed(second, "init state home page"));
        QTRY_VERIFY_WITH_TIMEOUT(printed(first, qPrintable(QStringLiteral("link from a start of the program: ") + link)),
                                 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_desktop.mapState(kTitle), QStringLiteral("IsViewable"), 10000);
        QVERIFY(printed(first, "reopen: window shown (visible: yes)"));

        // A start without a link shows the window and changes nothing else.
        QProcess &third = startRunner({}, withBus);
        QVERIFY(third.waitForFinished(kStartTimeoutMs));
        QCOMPARE(third.exitCode(), 0);
        QCOMPARE(m_desktop.managedTitles().count(kTitle), 1);
        QCOMPARE(first.state(), QProcess::Running);
    }

    void simultaneousStarts_data()
    {
        QTest::addColumn<bool>("withBus");
        QTest::newRow("session bus") << true;
        QTest::newRow("no bus: local socket") << false;
    }
    void simultaneousStarts()
    {
        QFETCH(bool, withBus);
        QProcess &a = startRunner({}, withBus);
        QProcess &b = startRunner({}, withBus);
        // One of them hands over and ends; the other stays and shows the window.
        QTRY_VERIFY_WITH_TIMEOUT(a.state() == QProcess::NotRunning || b.state() == QProcess::NotRunning,
                                 kStartTimeoutMs);
        QProcess &ended = a.state() == QProcess::NotRunning ? a : b;
        QProcess &stays = &ended == &a ? b : a;
        QVERIFY2(ended.exitStatus() == QProcess::NormalExit && ended.exitCode() == 0, output(ended).constData());
        QVERIFY(printed(ended, "handing over"));
        QTRY_VERIFY_WITH_TIMEOUT(printed(stays, "init state home page"), kStartTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_desktop.mapState(kTitle), QStringLiteral("IsViewable"), kStartTimeoutMs);
        QCOMPARE(m_desktop.managedTitles().count(kTitle), 1);
        QCOMPARE(stays.state(), QProcess::Running);
    }
};

LUMORA_TEST_MAIN(RunnerInstanceTest)
#include "RunnerInstanceTest.moc"
