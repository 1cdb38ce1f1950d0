// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/TaggedInput.h"

#include "shell/TagArguments.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

// Nothing is found for a download without tags. A cover counts only for containers whose cover the
// final step attaches or maps, so an MP3's cover is never reported. A chapters file is written
// only for a cut; for example, a window that starts at 30 seconds writes one.
TaggedInput TaggedInput::prepare(const DownloadJob &job, const TimeWindow &window, qint64 mediaLength,
                                 const QList<Chapter> &chapters)
{
    TaggedInput found;
    if (!job.options.embedTags)
        return found;
    found.coverFile = (TagArguments::attachesCover(job.mediaExtension()) || TagArguments::mapsCover(job.mediaExtension())) &&
                      QFileInfo(TagArguments::coverFile(job)).isFile();
    // A window that starts at 0, with no end or an end at or past a known length, keeps the whole
    // media, whose chapters stay in its own file.
    if (window.start > 0 || window.cutsEnd(mediaLength)) {
        const QString text = ChapterCut::ffmetadata(ChapterCut::keptPart(chapters, window));
        QFile file(TagArguments::chaptersFile(job));
        // A failed open, write or flush throws, so chaptersFile is set only once the file is fully
        // written.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0 || !file.flush())
            throw std::runtime_error("Cannot write the chapters file " + file.fileName().toStdString() + ": " +
                                     file.errorString().toStdString());
        found.chaptersFile = true;
    }
    return found;
}
