// SPDX-License-Identifier: GPL-3.0-or-later
#include "explorer/PlaylistEntryDelegate.h"

#include "base/AppTheme.h"
#include "explorer/PlaylistEntryModel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kMargin = 6;
constexpr int kCheckSize = 18;

void toggleAt(QAbstractItemModel *model, const QModelIndex &index)
{
    // Reads the current state and asks the model for the other one; the model can refuse, as it
    // does for an entry without a link.
    const bool on = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
    model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}
} // namespace

PlaylistEntryDelegate::PlaylistEntryDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QSize PlaylistEntryDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Before the view has given a width, 320 is used; the height is always rowHeight.
    return {option.rect.width() > 0 ? option.rect.width() : 320, rowHeight};
}

void PlaylistEntryDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QPalette &palette = option.palette;
    // Whether an entry is drawn as usable comes from hasLinkRole, the same test that makes the
    // model refuse its check.
    const bool enabled = index.data(PlaylistEntryModel::hasLinkRole).toBool();
    const bool checked = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
    const QColor accent = AppTheme::accentColor();
    QRect row = option.rect;

    // A ticked entry gets a faint accent tint (alpha 36); the hover shade is drawn only on usable
    // entries that are not ticked.
    if (checked) {
        QColor fill = accent;
        fill.setAlpha(36);
        painter->fillRect(row, fill);
    } else if (option.state & QStyle::State_MouseOver && enabled) {
        painter->fillRect(row, palette.color(QPalette::AlternateBase));
    }
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(accent, 1, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        // The right and bottom edges come in by one pixel so the dotted frame stays inside the
        // row.
        painter->drawRect(row.adjusted(0, 0, -1, -1));
    }

    // Check box.
    const QRect box(row.left() + kMargin, row.center().y() - kCheckSize / 2, kCheckSize, kCheckSize);
    const QColor boxColor = enabled ? (checked ? accent : palette.color(QPalette::Text))
                                    : palette.color(QPalette::Disabled, QPalette::Text);
    painter->setPen(QPen(boxColor, 1.5));
    painter->setBrush(checked ? QBrush(accent) : Qt::NoBrush);
    // The rounded box comes in by half the 1.5 px pen so its stroke stays inside the 18 px square.
    painter->drawRoundedRect(QRectF(box).adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
    if (checked) {
        QPainterPath tick;
        // Three points give the tick: from the left middle, down to the bottom, then up to the top
        // right of the box.
        tick.moveTo(box.left() + 4, box.center().y() + 1);
        tick.lineTo(box.left() + 8, box.bottom() - 4);
        tick.lineTo(box.right() - 3, box.top() + 5);
        painter->setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(tick);
    }

    // Picture: the thumbnail when at hand, otherwise an empty box.
    const QRect picture(box.right() + kMargin * 2, row.top() + (row.height() - pictureSize) / 2, pictureSize,
                        pictureSize);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(picture), 6, 6);
    const QString url = index.data(PlaylistEntryModel::thumbnailUrlRole).toString();
    QPixmap pixmap;
    if (m_thumbnails && !url.isEmpty())
        pixmap = m_thumbnails(url, picture.size() * painter->device()->devicePixelRatioF());
    painter->save();
    // The clip rounds the corners of both the thumbnail and the grey box; the inner save and
    // restore drop the clip before the text is drawn.
    painter->setClipPath(rounded);
    if (pixmap.isNull()) {
        painter->fillRect(picture, palette.color(QPalette::Mid));
    } else {
        painter->drawPixmap(picture, pixmap);
    }
    if (!enabled)
        painter->fillRect(picture, QColor(128, 128, 128, 150));
    painter->restore();

    // Title and artists, one line each.
    const QRect text(picture.right() + kMargin * 2, row.top() + kMargin, row.right() - picture.right() - kMargin * 3,
                     row.height() - kMargin * 2);
    QFont titleFont = option.font;
    titleFont.setWeight(QFont::DemiBold);
    const QColor textColor = palette.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::Text);
    painter->setFont(titleFont);
    painter->setPen(textColor);
    const QFontMetrics titleMetrics(titleFont);
    const QString title = index.data(Qt::DisplayRole).toString();
    const QRect titleRect(text.left(), text.top() + 2, text.width(), titleMetrics.height());
    painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      titleMetrics.elidedText(title, Qt::ElideRight, text.width()));
    QFont smallFont = option.font;
    // The artists' line is 2 px smaller than the row's font, but never under 10 px.
    smallFont.setPixelSize(qMax(10, QFontInfo(option.font).pixelSize() - 2));
    painter->setFont(smallFont);
    QColor secondary = palette.color(QPalette::PlaceholderText);
    if (!enabled)
        secondary.setAlpha(120);
    painter->setPen(secondary);
    const QFontMetrics smallMetrics(smallFont);
    const QRect artistsRect(text.left(), titleRect.bottom() + 4, text.width(), smallMetrics.height());
    painter->drawText(artistsRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      smallMetrics.elidedText(index.data(PlaylistEntryModel::artistsRole).toString(), Qt::ElideRight,
                                              text.width()));
    painter->restore();
}

bool PlaylistEntryDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                        const QModelIndex &index)
{
    // Entries that cannot be ticked let the view handle the event by returning false.
    if (!(index.flags() & Qt::ItemIsUserCheckable))
        return false;
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The toggle is on release, and only when the button is released inside this row, so a
        // press dragged off the row does nothing.
        if (mouse->button() == Qt::LeftButton && option.rect.contains(mouse->position().toPoint())) {
            toggleAt(model, index);
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        return true; // the press and release already toggled it
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Space and Select toggle the entry with the focus, as a click does.
        if (key == Qt::Key_Space || key == Qt::Key_Select) {
            toggleAt(model, index);
            return true;
        }
    }
    return false;
}
