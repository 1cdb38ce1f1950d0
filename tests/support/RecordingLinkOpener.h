// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Stands for the runner's link opener: records what would reach the browser.
class RecordingLinkOpener final : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
    Q_INVOKABLE bool openUrl(const QUrl &url)
    {
        opened.append(url);
        return true;
    }
};
