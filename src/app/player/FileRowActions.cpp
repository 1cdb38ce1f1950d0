// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/FileRowActions.h"

#include "base/Localization.h"
#include "base/Router.h"
#include "data/StorageService.h"
#include "model/DownloadStatus.h"
#include "model/OptionEnums.h"
#include "player/MusicPlayback.h"
#include "player/VideoPlayback.h"
#include "util/LogCategories.h"
#include "widgets/FolderListRoles.h"

#include <QDebug>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QModelIndex>
#include <QPushButton>
#include <QUrl>

FileRowActions::FileRowActions(Players players, std::shared_ptr<StorageService> storage, Router *router,
                               QWidget *dialogParent, QObject *parent)
    : QObject(parent), m_players(std::move(players)), m_storage(std::move(storage)), m_router(router),
      m_dialogParent(dialogParent)
{
}

bool FileRowActions::usesExternalPlayer() const
{
    return m_storage && m_storage->isUseExternalPlayer();
}

void FileRowActions::onApproach(const QModelIndex &index)
{
    // Shown as finished only while its file is there (read when the row was drawn).
    const bool playable = index.data(FolderListRole::kind).toInt() == int(FolderListRowKind::file) &&
                          index.data(FolderListRole::shownStatus).toLongLong() == valueOf(DownloadStatus::successful);
    if (!playable || !m_players.music || usesExternalPlayer())
        return;
    // One library plays audio and video alike.
    m_players.music->prepare();
}

bool FileRowActions::openWithDefaultApplication(const QString &path)
{
    // A file address, never a command line: the path reaches the opener as one argument,
    // whatever spaces, quotes or dollar signs it holds.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void FileRowActions::onTap(const YdlFile &file, qint64 folderId, const std::function<void()> &videoTap)
{
    if (file.status != valueOf(DownloadStatus::successful))
        return;
    if (!file.path.isEmpty() && QFileInfo(file.path).isFile())
        openFinishedFile(file, folderId, videoTap);
    else
        reportFileDeleted();
}

void FileRowActions::openFinishedFile(const YdlFile &file, qint64 folderId, const std::function<void()> &videoTap)
{
    if (usesExternalPlayer()) {
        if (!m_openExternally(file.path))
            qCDebug(lcPlayer).noquote() << QStringLiteral("cannot open ") + file.path;
        return;
    }
    const bool audio = optionFromValue<AudioFormat>(file.format).has_value();
    MusicPlayback *music = m_players.music.get();
    VideoPlayback *video = m_players.video.get();
    if (audio) {
        if (video)
            video->stopPlayingVideo();
        if (music)
            music->play(file.id, folderId);
        return;
    }
    if (videoTap) {
        videoTap();
        return;
    }
    if (music && music->isShowTrackList())
        music->toggleShowTrackList();
    if (video && video->isMiniSizePlayingVideo()) {
        video->playingVideo(file.id, folderId);
        return;
    }
    if (m_router)
        m_router->push(Router::video(folderId, file.id));
}

int FileRowActions::titleBarWidth(const QString &title, QFont font)
{
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + titleBarChromeWidth;
}

void FileRowActions::reportFileDeleted()
{
    auto *dialog = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Lumora"), l10n().fileDoesNotExist(),
                                   QMessageBox::NoButton, m_dialogParent);
    dialog->setObjectName(QStringLiteral("FileDoesNotExist"));
    // A message box is as wide as its text, and a title bar cuts the title of a narrow window
    // short: a spacer under the text keeps room for the whole title beside the bar's buttons.
    // (The box fixes its own size when shown, so a minimum width would not hold.)
    if (auto *grid = qobject_cast<QGridLayout *>(dialog->layout()))
        grid->addItem(new QSpacerItem(titleBarWidth(dialog->windowTitle(), dialog->font()), 0, QSizePolicy::Minimum,
                                      QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    QPushButton *ok = dialog->addButton(l10n().ok(), QMessageBox::AcceptRole);
    ok->setObjectName(QStringLiteral("AccentButton"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QMessageBox::finished, this,
            [this] { Q_EMIT missingFileAcknowledged(QStringLiteral("User deleted file")); });
    dialog->open();
}
