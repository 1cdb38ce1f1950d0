// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestPaths.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

// A finished record opened in the system's default application: the real opener of the
// desktop (Qt's, under a display of the test's own) receives the file as one address, whatever
// its name holds; no shell reads it.
class FileOpenerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void namesWithShellCharactersReachTheOpenerAsOneArgument_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("spaces and parentheses") << QStringLiteral("My clip (1).mp4");
        QTest::newRow("quotes") << QStringLiteral("it's \"quoted\".mp3");
        QTest::newRow("dollar and semicolon") << QStringLiteral("$HOME; touch pwned.mkv");
        QTest::newRow("backslash and backquote") << QStringLiteral("a\\b `id`.webm");
    }
    void namesWithShellCharactersReachTheOpenerAsOneArgument()
    {
        // The child below runs under xvfb-run, which gives it a display of its own.
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QSKIP("xvfb-run is not installed");
        QFETCH(QString, name);
        const QString folder = makeTestFolder(QStringLiteral("opener"));
        const QString bin = folder + QStringLiteral("/bin");
        QDir().mkpath(bin);
        const QString record = folder + QStringLiteral("/arguments.txt");
        // A fake xdg-open put first on PATH writes its argument count and each argument on its own
        // line into the record file.
        QFile script(bin + QStringLiteral("/xdg-open"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The record path sits inside single quotes in the script, so the test folder's path must
        // not contain a single quote.
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '%1'\n").arg(record).toUtf8());
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString media = folder + QLatin1Char('/') + name;
        QFile file(media);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Prepending bin makes the fake script win over any xdg-open already on PATH.
        environment.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // Without these variables no desktop session is known, and the test expects the call to
        // end at the xdg-open on PATH.
        for (const char *desktop : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
            environment.remove(QString::fromLatin1(desktop));
        QProcess child;
        child.setProcessEnvironment(environment);
        // -a picks a free display number, so runs of the test can overlap.
        child.start(QStringLiteral("xvfb-run"),
                    {QStringLiteral("-a"), TestPaths::binaryDir() + QStringLiteral("/tests/open_with_default_application"),
                     media});
        QVERIFY(child.waitForFinished(60000));
        // Exit code 0 means the helper reported success; the opener itself may still be starting.
        QCOMPARE(child.exitCode(), 0);
        // The opener runs detached: its record appears a moment later.
        QTRY_VERIFY_WITH_TIMEOUT(QFile(record).size() > 0, 20000);
        QFile written(record);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(written.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // "1" means the whole name arrived as a single argument, however many spaces or quotes it
        // holds.
        QCOMPARE(lines.value(0), QStringLiteral("1"));
        // The argument is a file URL that must resolve back to the exact path, special characters
        // included.
        QCOMPARE(QUrl(lines.value(1)).toLocalFile(), media);
        // If a shell had read the name, "touch pwned.mkv" would have created this file.
        QVERIFY(!QFile::exists(folder + QStringLiteral("/pwned.mkv")));
    }
};

LUMORA_TEST_MAIN(FileOpenerTest)
#include "FileOpenerTest.moc"
