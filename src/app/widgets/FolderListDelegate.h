// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "widgets/FolderListRowPart.h"
#include "widgets/FolderListStyle.h"

#include <QAbstractItemDelegate>
#include <QElapsedTimer>
#include <QPointer>
#include <QRegion>
#include <QTimer>

class ThumbnailCache;
class QAbstractItemView;

// Paints the rows of a folder list from the model's roles (FolderListRoles.h): download
// records as YdlFileItem, sub-folders as YdlFolderItem, in the full form (the explorer) or
// the compact form (the players' lists) at a scale. Tells which part of a row lies under a
// point, so that the view can act on the row's buttons; moving parts (a download whose
// progress is unknown, the playing bars) repaint only their own rows.
class FolderListDelegate final : public QAbstractItemDelegate
{
    Q_OBJECT
public:
    // `thumbnails` may be null: rows then paint empty boxes.
    FolderListDelegate(FolderListStyle::Form form, qreal scale, ThumbnailCache *thumbnails, QObject *parent = nullptr);

    FolderListStyle::Form form() const { return m_form; }
    qreal scale() const { return m_scale; }
    FolderListStyle style(const QStyleOptionViewItem &option) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    FolderListRowPart partAt(const QStyleOptionViewItem &option, const QModelIndex &index, const QPoint &point) const;
    QRect partRect(const QStyleOptionViewItem &option, const QModelIndex &index, FolderListRowPart part) const;

    // The part under the pointer, painted highlighted (the view tells).
    void setHovered(const QModelIndex &index, FolderListRowPart part);

private:
    void scheduleAnimation(QWidget *viewport, const QRect &rect) const;

    FolderListStyle::Form m_form;
    qreal m_scale;
    QPointer<ThumbnailCache> m_thumbnails;
    QPersistentModelIndex m_hoveredIndex;
    FolderListRowPart m_hoveredPart = FolderListRowPart::none;
    QElapsedTimer m_clock;
    mutable QTimer m_animation;
    mutable QRegion m_animatedRegion;
    mutable QPointer<QWidget> m_animatedViewport;
    mutable QList<QPointer<QWidget>> m_viewports;
};
