// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/YdlFile.h"

#include <QFont>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class MusicPlayback;
class QModelIndex;
class Router;
class StorageService;
class QWidget;
class VideoPlayback;

// What tapping a finished record does, wherever its row is shown: with the external player
// chosen, the system's default application opens the file; otherwise audio plays in the
// music player and video in the mini player or the video screen. A finished record whose
// file is gone says so instead. Players that are not there make the tap do nothing.
class FileRowActions final : public QObject
{
    Q_OBJECT
public:
    // The players a tap plays in; either may be missing.
    struct Players
    {
        std::shared_ptr<MusicPlayback> music;
        std::shared_ptr<VideoPlayback> video;
    };
    // `router` may be null (no video screen to push).
    FileRowActions(Players players, std::shared_ptr<StorageService> storage, Router *router,
                   QWidget *dialogParent, QObject *parent = nullptr);

    // The pointer or the focus reached a row of a folder list: when a tap would play it, the
    // players get ready in the background, so that the tap is heard sooner.
    void onApproach(const QModelIndex &index);
    // A tap on a row: only a finished record reacts.
    void onTap(const YdlFile &file, qint64 folderId, const std::function<void()> &videoTap = {});
    // Opens a finished record whose file exists.
    void openFinishedFile(const YdlFile &file, qint64 folderId, const std::function<void()> &videoTap = {});
    // "File does not exist", with one "OK", wide enough for its whole title.
    void reportFileDeleted();
    // What a window's title bar needs for `title`: the text (bold, as title bars draw it) and
    // the bar's icon and buttons.
    static constexpr int titleBarChromeWidth = 180;
    static int titleBarWidth(const QString &title, QFont font);

    // Hands a file to the desktop's default application for it; replaced in tests.
    using ExternalOpener = std::function<bool(const QString &path)>;
    void setExternalOpener(ExternalOpener opener) { m_openExternally = std::move(opener); }
    static bool openWithDefaultApplication(const QString &path);

Q_SIGNALS:
    // After the missing-file dialog closed ("User deleted file").
    void missingFileAcknowledged(const QString &result);

private:
    bool usesExternalPlayer() const;

    Players m_players;
    std::shared_ptr<StorageService> m_storage;
    QPointer<Router> m_router;
    QPointer<QWidget> m_dialogParent;
    ExternalOpener m_openExternally = &FileRowActions::openWithDefaultApplication;
};
