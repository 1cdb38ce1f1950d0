// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/TagArguments.h"

#include "shell/CommandLine.h"

bool TagArguments::embedsCover(const QString &extension)
{
    return extension == QLatin1String("mp3");
}

bool TagArguments::attachesCover(const QString &extension)
{
    return extension == QLatin1String("mkv");
}

bool TagArguments::mapsCover(const QString &extension)
{
    return extension == QLatin1String("mp4") || extension == QLatin1String("m4a");
}

bool TagArguments::takesCover(const QString &extension)
{
    return embedsCover(extension) || attachesCover(extension) || mapsCover(extension);
}

QString TagArguments::chaptersFile(const DownloadJob &job)
{
    return job.workFolder + QStringLiteral("/chapters.ffmeta");
}

QString TagArguments::coverFile(const DownloadJob &job)
{
    // yt-dlp names the thumbnail after the media's template, "input.%(ext)s".
    return job.workFolder + QStringLiteral("/input.jpg");
}

QString TagArguments::download(const DownloadJob &job)
{
    if (!job.options.embedTags)
        return {};
    // The info JSON stays out of an MKV: it is this program's work file, not the media's.
    QString arguments = QStringLiteral(" --embed-metadata --embed-chapters --no-embed-info-json");
    const QString extension = job.mediaExtension();
    if (embedsCover(extension))
        arguments += QStringLiteral(" --embed-thumbnail");
    else if (takesCover(extension))
        arguments += QStringLiteral(" --write-thumbnail");
    // JPEG: what every player reads as a cover (sites often serve WebP).
    if (takesCover(extension))
        arguments += QStringLiteral(" --convert-thumbnails jpg");
    return arguments;
}

QString TagArguments::finalInputs(const DownloadJob &job, const TaggedInput &found)
{
    if (!job.options.embedTags)
        return {};
    QString arguments;
    if (found.chaptersFile)
        arguments += QStringLiteral(" -i ") + CommandLine::quote(chaptersFile(job));
    if (found.coverFile && mapsCover(job.mediaExtension()))
        arguments += QStringLiteral(" -i ") + CommandLine::quote(coverFile(job));
    return arguments;
}

int TagArguments::finalInputCount(const DownloadJob &job, const TaggedInput &found)
{
    if (!job.options.embedTags)
        return 0;
    return (found.chaptersFile ? 1 : 0) + (found.coverFile && mapsCover(job.mediaExtension()) ? 1 : 0);
}

QString TagArguments::finalStep(const DownloadJob &job, const TaggedInput &found)
{
    if (!job.options.embedTags)
        return {};
    const QString extension = job.mediaExtension();
    QString arguments = QStringLiteral(" -map 0 -map -0:d? -map_metadata 0");
    arguments += found.chaptersFile ? QStringLiteral(" -map_chapters 1") : QStringLiteral(" -map_chapters 0");
    if (found.coverFile && attachesCover(extension))
        arguments += QStringLiteral(" -attach ") + CommandLine::quote(coverFile(job)) +
                     QStringLiteral(" -metadata:s:t:0 mimetype=image/jpeg -metadata:s:t:0 filename=cover.jpg");
    if (found.coverFile && mapsCover(extension)) {
        // After the picture and the sound: the picture stays the first video stream. Marked as
        // the attached picture, the MP4 muxer writes it as the file's cover.
        const int coverInput = found.chaptersFile ? 2 : 1;
        const int coverStream = job.isVideo() ? 1 : 0;
        arguments += QStringLiteral(" -map %1:0 -disposition:v:%2 attached_pic").arg(coverInput).arg(coverStream);
    }
    // As yt-dlp writes them: ID3v2.3 (read by more players than 2.4) and ID3v1 beside it.
    if (extension == QLatin1String("mp3"))
        arguments += QStringLiteral(" -id3v2_version 3 -write_id3v1 1");
    return arguments;
}
