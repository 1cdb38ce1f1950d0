// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/DownloadJob.h"

#include <QFileInfo>

QString DownloadJob::downloadDir() const
{
    return QFileInfo(workFolder).absolutePath();
}

QString DownloadJob::mediaExtension() const
{
    // Options always carry the format of their kind; an older record without one gets the first.
    return options.dlVideo ? optionValue(options.vFormat.value_or(VideoFormat::mp4))
                           : optionValue(options.aFormat.value_or(AudioFormat::mp3));
}
