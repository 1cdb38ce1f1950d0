// The installation as a user gets it: `cmake --install` lays out programs, libApp and the
// desktop files under a prefix, the installed runner finds libApp, and the Debian package
// holds exactly that and depends on the Debian packages the program needs.
#include "PrivateSessionBus.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QtTest>

namespace {
const QString kBuild = QStringLiteral(LUMORA_TEST_BINARY_DIR);
const QString kSource = QStringLiteral(LUMORA_TEST_SOURCE_DIR "/..");

struct Run
{
    int exitCode = -1;
    QString out;
};

Run run(const QString &program, const QStringList &arguments, int timeoutMs = 240000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs))
        process.kill();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

const QStringList kIconSizes{QStringLiteral("16x16"),   QStringLiteral("22x22"),   QStringLiteral("24x24"),
                             QStringLiteral("32x32"),   QStringLiteral("48x48"),   QStringLiteral("64x64"),
                             QStringLiteral("128x128"), QStringLiteral("256x256"), QStringLiteral("512x512")};

// The files an installation under /usr holds, relative to the prefix.
QStringList expectedFiles()
{
    QStringList files{QStringLiteral("bin/Lumora_Youtube_Downloader"), QStringLiteral("bin/lumora"),
                      QStringLiteral("lib/lumora/libApp.so"),
                      QStringLiteral("share/applications/app.lumora.Lumora.desktop"),
                      QStringLiteral("share/metainfo/app.lumora.Lumora.metainfo.xml"),
                      QStringLiteral("share/icons/hicolor/scalable/apps/app.lumora.Lumora.svg")};
    for (const QString &size : kIconSizes)
        files.append(QStringLiteral("share/icons/hicolor/%1/apps/app.lumora.Lumora.png").arg(size));
    files.sort();
    return files;
}
} // namespace

class DebianPackageTest : public QObject
{
    Q_OBJECT

    PrivateSessionBus m_bus;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_bus.start()); }

    void desktopFilesAreValid()
    {
        const Run entry = run(QStringLiteral("desktop-file-validate"),
                              {kSource + QStringLiteral("/resources/desktop/app.lumora.Lumora.desktop")});
        QVERIFY2(entry.exitCode == 0 && !entry.out.contains(QLatin1String("error")), qPrintable(entry.out));
        const Run metainfo = run(QStringLiteral("appstreamcli"),
                                 {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                  kSource + QStringLiteral("/resources/desktop/app.lumora.Lumora.metainfo.xml")});
        QVERIFY2(metainfo.exitCode == 0, qPrintable(metainfo.out));
    }

    void installedRunnerFindsItsLibrary()
    {
        const QString prefix = makeTestFolder(QStringLiteral("installed")) + QStringLiteral("/usr");
        const Run install = run(QStringLiteral("cmake"), {QStringLiteral("--install"), kBuild, QStringLiteral("--prefix"), prefix});
        QVERIFY2(install.exitCode == 0, qPrintable(install.out));
        QStringList installed;
        QDirIterator files(prefix, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext())
            installed.append(QDir(prefix).relativeFilePath(files.next()));
        installed.sort();
        QCOMPARE(installed, expectedFiles());

        // Started from the installed place, the runner loads the installed libApp.
        const QString home = makeTestFolder(QStringLiteral("home"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess runner;
        runner.setProcessEnvironment(environment);
        runner.setProcessChannelMode(QProcess::MergedChannels);
        runner.start(prefix + QStringLiteral("/bin/Lumora_Youtube_Downloader"), {});
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT((output += runner.readAll()).contains("init state home page") ||
                                     runner.state() == QProcess::NotRunning,
                                 60000);
        runner.kill();
        runner.waitForFinished(5000);
        QVERIFY2(output.contains(QString(QStringLiteral("application library: ") + prefix +
                                         QStringLiteral("/lib/lumora/libApp.so"))
                                     .toUtf8()),
                 output.constData());
        QVERIFY2(output.contains("init state home page"), output.constData());
    }

    void debianPackage()
    {
        const QString out = makeTestFolder(QStringLiteral("package"));
        const Run cpack = run(QStringLiteral("cpack"), {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                                                        kBuild + QStringLiteral("/CPackConfig.cmake"), QStringLiteral("-B"), out});
        QVERIFY2(cpack.exitCode == 0, qPrintable(cpack.out));
        const QStringList debs = QDir(out).entryList({QStringLiteral("lumora_1.2.0_*.deb")}, QDir::Files);
        QCOMPARE(debs.size(), 1);
        const QString deb = out + QLatin1Char('/') + debs.first();

        // Files: what the installation holds, under /usr, and nothing else (no tests, no tools).
        const Run contents = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), deb});
        QCOMPARE(contents.exitCode, 0);
        QStringList files;
        for (const QString &line : contents.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (line.startsWith(QLatin1Char('d')))
                continue; // folders
            const QString path = line.section(QLatin1Char(' '), -1);
            QVERIFY2(path.startsWith(QLatin1String("./usr/")), qPrintable(path));
            files.append(path.mid(int(qstrlen("./usr/"))));
        }
        files.sort();
        QCOMPARE(files, expectedFiles());

        // Dependencies: the libraries the programs link, the plugins Qt loads at run time, the tools.
        const Run fields = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), deb, QStringLiteral("Package"),
                                                           QStringLiteral("Version"), QStringLiteral("Depends")});
        QCOMPARE(fields.exitCode, 0);
        QVERIFY2(fields.out.contains(QLatin1String("Package: lumora")), qPrintable(fields.out));
        QVERIFY2(fields.out.contains(QLatin1String("Version: 1.2.0")), qPrintable(fields.out));
        const QString depends = fields.out.section(QStringLiteral("Depends: "), 1);
        for (const char *package : {"libc6", "libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6network6", "libqt6dbus6",
                                    "libqt6svg6", "qt6-qpa-plugins", "libsqlite3-0", "libzip4", "libsodium23", "libssl3",
                                    "ffmpeg", "yt-dlp"})
            QVERIFY2(QRegularExpression(QStringLiteral("(^|[ ,])%1([ ,(]|$)").arg(QString::fromLatin1(package)))
                         .match(depends.trimmed())
                         .hasMatch(),
                     qPrintable(QString::fromLatin1(package) + QStringLiteral(" missing from: ") + depends));
        QVERIFY2(!depends.contains(QLatin1String("-dev")), qPrintable(depends));
    }
};

LUMORA_TEST_MAIN(DebianPackageTest)
#include "DebianPackageTest.moc"
