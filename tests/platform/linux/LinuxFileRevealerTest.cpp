// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrivateSessionBus.h"
#include "TestEnvironment.h"
#include "../../../src/platform/linux/LinuxFileRevealer.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QUrl>

namespace {
// A file manager on the private bus, answering ShowItems like the desktop's would.
class FakeFileManager final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // URIs from every ShowItems call accumulate here; the test expects exactly one.
    QStringList shownUris;
public Q_SLOTS:
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId)
        shownUris += uris;
    }
};
} // namespace

class LinuxFileRevealerTest : public QObject
{
    Q_OBJECT
private:
    PrivateSessionBus m_bus;

private Q_SLOTS:
    void initTestCase()
    {
        if (!m_bus.start())
            QSKIP("dbus-daemon is not available");
    }

    // Without a file manager, the revealer must fall back to the opener command.
    void noFileManagerOpensTheFolder()
    {
        // Runs first: nothing owns the file manager's name yet.
        const QString folder = makeTestFolder(QStringLiteral("a folder; with $(spaces)"));
        const QString record = makeTestFolder(QStringLiteral("record")) + QStringLiteral("/args.txt");
        const QString opener = makeTestFolder(QStringLiteral("bin")) + QStringLiteral("/opener");
        QFile script(opener);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script records its argument count and then each argument on its own line, so the
        // expected "1\n<folder>\n" proves one argument, the containing folder, passed whole
        // despite spaces, ';' and '$('.
        script.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + record.toUtf8() + "\"\n");
        script.close();
        // Makes the script executable for its owner; without this the opener cannot be run.
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::WriteOwner);

        LinuxFileRevealer revealer({opener});
        // Blocks until the reveal task has finished, so the record file is complete when read.
        QCoro::waitFor(revealer.reveal(folder + QStringLiteral("/clip.mp4")));
        QFile written(record);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(written.readAll()), QStringLiteral("1\n") + folder + QLatin1Char('\n'));
    }

    void fileManagerShowsTheItem()
    {
        FakeFileManager manager;
        QDBusConnection service = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("file-manager"));
        QVERIFY(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));
        QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                       QDBusConnection::ExportAllSlots));

        // Spaces, '#' and quotes must survive as a URI: an unencoded '#' would start a fragment
        // and toLocalFile would not give back the path.
        const QString path = makeTestFolder(QStringLiteral("videos")) + QStringLiteral("/my clip #1 \"x\".mp4");
        // The opener path does not exist, so the test only passes if the file manager on the bus
        // is used.
        LinuxFileRevealer revealer({QStringLiteral("/nonexistent/opener")});
        QCoro::waitFor(revealer.reveal(path));
        QCOMPARE(manager.shownUris.size(), 1);
        QCOMPARE(QUrl(manager.shownUris.first()).toLocalFile(), path);
        // Closes the "file-manager" connection before manager, a local, is destroyed at return.
        QDBusConnection::disconnectFromBus(QStringLiteral("file-manager"));
    }
};

LUMORA_TEST_MAIN(LinuxFileRevealerTest)
#include "LinuxFileRevealerTest.moc"
