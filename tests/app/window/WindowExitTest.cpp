// SPDX-License-Identifier: GPL-3.0-or-later
#include "LumoraProcess.h"
#include "TestEnvironment.h"
#include "TestPaths.h"
#include "data/LibraryStore.h"

#include <QDir>
#include <QFile>
#include <csignal>

// The window program as a user runs it, in a home of its own: it starts, puts interrupted
// downloads in order, and ends in order when it is asked to.
class WindowExitTest : public QObject
{
    Q_OBJECT

    LumoraRunner m_window{TestPaths::binaryDir() + QStringLiteral("/bin/Lumora_Youtube_Downloader"), 60000};

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(m_window.program()).isExecutable(), qPrintable(m_window.program()));
        unsetProxyVariables();
    }

    void init() { QVERIFY(m_window.makeHome()); }
    void cleanup() { m_window.killAll(); }

    void endsInOrderWhenAskedTo_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("terminate") << int(SIGTERM);
        QTest::newRow("hang-up") << int(SIGHUP);
    }
    void endsInOrderWhenAskedTo()
    {
        QFETCH(int, signalNumber);
        // A download that a program which ended left running.
        const QString library = m_window.dataHome() + QStringLiteral("/Lumora/lumora_library");
        qint64 id = 0;
        {
            auto store = LibraryStore::open(library);
            YdlFile file(QStringLiteral("mp4"), {}, 40, 1, {}, QStringLiteral("1-1-2025"),
                         QStringLiteral("https://example.org/v"), QStringLiteral("720"));
            store->addFile(file, {RootFolderId::all, RootFolderId::download});
            id = file.id;
        }
        QProcess &window = m_window.start({});
        // It is up once it has put the interrupted download in order.
        const auto status = [&] { return LibraryStore::open(library)->getFile(id)->status; };
        QTRY_COMPARE_WITH_TIMEOUT(status(), qint64(2), 30000);
        QCOMPARE(window.state(), QProcess::Running);

        ::kill(pid_t(window.processId()), signalNumber);
        QVERIFY2(QTest::qWaitFor([&window] { return window.state() == QProcess::NotRunning; }, 30000),
                 "the window did not end");
        QCOMPARE(window.exitStatus(), QProcess::NormalExit);
        QCOMPARE(window.exitCode(), 0);
        QVERIFY(QFile::exists(m_window.dataHome() + QStringLiteral("/Lumora/lumora_settings.json")));
        QCOMPARE(status(), qint64(2));
    }
};

LUMORA_TEST_MAIN(WindowExitTest)
#include "WindowExitTest.moc"
