// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

// Opens web links in the default browser and local files in their default application.
class LinkOpenerService final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Only web and mail links are handed to the browser.
    Q_INVOKABLE bool canOpen(const QUrl &url) const;
    Q_INVOKABLE bool openUrl(const QUrl &url);
    // A file that exists, in the application the desktop associates with it.
    Q_INVOKABLE bool openFile(const QString &path);
};
