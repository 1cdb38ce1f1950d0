// SPDX-License-Identifier: GPL-3.0-or-later
#include "explorer/NewEntriesCheck.h"

#include "base/Localization.h"
#include "explorer/ListVideoInPlaylist.h"
#include "explorer/PlaylistEntryModel.h"
#include "services/PlaylistFlow.h"
#include "widgets/InfoBar.h"

#include <QDebug>
#include <algorithm>

NewEntriesCheck::NewEntriesCheck(DownloadBarParts::PlaylistFlowMaker newPlaylistFlow, DownloadFlow &downloads,
                                 QWidget *screen)
    : QObject(screen), m_newPlaylistFlow(std::move(newPlaylistFlow)), m_downloads(downloads), m_screen(screen)
{
}

NewEntriesCheck::~NewEntriesCheck()
{
    // A check still listing the playlist is cancelled when its owner goes.
    if (m_flow)
        m_flow->cancel();
}

QCoro::Task<void> NewEntriesCheck::run(YdlFolder folder)
{
    // m_flow is a QPointer: it turns null once the flow is deleted, with the dialog or after a
    // message, and only then can another check start.
    if (m_flow)
        co_return;
    // The co_await can outlive this object; self tells whether the members may still be touched.
    QPointer<NewEntriesCheck> self(this);
    PlaylistFlow *flow = m_newPlaylistFlow(m_downloads, this);
    m_flow = flow;
    Q_EMIT loadingChanged(true);
    std::optional<QList<VideoInfo>> fresh;
    try {
        auto checking = flow->newEntries(folder.id);
        fresh = co_await checking;
    } catch (const std::exception &error) {
        qWarning() << "Cannot check playlist folder" << folder.id << "for new entries:" << error.what();
    }
    // Once this object is gone nothing is emitted or shown, not even loadingChanged(false).
    if (!self)
        co_return;
    Q_EMIT loadingChanged(false);
    // No list (the listing failed) shows an error, an empty list shows "no new entries", and in
    // both cases the flow is deleted here.
    if (!fresh || fresh->isEmpty()) {
        flow->deleteLater();
        if (fresh)
            InfoBar::display(m_screen, l10n().noNewEntries(), InfoBar::Severity::info);
        else
            InfoBar::display(m_screen, l10n().error(), InfoBar::Severity::error, l10n().playlistCheckFailed());
        co_return;
    }

    PlaylistPage page;
    page.title = folder.name;
    page.entries = *fresh;
    page.playlistCount = fresh->size();
    const qint64 folderId = folder.id;
    auto *dialog = new ListVideoInPlaylist(
        page, [self, folderId](const QList<VideoInfo> &) { if (self) self->addChosen(folderId); }, {},
        m_screen->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (m_thumbnails)
        dialog->setThumbnailSource(m_thumbnails);
    // The model is new and nothing is ticked, so this ticks every entry that has a link.
    dialog->model()->toggleSelectAll();
    // The flow goes with the dialog.
    connect(dialog, &QObject::destroyed, flow, &QObject::deleteLater);
    m_dialog = dialog;
    dialog->open();
}

void NewEntriesCheck::addChosen(qint64 folderId)
{
    if (!m_flow || !m_dialog)
        return;
    // In the playlist's order, whatever order they were ticked in.
    QList<int> rows = m_dialog->model()->selectedRows();
    // selectedRows may come in the order the boxes were ticked; sorting the rows puts them in the
    // playlist's order.
    std::sort(rows.begin(), rows.end());
    QList<VideoInfo> chosen;
    for (int row : std::as_const(rows))
        chosen.append(m_dialog->model()->entries().at(row));
    // The list and the flow are used only inside this call, so the lambda can capture them by
    // reference.
    InfoBar::runOrShow(m_screen, [&] { m_flow->addNewEntries(folderId, chosen); });
}
