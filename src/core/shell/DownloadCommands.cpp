// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/DownloadCommands.h"

#include "shell/CommandLine.h"
#include "shell/TagArguments.h"
#include "shell/SubtitleArguments.h"
#include "shell/SponsorBlockArguments.h"
#include "shell/SubtitleFiles.h"
#include "util/TimeUtils.h"

namespace {
QString jsRuntime(const DownloadJob &job)
{
    if (job.tools.jsRuntime.isEmpty())
        return {};
    return QStringLiteral(" --js-runtimes ") + CommandLine::quote(job.tools.jsRuntime);
}

// Only a path or a browser's name: the cookies themselves stay in their file.
QString cookies(const DownloadJob &job)
{
    return DownloadCommands::cookieArguments(job.tools.cookies, job.url);
}

// Encoders for an exact cut, per container: widely available and quick. Only the sound and the
// first video stream, the picture (a cover comes after it, and "V" cannot tell it apart here:
// ffmpeg 5.1 matches an output stream's disposition before copying it); the rest is copied.
QString reencoding(const QString &container)
{
    if (container == QLatin1String("webm"))
        return QStringLiteral(" -c copy -c:v:0 libvpx-vp9 -deadline realtime -cpu-used 8 -row-mt 1 -b:v 0 -crf 33 -c:a libopus");
    if (container == QLatin1String("avi"))
        return QStringLiteral(" -c copy -c:v:0 mpeg4 -q:v 3 -c:a libmp3lame -q:a 3");
    return QStringLiteral(" -c copy -c:v:0 libx264 -preset veryfast -crf 20 -c:a aac -b:a 192k");
}

// yt-dlp's own answer to YouTube's rate limits, its "-t sleep" preset (yt_dlp/options.py:
// "--sleep-subtitles 5 --sleep-requests 0.75 --sleep-interval 10 --max-sleep-interval 20",
// named in its README and in the message of a rate-limited session, which recommends
// "`-t sleep` to add a delay between video requests"). The request pause belongs to the
// metadata step, the others to the download step.
QString sleepForRequests(const DownloadJob &job)
{
    return job.paced ? QStringLiteral(" --sleep-requests 0.75") : QString();
}

QString sleepBeforeDownload(const DownloadJob &job)
{
    return job.paced ? QStringLiteral(" --sleep-interval 10 --max-sleep-interval 20 --sleep-subtitles 5") : QString();
}
} // namespace

QString DownloadCommands::cookieArguments(const CookieChoice &cookies, const QString &link)
{
    QString words;
    const QStringList arguments = cookies.argumentsFor(link);
    for (qsizetype i = 0; i < arguments.size(); ++i)
        words += QLatin1Char(' ') + (i % 2 == 0 ? arguments.at(i) : CommandLine::quote(arguments.at(i)));
    return words;
}

QString DownloadCommands::templatePath(const QString &path)
{
    QString escaped = path;
    return escaped.replace(QLatin1Char('%'), QStringLiteral("%%"));
}

QString DownloadCommands::infoFile(const DownloadJob &job)
{
    return job.workFolder + QStringLiteral("/meta.info.json");
}

QString DownloadCommands::inputFile(const DownloadJob &job)
{
    return job.workFolder + QStringLiteral("/input.") + job.mediaExtension();
}

QString DownloadCommands::outputFile(const DownloadJob &job)
{
    return job.workFolder + QStringLiteral("/output.") + job.mediaExtension();
}

QString DownloadCommands::info(const DownloadJob &job)
{
    return QStringLiteral(" --no-update --skip-download --write-info-json ") + CommandLine::quote(job.url) +
           QStringLiteral(" -o ") + CommandLine::quote(templatePath(job.workFolder) + QStringLiteral("/meta.%(ext)s")) +
           QStringLiteral(" --no-playlist") + jsRuntime(job) + cookies(job) + sleepForRequests(job);
}

QString DownloadCommands::download(const DownloadJob &job)
{
    const SettingDownloadMapper &options = job.options;
    QString command = QStringLiteral(" --no-update --load-info-json ") + CommandLine::quote(infoFile(job));
    if (options.dlVideo) {
        command += QStringLiteral(" -f ") + CommandLine::quote(QStringLiteral("bv*[ext=mp4]+ba[ext=m4a]/b")) +
                   QStringLiteral(" -S ") +
                   CommandLine::quote(QStringLiteral("+res:") + optionValue(options.vSize) +
                                      QStringLiteral(",ext,proto")) +
                   QStringLiteral(" --recode-video ") + CommandLine::quote(job.mediaExtension());
    } else {
        command += QStringLiteral(" -x --audio-format ") + CommandLine::quote(job.mediaExtension()) +
                   QStringLiteral(" --audio-quality ") + CommandLine::quote(optionValue(options.aBitrate));
    }
    command += QStringLiteral(" -o ") + CommandLine::quote(templatePath(job.workFolder) + QStringLiteral("/input.%(ext)s"));
    command += QStringLiteral(" --ffmpeg-location ") + CommandLine::quote(job.tools.ffmpeg);
    command += jsRuntime(job);
    command += cookies(job);
    command += sleepBeforeDownload(job);
    command += TagArguments::download(job);
    command += SubtitleArguments::download(options.subtitles, job.mediaExtension(), job.isVideo(), job.mediaLanguage);
    command += SponsorBlockArguments::forDownload(options.sponsorBlockChoice, job.tools.sponsorBlockApi,
                                                  templatePath(SponsorBlockArguments::reportFile(job.workFolder)));
    command += QLatin1Char(' ') + CommandLine::quote(job.url);
    command += QStringLiteral(" --no-playlist");
    return command;
}

QString DownloadCommands::formatAndCut(const DownloadJob &job, const TimeWindow &window, qint64 mediaLength,
                                      const TaggedInput &tagged, const QStringList &embeddedSubtitles)
{
    QString command = QStringLiteral(" -hide_banner -nostdin -loglevel error");
    if (window.start > 0)
        command += QStringLiteral(" -ss ") + secondsToHMS(window.start);
    if (window.cutsEnd(mediaLength))
        command += QStringLiteral(" -to ") + secondsToHMS(*window.end);
    // Before -i: ffmpeg seeks in the input. The other inputs are whole: the subtitle files are
    // cut already.
    command += QStringLiteral(" -i ") + CommandLine::quote(inputFile(job));
    command += TagArguments::finalInputs(job, tagged);
    for (const QString &language : embeddedSubtitles)
        command += QStringLiteral(" -i ") + CommandLine::quote(SubtitleFiles::cutFile(job.workFolder, language));
    command += TagArguments::finalStep(job, tagged);
    command += window.start > 0 && job.isVideo() ? reencoding(job.mediaExtension()) : QStringLiteral(" -c copy");
    command += SubtitleArguments::embed(embeddedSubtitles, 1 + TagArguments::finalInputCount(job, tagged),
                                        job.mediaExtension(), job.options.embedTags);
    command += QLatin1Char(' ') + CommandLine::quote(outputFile(job));
    return command;
}
