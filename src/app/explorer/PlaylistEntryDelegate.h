// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPixmap>
#include <QStyledItemDelegate>
#include <functional>

// Paints one playlist entry: a check box, a 50 × 50 picture, the title and the artists under
// it; an entry that cannot be chosen is greyed. A click anywhere on an entry, or Space, turns
// it on or off.
class PlaylistEntryDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 62;
    static constexpr int pictureSize = 50;

    // The picture for an address at a size; a null pixmap while it is not at hand.
    using ThumbnailSource = std::function<QPixmap(const QString &url, const QSize &pixels)>;

    explicit PlaylistEntryDelegate(QObject *parent = nullptr);
    void setThumbnailSource(ThumbnailSource source) { m_thumbnails = std::move(source); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    ThumbnailSource m_thumbnails;
};
