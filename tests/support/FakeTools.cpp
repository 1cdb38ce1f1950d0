// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeTools.h"

#include "TestEnvironment.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// Returns an empty string when the file cannot be opened, for example when the tool was never
// called and wrote no log.
QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
} // namespace

QString FakeTools::sourcePath(const QString &name)
{
    return TestPaths::sourceDir() + QStringLiteral("/support/fake-tools/") + name;
}

// m_log is the folder the tools log into and the place where writeFile puts its files.
FakeTools::FakeTools(const QString &toolFolder) : m_folder(toolFolder), m_log(makeTestFolder(QStringLiteral("fake")))
{
    QDir().mkpath(toolFolder);
    // Pairs of source script name and installed name. yt-dlp is installed as yt-dlp_linux, which
    // is the path paths() hands out.
    const std::pair<const char *, const char *> tools[] = {
        {"yt-dlp", "yt-dlp_linux"}, {"ffmpeg", "ffmpeg"}, {"ffprobe", "ffprobe"}};
    for (const auto &[source, target] : tools) {
        const QString path = toolFolder + QLatin1Char('/') + QString::fromLatin1(target);
        // QFile::copy does not overwrite an existing file, so any earlier copy is removed first.
        QFile::remove(path);
        if (!QFile::copy(sourcePath(QString::fromLatin1(source)), path))
            qFatal("Cannot install the stand-in %s", source);
    }
    // These are process environment variables, inherited by every tool the tests start. Clearing
    // them keeps one test's settings out of the next.
    for (const char *name : {"FAKE_META", "FAKE_LINES", "FAKE_ERRLINES", "FAKE_SLEEP", "FAKE_EXIT", "FAKE_FFMPEG",
                             "FAKE_EXT", "FAKE_MEDIA_SECONDS", "FAKE_PROBE", "FAKE_FDS", "FAKE_GATE",
                             "FAKE_GATE_STEP", "FAKE_INFO_ERROR"})
        qunsetenv(name);
    // Tells the tools where to write calls.txt, ffmpeg-calls.txt and the gate files.
    qputenv("FAKE_LOG", m_log.toUtf8());
}

ToolPaths FakeTools::paths() const
{
    return ToolPaths{m_folder + QStringLiteral("/yt-dlp_linux"), m_folder + QStringLiteral("/ffmpeg"), {}};
}

QString FakeTools::ytDlpCalls() const
{
    return readText(m_log + QStringLiteral("/calls.txt"));
}

QString FakeTools::ffmpegCalls() const
{
    return readText(m_log + QStringLiteral("/ffmpeg-calls.txt"));
}

int FakeTools::ytDlpCallCount() const
{
    // Each call's arguments end with a "--" line, so the count of "--\n" equals the number of
    // calls.
    return int(ytDlpCalls().count(QStringLiteral("--\n")));
}

void FakeTools::useMeta(const QByteArray &json) const
{
    // The JSON goes to meta.json in the log folder, and FAKE_META carries that file's path.
    qputenv("FAKE_META", writeFile(QStringLiteral("meta.json"), json).toUtf8());
}

QString FakeTools::writeFile(const QString &name, const QByteArray &content) const
{
    const QString path = m_log + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("Cannot write %s", qPrintable(path));
    file.write(content);
    return path;
}

void FakeTools::useGate(Step step) const
{
    // The gate folder must exist before FAKE_GATE points at it; isWaiting, openGate and
    // openAllGates all work inside it.
    QDir().mkpath(m_log + QStringLiteral("/gate"));
    qputenv("FAKE_GATE", QString(m_log + QStringLiteral("/gate")).toUtf8());
    qputenv("FAKE_GATE_STEP", step == Step::info ? "info" : "download");
}

bool FakeTools::isWaiting(qint64 id) const
{
    // True once a file named waiting-<id> exists in the gate folder.
    return QFile::exists(m_log + QStringLiteral("/gate/waiting-") + QString::number(id));
}

void FakeTools::openGate(qint64 id) const
{
    // A gate is opened by an empty file named after the record id.
    writeFile(QStringLiteral("gate/") + QString::number(id), {});
}

void FakeTools::openAllGates() const
{
    // Without useGate there is no gate folder, and writeFile would fail to open the file and stop
    // the run. That case is skipped instead.
    if (QFileInfo(m_log + QStringLiteral("/gate")).isDir())
        writeFile(QStringLiteral("gate/all"), {});
}
