// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/FolderTreeMenu.h"

#include "data/LibraryStore.h"
#include "util/TextUtils.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace {
// Menus read "&" as the mark of a shortcut key: a folder named "R&B" must show as it is.
QString menuLabel(const QString &name, const QFontMetrics &metrics)
{
    // Elides to maxLabelWidth pixels first, then doubles the ampersands. Doubling first could let
    // the cut fall between a "&&" pair and leave a lone "&".
    QString shown = metrics.elidedText(name, Qt::ElideRight, FolderTreeMenu::maxLabelWidth);
    return shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Each entry carries its folder id under this property, read back by folderOf.
constexpr char kFolderProperty[] = "lumoraFolderId";
} // namespace

FolderTreeMenu::FolderTreeMenu(LibraryStore &store, const QList<qint64> &folderIds, QWidget *parent)
    : QMenu(parent), m_store(store)
{
    setObjectName(QStringLiteral("FolderTreeMenu"));
    populate(folderIds);
}

void FolderTreeMenu::populate(const QList<qint64> &folderIds)
{
    clear();
    // Sub-menus made by earlier populate calls are children of this menu. They are deleted here so
    // repeated openings do not pile them up.
    qDeleteAll(findChildren<FolderTreeMenu *>(Qt::FindDirectChildrenOnly));
    const QList<YdlFolder> all = m_store.getAllFolders();
    // Entries follow the order of folderIds. Ids the store no longer has are skipped, and each id
    // scans the whole folder list twice.
    for (qint64 id : folderIds) {
        const auto folder = std::find_if(all.cbegin(), all.cend(), [id](const YdlFolder &f) { return f.id == id; });
        if (folder == all.cend())
            continue;
        const bool hasChildren =
            std::any_of(all.cbegin(), all.cend(), [id](const YdlFolder &other) { return other.parentFolderId == id; });
        // Root folders by their names in the language in force, as the navigation pane shows them.
        const QString name = folder->parentFolderId == 0 ? getNameL10n(folder->name) : folder->name;
        QAction *action = nullptr;
        if (!hasChildren) {
            action = addAction(menuLabel(name, fontMetrics()));
            connect(action, &QAction::triggered, this, [this, action] { choose(action); });
        } else {
            // Filled when it opens: the sub-folders as they are then.
            auto *sub = new FolderTreeMenu(m_store, {}, this);
            sub->setTitle(menuLabel(name, fontMetrics()));
            action = addMenu(sub);
            // The sub-menu starts empty and asks the store for its children each time it is about
            // to show.
            connect(sub, &QMenu::aboutToShow, sub, [sub, id] {
                QList<qint64> children;
                for (const YdlFolder &child : sub->m_store.foldersWithParent(id))
                    children.append(child.id);
                sub->populate(children);
            });
            // Each level forwards its child's signal, so a choice deep in the tree comes out of
            // the top menu.
            connect(sub, &FolderTreeMenu::folderChosen, this, &FolderTreeMenu::folderChosen);
        }
        action->setProperty(kFolderProperty, id);
        action->setToolTip(name);
    }
}

qint64 FolderTreeMenu::folderOf(const QAction *action)
{
    // Gives 0 for a null action or one without the property, and choose ignores 0.
    return action ? action->property(kFolderProperty).toLongLong() : 0;
}

void FolderTreeMenu::choose(const QAction *action)
{
    const qint64 id = folderOf(action);
    if (id == 0)
        return;
    Q_EMIT folderChosen(id);
    // Close this menu and every menu it was opened from.
    QWidget *widget = this;
    // Climbs the parent chain, since each sub-menu's parent is the menu that made it. It stops at
    // the first parent that is no QMenu.
    while (auto *menu = qobject_cast<QMenu *>(widget)) {
        menu->close();
        widget = menu->parentWidget();
    }
}

void FolderTreeMenu::mouseReleaseEvent(QMouseEvent *event)
{
    QAction *action = actionAt(event->position().toPoint());
    // A left click on an entry that opens sub-folders chooses that folder itself instead of only
    // opening its menu. Plain entries go to QMenu, which triggers them.
    if (event->button() == Qt::LeftButton && action && action->menu()) {
        choose(action);
        return;
    }
    QMenu::mouseReleaseEvent(event);
}

void FolderTreeMenu::keyPressEvent(QKeyEvent *event)
{
    QAction *action = activeAction();
    // Enter on an entry with sub-folders chooses it too. Other keys, including arrows that open
    // sub-menus, keep QMenu's behaviour.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && action && action->menu()) {
        choose(action);
        return;
    }
    QMenu::keyPressEvent(event);
}
