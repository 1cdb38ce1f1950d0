// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/VideoPlayerScreen.h"

#include "player/VideoPlayerView.h"

#include <QVBoxLayout>

VideoPlayerScreen::VideoPlayerScreen(const PlayerParts &parts, Router &router, qint64 folderId, qint64 fileId,
                                     QWidget *parent)
    : QWidget(parent), m_folderId(folderId), m_fileId(fileId)
{
    setObjectName(QStringLiteral("VideoPlayerScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The view takes the file id before the folder id, the reverse of this constructor's order.
    // The view itself starts or resumes the playback, so this screen only keeps the ids for its
    // accessors.
    m_view = new VideoPlayerView(parts, router, fileId, folderId, this);
    column->addWidget(m_view);
}
