// SPDX-License-Identifier: GPL-3.0-or-later
// The installation as a user gets it: `cmake --install` lays out programs, libApp, the
// desktop files, the manual pages, the completions and the copyright under a prefix, the
// installed runner finds libApp, and the Debian package holds exactly that, depends on the
// Debian packages the program runs and passes lintian.
#include "TestPaths.h"
#include "PrivateSessionBus.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QtTest>

namespace {
// Checks the build as installed and as a Debian package by running outside tools through run():
// desktop-file-validate and appstreamcli, cmake --install, the installed window program, zcat and
// man, cpack, dpkg-deb and lintian. installedPrefix() installs once into a fresh folder and keeps
// the prefix in m_prefix, so every test case that reads the installation shares one install, and
// an empty prefix means the install failed. expectedFiles() is the one list that both the
// installed tree and the package contents must equal. kBuild is the build tree, and kSource is
// where resources/, debian/ and LICENSE are read from.
const QString kBuild = TestPaths::binaryDir();
// One level above TestPaths::sourceDir(), where the project's resources, debian folder and LICENSE
// lie.
const QString kSource = TestPaths::sourceDir() + QStringLiteral("/..");

// The result of one finished process: its exit code and its stdout and stderr merged into one
// text.
struct Run
{
    // Stays -1 when the process did not end normally, such as one killed at the timeout.
    int exitCode = -1;
    QString out;
};

// Runs a program until it ends or until timeoutMs has passed, which is four minutes by default for
// slow tools such as cpack and lintian. The channels are merged so that a failure message shows
// errors and output together.
Run run(const QString &program, const QStringList &arguments,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(), int timeoutMs = 240000)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // A tool that hangs is killed rather than left running past the test.
    if (!process.waitForFinished(timeoutMs))
        process.kill();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

// Returns the file's bytes, or the marker "<missing: path>" when it cannot be opened. A missing
// file then shows its path in a QCOMPARE failure instead of comparing as empty text.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing: ") + path.toUtf8() + '>';
}

// A gzipped text, as zcat gives it.
QString manualPage(const QString &path)
{
    // Because run() merges the channels, a zcat failure returns zcat's error text, which then
    // fails the content checks and is shown in their messages.
    return run(QStringLiteral("zcat"), {path}).out;
}

// Whether a Debian relationship field names `package` (with or without a version).
bool names(const QString &field, const char *package)
{
    // The name must follow the start, a space, a comma or a pipe, and be followed by a space, a
    // comma, a parenthesis, a pipe or the end. In "libc6 (>= 2.34), gpgv", libc6 and gpgv match
    // but gpg does not, because a 'v' follows it. Escaping keeps dots and pluses in names literal.
    return QRegularExpression(QStringLiteral("(^|[ ,|])%1([ ,(|]|$)").arg(QRegularExpression::escape(QString::fromLatin1(package))))
        .match(field.trimmed())
        .hasMatch();
}

// One PNG icon per size under hicolor; each size adds one path in expectedFiles().
const QStringList kIconSizes{QStringLiteral("16x16"),   QStringLiteral("22x22"),   QStringLiteral("24x24"),
                             QStringLiteral("32x32"),   QStringLiteral("48x48"),   QStringLiteral("64x64"),
                             QStringLiteral("128x128"), QStringLiteral("256x256"), QStringLiteral("512x512")};

// The files an installation under /usr holds, relative to the prefix.
QStringList expectedFiles()
{
    // Paths carry no leading usr/. That way the same list fits the walked install tree and the
    // dpkg-deb listing once "./usr/" is stripped from it.
    QStringList files{QStringLiteral("bin/Lumora_Youtube_Downloader"), QStringLiteral("bin/lumora"),
                      QStringLiteral("lib/lumora/libApp.so"),
                      QStringLiteral("share/applications/app.lumora.Lumora.desktop"),
                      QStringLiteral("share/metainfo/app.lumora.Lumora.metainfo.xml"),
                      QStringLiteral("share/icons/hicolor/scalable/apps/app.lumora.Lumora.svg"),
                      QStringLiteral("share/doc/lumora/copyright"), QStringLiteral("share/doc/lumora/changelog.gz"),
                      QStringLiteral("share/man/man1/lumora.1.gz"),
                      QStringLiteral("share/man/man1/Lumora_Youtube_Downloader.1.gz"),
                      QStringLiteral("share/bash-completion/completions/lumora"),
                      QStringLiteral("share/zsh/vendor-completions/_lumora"),
                      QStringLiteral("share/fish/vendor_completions.d/lumora.fish")};
    for (const QString &size : kIconSizes)
        files.append(QStringLiteral("share/icons/hicolor/%1/apps/app.lumora.Lumora.png").arg(size));
    // Sorted because QCOMPARE on lists depends on order, and both callers sort what they find.
    files.sort();
    return files;
}
} // namespace

// The test cases share one private session bus and, through installedPrefix(), one installation.
class DebianPackageTest : public QObject
{
    Q_OBJECT

    PrivateSessionBus m_bus;

private Q_SLOTS:
    // A failure here stops every test case that follows, since Qt Test skips the rest when
    // initTestCase fails.
    void initTestCase() { QVERIFY(m_bus.start()); }

    void desktopFilesAreValid()
    {
        const Run entry = run(QStringLiteral("desktop-file-validate"),
                              {kSource + QStringLiteral("/resources/desktop/app.lumora.Lumora.desktop")});
        // Any "error" in the output fails the check even when the exit code is 0.
        QVERIFY2(entry.exitCode == 0 && !entry.out.contains(QLatin1String("error")), qPrintable(entry.out));
        // --no-net stops appstreamcli from checking URLs over the network, so the validation runs
        // offline.
        const Run metainfo = run(QStringLiteral("appstreamcli"),
                                 {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                  kSource + QStringLiteral("/resources/desktop/app.lumora.Lumora.metainfo.xml")});
        QVERIFY2(metainfo.exitCode == 0, qPrintable(metainfo.out));
    }

    // Installs on the first call of installedPrefix(), then checks the file set and a real start
    // of the installed window program.
    void installedRunnerFindsItsLibrary()
    {
        const QString prefix = installedPrefix();
        QVERIFY(!prefix.isEmpty());
        QStringList installed;
        // Lists every regular file below the prefix, relative to it. An extra installed file, such
        // as a test program, or a missing one makes the compare fail.
        QDirIterator files(prefix, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext())
            installed.append(QDir(prefix).relativeFilePath(files.next()));
        installed.sort();
        QCOMPARE(installed, expectedFiles());

        // Started from the installed place, the runner loads the installed libApp.
        const QString home = makeTestFolder(QStringLiteral("home"));
        // HOME and the XDG folders point into a fresh folder so the run does not touch the user's
        // settings or data. The offscreen platform lets the window start without a display.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The window's debug lines say when its home page is built.
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("lumora.window.debug=true"));
        QProcess runner;
        runner.setProcessEnvironment(environment);
        runner.setProcessChannelMode(QProcess::MergedChannels);
        // Started by its absolute path inside the prefix, so the library line checked below shows
        // which libApp this copy loaded.
        runner.start(prefix + QStringLiteral("/bin/Lumora_Youtube_Downloader"), {});
        QByteArray output;
        // Each poll appends the newly read output. The wait also ends when the runner exits early,
        // so a crash reaches the checks below with its output instead of waiting the full 60
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT((output += runner.readAll()).contains("init state home page") ||
                                     runner.state() == QProcess::NotRunning,
                                 60000);
        // The window keeps running once its home page is built, so it is killed after the wait.
        runner.kill();
        runner.waitForFinished(5000);
        // The runner's "application library:" line must name the libApp inside this prefix, not
        // one from the build tree.
        QVERIFY2(output.contains(QString(QStringLiteral("application library: ") + prefix +
                                         QStringLiteral("/lib/lumora/libApp.so"))
                                     .toUtf8()),
                 output.constData());
        QVERIFY2(output.contains("init state home page"), output.constData());
    }

    void versionsNeedNoDisplay_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("name");
        // Both build-tree programs; the name column is what --version and the Usage line must
        // begin with.
        QTest::newRow("lumora") << kBuild + QStringLiteral("/src/cli/lumora") << QStringLiteral("lumora");
        QTest::newRow("window") << kBuild + QStringLiteral("/bin/Lumora_Youtube_Downloader")
                                << QStringLiteral("Lumora_Youtube_Downloader");
    }

    // The manual pages are made from --help and --version while building, where there may be
    // no display.
    void versionsNeedNoDisplay()
    {
        QFETCH(QString, program);
        QFETCH(QString, name);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Removes the display, platform and session bus variables, so the run matches a build
        // machine that has none of them.
        for (const QString &variable : {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
                                        QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("DBUS_SESSION_BUS_ADDRESS")})
            environment.remove(variable);
        const Run version = run(program, {QStringLiteral("--version")}, environment);
        QCOMPARE(version.exitCode, 0);
        // Exact text: since stderr is merged, any warning the program prints without a display
        // makes this comparison fail.
        QCOMPARE(version.out, name + QStringLiteral(" 1.2.0\n"));
        const Run help = run(program, {QStringLiteral("--help")}, environment);
        QCOMPARE(help.exitCode, 0);
        QVERIFY2(help.out.startsWith(QStringLiteral("Usage: ") + name), qPrintable(help.out));
        QVERIFY2(help.out.contains(QLatin1String("--version")), qPrintable(help.out));
    }

    // The installed pages are the programs' help of this build, under the changelog's version.
    void manualPagesFollowTheHelp()
    {
        const QString prefix = installedPrefix();
        QVERIFY(!prefix.isEmpty());
        const QString lumora = manualPage(prefix + QStringLiteral("/share/man/man1/lumora.1.gz"));
        // The title line with section 1, and the footer with the program name and version.
        QVERIFY2(lumora.contains(QLatin1String(".TH LUMORA \"1\"")) && lumora.contains(QLatin1String("\"lumora 1.2.0\"")),
                 qPrintable(lumora));
        const QString help = run(kBuild + QStringLiteral("/src/cli/lumora"), {QStringLiteral("--help")}).out;
        // Command lines in --help are indented by two spaces, then a lowercase word, then a space.
        // Each such command needs a .SS subsection of its own; for example, "  download <url>"
        // requires "\n.SS download\n".
        const QRegularExpression commandLine(QStringLiteral("^  ([a-z]+) "), QRegularExpression::MultilineOption);
        int commands = 0;
        for (auto match = commandLine.globalMatch(help); match.hasNext(); ++commands) {
            const QString command = match.next().captured(1);
            QVERIFY2(lumora.contains(QStringLiteral("\n.SS ") + command + QLatin1Char('\n')), qPrintable(command));
        }
        // At least seven commands, so that a help whose layout no longer matches the pattern
        // cannot pass with no commands checked.
        QVERIFY(commands >= 7);
        // Each command's options, as its --help gives them.
        QVERIFY2(lumora.contains(QLatin1String("\\-\\-no\\-folder")), qPrintable(lumora));
        QVERIFY2(lumora.contains(QLatin1String("\\-\\-ca\\-file")), qPrintable(lumora));

        const QString window = manualPage(prefix + QStringLiteral("/share/man/man1/Lumora_Youtube_Downloader.1.gz"));
        QVERIFY2(window.contains(QLatin1String("\"Lumora_Youtube_Downloader 1.2.0\"")), qPrintable(window));
        QVERIFY2(window.contains(QLatin1String("link field")), qPrintable(window));

        // Both read without a complaint from man.
        for (const QString &page : {QStringLiteral("lumora"), QStringLiteral("Lumora_Youtube_Downloader")}) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            // A fixed width and a fixed locale keep the rendering, and any warnings from it,
            // independent of the terminal and the machine's language.
            environment.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
            environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
            const Run man = run(QStringLiteral("man"),
                                {QStringLiteral("--warnings"), QStringLiteral("-E"), QStringLiteral("UTF-8"), QStringLiteral("-l"),
                                 QStringLiteral("-Tutf8"), QStringLiteral("-Z"),
                                 prefix + QStringLiteral("/share/man/man1/") + page + QStringLiteral(".1.gz")},
                                environment);
            QCOMPARE(man.exitCode, 0);
            // Any "warning" in the rendered output fails the check, even when man exits with 0.
            QVERIFY2(!man.out.contains(QLatin1String("warning")), qPrintable(man.out));
        }
    }

    void copyrightAndLicence()
    {
        const QString prefix = installedPrefix();
        QVERIFY(!prefix.isEmpty());
        QCOMPARE(readAll(prefix + QStringLiteral("/share/doc/lumora/copyright")),
                 readAll(kSource + QStringLiteral("/debian/copyright")));
        // The project's LICENSE must be the same text as Debian's GPL-3 in common-licenses.
        QCOMPARE(readAll(kSource + QStringLiteral("/LICENSE")), readAll(QStringLiteral("/usr/share/common-licenses/GPL-3")));
        // manualPage() only runs zcat, so it also gives the changelog's text. The first entry must
        // begin with the package name and the version in parentheses.
        const QString changelog = manualPage(prefix + QStringLiteral("/share/doc/lumora/changelog.gz"));
        QVERIFY2(changelog.startsWith(QLatin1String("lumora (1.2.0) ")), qPrintable(changelog));
    }

    void debianPackage()
    {
        // cpack reads the build's CPackConfig.cmake and writes the package into a fresh folder.
        const QString out = makeTestFolder(QStringLiteral("package"));
        const Run cpack = run(QStringLiteral("cpack"), {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                                                        kBuild + QStringLiteral("/CPackConfig.cmake"), QStringLiteral("-B"), out});
        QVERIFY2(cpack.exitCode == 0, qPrintable(cpack.out));
        // Exactly one package for this version, whatever its architecture part.
        const QStringList debs = QDir(out).entryList({QStringLiteral("lumora_1.2.0_*.deb")}, QDir::Files);
        QCOMPARE(debs.size(), 1);
        const QString deb = out + QLatin1Char('/') + debs.first();

        // Files: what the installation holds, under /usr, and nothing else (no tests, no tools).
        const Run contents = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), deb});
        QCOMPARE(contents.exitCode, 0);
        QStringList files;
        // Each listing line begins with a mode string, where 'd' marks a folder, and ends with the
        // path. For example, a line ending in "./usr/bin/lumora" yields "bin/lumora".
        for (const QString &line : contents.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (line.startsWith(QLatin1Char('d')))
                continue; // folders
            const QString path = line.section(QLatin1Char(' '), -1);
            // Every file must lie below ./usr/; anything outside it fails with its path shown.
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
        // Everything after the first "Depends: " in the printed fields.
        const QString depends = fields.out.section(QStringLiteral("Depends: "), 1);
        // Each of these packages must appear in Depends, with or without a version.
        for (const char *package : {"libc6", "libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6network6", "libqt6dbus6",
                                    "libqt6svg6", "qt6-qpa-plugins", "libsqlite3-0", "libzip4", "libsodium23", "libssl3",
                                    "libmpv2", "ffmpeg", "gpgv"})
            QVERIFY2(names(depends, package),
                     qPrintable(QString::fromLatin1(package) + QStringLiteral(" missing from: ") + depends));
        // No development package may be a dependency.
        QVERIFY2(!depends.contains(QLatin1String("-dev")), qPrintable(depends));
        // Lumora fetches a current yt-dlp of its own; the shipped key is a keyring, so gpg is
        // needed only for a replacement key.
        QVERIFY2(!names(depends, "yt-dlp") && !names(depends, "gpg"), qPrintable(depends));
        // yt-dlp is only recommended.
        const Run recommends = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), deb, QStringLiteral("Recommends")});
        QVERIFY2(names(recommends.out, "yt-dlp"), qPrintable(recommends.out));

        // Description: a synopsis of its own above lines of at most 80 characters.
        const QStringList description =
            run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), deb, QStringLiteral("Description")})
                .out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // More than three lines: the synopsis, then at least three lines of the long description.
        QVERIFY(description.size() > 3);
        // Long description lines start with a space. No line after the first may be just a space
        // followed by the synopsis, so the long text must not repeat it.
        QVERIFY2(!description.mid(1).contains(QLatin1Char(' ') + description.first()), qPrintable(description.join(QLatin1Char('\n'))));
        // The 80-character limit counts each line's leading space.
        for (const QString &line : description)
            QVERIFY2(line.size() <= 80, qPrintable(line));

        // No maintainer scripts: nothing runs ldconfig for the private libApp.
        const QString control = makeTestFolder(QStringLiteral("control"));
        // Extracts the control files of the package into a fresh folder.
        QCOMPARE(run(QStringLiteral("dpkg-deb"), {QStringLiteral("--control"), deb, control}).exitCode, 0);
        QStringList controlFiles = QDir(control).entryList(QDir::Files);
        controlFiles.sort();
        // Only control and md5sums are allowed. Any postinst, prerm, triggers or other control
        // file fails the compare.
        QCOMPARE(controlFiles, (QStringList{QStringLiteral("control"), QStringLiteral("md5sums")}));

        // What Debian's own checker finds: no error, no warning.
        const Run lintian = run(QStringLiteral("lintian"), {QStringLiteral("--fail-on"), QStringLiteral("error,warning"),
                                                           QStringLiteral("--tag-display-limit"), QStringLiteral("0"), deb});
        QVERIFY2(lintian.exitCode == 0, qPrintable(lintian.out));
        // The output is also scanned for lines starting with "E: " or "W: ", as a second check
        // besides the exit code.
        const QRegularExpression complaint(QStringLiteral("^[EW]: "), QRegularExpression::MultilineOption);
        QVERIFY2(!complaint.match(lintian.out).hasMatch(), qPrintable(lintian.out));
    }

private:
    // The build installed under a fresh prefix, once for the test cases that look at it.
    QString installedPrefix()
    {
        // Only a successful install is cached. After a failure, each later caller runs cmake
        // --install again and gets an empty prefix again.
        if (!m_prefix.isEmpty())
            return m_prefix;
        // The prefix ends in /usr, so the installed layout matches the package's ./usr/ tree.
        const QString prefix = makeTestFolder(QStringLiteral("installed")) + QStringLiteral("/usr");
        const Run install = run(QStringLiteral("cmake"), {QStringLiteral("--install"), kBuild, QStringLiteral("--prefix"), prefix});
        if (install.exitCode != 0) {
            // Logged here because callers only see the empty prefix.
            qWarning().noquote() << install.out;
            return {};
        }
        m_prefix = prefix;
        return m_prefix;
    }

    // Empty until installedPrefix() has installed successfully.
    QString m_prefix;
};

LUMORA_TEST_MAIN(DebianPackageTest)
#include "DebianPackageTest.moc"
