// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/MenuDialog.h"

#include "base/Localization.h"
#include "data/LibraryStore.h"
#include "widgets/FolderTreeMenu.h"

#include <QTimer>

MenuDialog::MenuDialog(LibraryStore &store, Callbacks callbacks, QWidget *parent)
    : QMenu(parent), m_store(store), m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("MenuDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Escape and a click outside only hide a menu: it lives as long as it shows.
    connect(this, &QMenu::aboutToHide, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (!isVisible())
                deleteLater();
        });
    });

    m_folders = new FolderTreeMenu(store, topFolders(store), this);
    m_folders->setTitle(l10n().addToFolder());
    addMenu(m_folders);
    connect(m_folders, &FolderTreeMenu::folderChosen, this, [this](qint64 id) {
        const std::optional<YdlFolder> folder = m_store.getFolderById(id);
        if (folder && m_callbacks.addToFolder)
            m_callbacks.addToFolder(*folder);
    });

    const auto call = [this](const std::function<void()> &callback) {
        return [callback] {
            if (callback)
                callback();
        };
    };
    m_copyUrl = addAction(l10n().copyUrl(), this, call(m_callbacks.copyLink));
    m_showInFileManager = addAction(l10n().showFinder(), this, call(m_callbacks.showInFileManager));
    m_delete = addAction(l10n().delete_(), this, call(m_callbacks.remove));
    // No share sheet on this system: the link is copied or sent by e-mail.
    m_share = addMenu(l10n().share());
    m_share->setObjectName(QStringLiteral("ShareMenu"));
    m_share->addAction(l10n().copyUrl(), this, call(m_callbacks.copyLink));
    m_share->addAction(l10n().sendByEmail(), this, call(m_callbacks.sendByEmail));
}

QList<qint64> MenuDialog::topFolders(LibraryStore &store)
{
    QList<qint64> ids;
    for (const YdlFolder &folder : store.foldersWithParent(0)) {
        const qint64 type = folder.type;
        if (type == qint64(YdlFolderType::collections) || type == qint64(YdlFolderType::playlists))
            ids.append(folder.id);
    }
    return ids;
}

void MenuDialog::openAt(const QPoint &globalPosition)
{
    // Below the point and centred on it; QMenu moves a popup that would leave its screen back
    // onto it.
    popup(globalPosition - QPoint(sizeHint().width() / 2, 0));
}
