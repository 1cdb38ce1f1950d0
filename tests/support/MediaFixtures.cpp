// SPDX-License-Identifier: GPL-3.0-or-later
#include "MediaFixtures.h"

#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>

#include <algorithm>

namespace {
// The result of one run of an external tool.
struct ToolResult
{
    // True only when the tool started and then exited normally with code 0 before the deadline.
    bool ok = false;
    QByteArray output;
    // A message naming the tool and the cause, set on every failure.
    QString error;
};

// Waits with an event loop rather than waitForFinished: a blocking wait would starve an
// in-process server that the tool (or a download running beside it) talks to.
ToolResult runTool(const QString &program, const QStringList &arguments, int timeoutMs)
{
    ToolResult result;
    // The lookup functions return an empty string when the tool is not on PATH, so this case is
    // handled before any start is tried.
    if (program.isEmpty()) {
        result.error = QStringLiteral("tool not found on PATH");
        return result;
    }
    QProcess process;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // FailedToStart is followed by no finished signal, so the wait is ended here; other errors are
    // followed by finished, or else the deadline ends the wait.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            loop.quit();
    });
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    process.start(program, arguments);
    deadline.start(timeoutMs);
    // Runs once: it returns on finished, on a failed start or at the deadline.
    loop.exec();

    // The kill is followed by a blocking wait of up to 5 s so the QProcess does not go out of
    // scope while its child still runs.
    if (timedOut) {
        process.kill();
        process.waitForFinished(5000);
        result.error = program + QStringLiteral(" timed out");
        return result;
    }
    if (process.error() == QProcess::FailedToStart) {
        result.error = program + QStringLiteral(" failed to start: ") + process.errorString();
        return result;
    }
    // Standard output is read even when the exit check below fails, although only ok tells the
    // caller it is usable.
    result.output = process.readAllStandardOutput();
    // A crash or a nonzero code counts as failure; the trimmed standard error goes into the
    // message.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        result.error = program + QStringLiteral(" failed (exit %1): ").arg(process.exitCode())
                     + QString::fromUtf8(process.readAllStandardError()).trimmed();
        return result;
    }
    result.ok = true;
    return result;
}

bool runFfmpeg(const QStringList &arguments, int timeoutMs, QString *error)
{
    const ToolResult result = runTool(ffmpegProgram(), arguments, timeoutMs);
    // The message is written only on failure and only when the caller passed somewhere to put it.
    if (!result.ok && error)
        *error = result.error;
    return result.ok;
}
} // namespace

QString ffmpegProgram()
{
    // Searches PATH for the name.
    return QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
}

QString ffprobeProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
}

QString ytDlpProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("yt-dlp"));
}

bool mediaToolsInstalled()
{
    // False when any one of the three tools is missing.
    return !ytDlpProgram().isEmpty() && !ffmpegProgram().isEmpty() && !ffprobeProgram().isEmpty();
}

bool makeVideoClip(const QString &path, int seconds, QString *error)
{
    const QString duration = QString::number(seconds);
    // Two generated inputs of equal length, a test pattern and a 440 Hz tone; -y overwrites an
    // existing file, -shortest ends at the shorter stream, and +faststart puts the index at the
    // front of the file. The limit is 60 s.
    return runFfmpeg({QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                      QStringLiteral("-nostdin"), QStringLiteral("-y"),
                      QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("testsrc2=size=320x240:rate=25:duration=") + duration,
                      QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("sine=frequency=440:sample_rate=44100:duration=") + duration,
                      QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                      QStringLiteral("veryfast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                      // Fixed one-second GOP: no scene-cut keyframes in between.
                      QStringLiteral("-g"), QStringLiteral("25"), QStringLiteral("-keyint_min"),
                      QStringLiteral("25"), QStringLiteral("-sc_threshold"), QStringLiteral("0"),
                      QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"),
                      QStringLiteral("64k"), QStringLiteral("-shortest"),
                      QStringLiteral("-movflags"), QStringLiteral("+faststart"), path},
                     60000, error);
}

bool makeLargeVideoClip(const QString &path, int megabytes, QString *error)
{
    // Temporal noise defeats the encoder, so the size follows the bitrate closely.
    const int seconds = std::clamp(megabytes * 2 / 5, 10, 120);
    // Subtracted from the total below so that video and audio together add up to the size asked
    // for.
    const qint64 audioBits = 128000;
    // Bits per second for the size: 100 MiB gives 40 s and 100·1048576·8/40 − 128000 = 20843520.
    // The qint64 cast keeps the product from overflowing an int for more than 255 MiB; the floor
    // of 200000 only matters for zero or negative sizes.
    const qint64 videoBits =
        std::max<qint64>(200000, qint64(megabytes) * 1024 * 1024 * 8 / seconds - audioBits);
    // The same figure serves as bitrate, maximum rate and buffer size, which holds the encoder
    // close to it.
    const QString rate = QString::number(videoBits);
    const QString duration = QString::number(seconds);
    // A five-minute limit, as up to 120 s of noisy 640x360 video is encoded.
    return runFfmpeg({QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                      QStringLiteral("-nostdin"), QStringLiteral("-y"),
                      QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("testsrc2=size=640x360:rate=25:duration=") + duration,
                      QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("anoisesrc=sample_rate=44100:duration=") + duration,
                      QStringLiteral("-vf"), QStringLiteral("noise=alls=60:allf=t"),
                      QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                      QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                      QStringLiteral("-g"), QStringLiteral("25"),
                      QStringLiteral("-b:v"), rate, QStringLiteral("-maxrate"), rate,
                      QStringLiteral("-bufsize"), rate,
                      QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"),
                      QString::number(audioBits), QStringLiteral("-shortest"),
                      QStringLiteral("-movflags"), QStringLiteral("+faststart"), path},
                     300000, error);
}

bool makeAudioClip(const QString &path, double seconds, QString *error)
{
    // Three decimals: 1.5 becomes "1.500".
    const QString duration = QString::number(seconds, 'f', 3);
    QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                          QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                          QStringLiteral("-i"), QStringLiteral("sine=frequency=440:sample_rate=44100:duration=") + duration};
    // The extension check is case-sensitive; anything other than ".mp3" or ".m4a", ".wav"
    // included, is encoded as 16-bit PCM.
    if (path.endsWith(QLatin1String(".mp3")))
        arguments << QStringLiteral("-c:a") << QStringLiteral("libmp3lame") << QStringLiteral("-b:a") << QStringLiteral("96k");
    else if (path.endsWith(QLatin1String(".m4a")))
        arguments << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-b:a") << QStringLiteral("96k");
    else
        arguments << QStringLiteral("-c:a") << QStringLiteral("pcm_s16le");
    arguments << path;
    return runFfmpeg(arguments, 60000, error);
}

bool makeSmallVideoClip(const QString &path, double seconds, QString *error, const QString &size, int rate)
{
    const QString duration = QString::number(seconds, 'f', 3);
    QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                          QStringLiteral("-nostdin"), QStringLiteral("-y"),
                          QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                          QStringLiteral("testsrc2=size=%1:rate=%2:duration=%3").arg(size).arg(rate).arg(duration),
                          QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                          QStringLiteral("sine=frequency=440:sample_rate=44100:duration=") + duration,
                          QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")};
    // Only ".webm" gets VP8 at 300k with Vorbis; every other extension gets H.264 with AAC.
    if (path.endsWith(QLatin1String(".webm")))
        arguments << QStringLiteral("-c:v") << QStringLiteral("libvpx") << QStringLiteral("-deadline")
                  << QStringLiteral("realtime") << QStringLiteral("-b:v") << QStringLiteral("300k")
                  << QStringLiteral("-c:a") << QStringLiteral("libvorbis");
    else
        arguments << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset")
                  << QStringLiteral("veryfast") << QStringLiteral("-g") << QString::number(rate)
                  << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-b:a") << QStringLiteral("64k");
    arguments << QStringLiteral("-shortest") << path;
    return runFfmpeg(arguments, 120000, error);
}

std::optional<double> probeDurationSeconds(const QString &path)
{
    // Asks for the container duration alone, printed as a bare value with no key or section name.
    const ToolResult result = runTool(ffprobeProgram(),
                                      {QStringLiteral("-v"), QStringLiteral("error"),
                                       QStringLiteral("-show_entries"), QStringLiteral("format=duration"),
                                       QStringLiteral("-of"), QStringLiteral("default=nw=1:nk=1"), path},
                                      30000);
    if (!result.ok)
        return std::nullopt;
    bool ok = false;
    // Trimmed to drop the newline; output that is not a number, such as "N/A", gives no value.
    const double seconds = result.output.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return seconds;
}
