// SPDX-License-Identifier: GPL-3.0-or-later
#include "LinkOpenerService.h"

#include <QDesktopServices>
#include <QFileInfo>

bool LinkOpenerService::canOpen(const QUrl &url) const
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto"))
        return true;
    return (scheme == QLatin1String("https") || scheme == QLatin1String("http")) && !url.host().isEmpty();
}

bool LinkOpenerService::openUrl(const QUrl &url)
{
    return canOpen(url) && QDesktopServices::openUrl(url);
}

bool LinkOpenerService::openFile(const QString &path)
{
    // isFile is false for folders and missing paths; the path is made absolute because a file URL
    // needs one.
    const QFileInfo file(path);
    return file.isFile() && QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}
