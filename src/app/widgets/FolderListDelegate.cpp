// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/FolderListDelegate.h"

#include "base/Localization.h"
#include "model/DownloadStatus.h"
#include "widgets/FailureTexts.h"
#include "widgets/FolderListRoles.h"
#include "widgets/ThumbnailCache.h"
#include "widgets/YdlFileItem.h"
#include "widgets/YdlFolderItem.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace {
// Paints and hit-tests the rows of a folder list; the model's kind role marks each row as a folder
// or a file. Each call builds a FolderListStyle from the option's palette and font, plus the form
// and scale given at construction. The row then goes to YdlFolderItem or YdlFileItem for painting,
// part lookup and part rectangles. The delegate also remembers each viewport it has painted, so
// that arriving thumbnails can repaint them. It batches the repaints of animated rows into frames
// of kAnimationFrameMs, and shows a tooltip for the part of the row under the mouse.
constexpr int kAnimationFrameMs = 50;

bool isFolderRow(const QModelIndex &index)
{
    // Any kind other than folder, including a missing one, is painted as a file row.
    return index.data(FolderListRole::kind).toInt() == int(FolderListRowKind::folder);
}

QWidget *viewportOf(const QStyleOptionViewItem &option)
{
    // Without an item view there is no viewport, so the row is neither registered for thumbnail
    // repaints nor scheduled for animation.
    if (const auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
        return view->viewport();
    return nullptr;
}
} // namespace

FolderListDelegate::FolderListDelegate(FolderListStyle::Form form, qreal scale, ThumbnailCache *thumbnails,
                                       QObject *parent)
    : QAbstractItemDelegate(parent), m_form(form), m_scale(scale), m_thumbnails(thumbnails)
{
    // The clock's elapsed milliseconds are passed to YdlFileItem::paint as the animation time.
    m_clock.start();
    // The timer is single-shot and runs again only when a paint asks for another frame, so
    // animation stops by itself once no row animates.
    m_animation.setSingleShot(true);
    m_animation.setInterval(kAnimationFrameMs);
    connect(&m_animation, &QTimer::timeout, this, [this] {
        // The region is copied and cleared before update, so rectangles added while this repaint
        // runs go to the next frame.
        const QRegion region = m_animatedRegion;
        m_animatedRegion = QRegion();
        if (m_animatedViewport)
            m_animatedViewport->update(region);
    });
    if (m_thumbnails) {
        // A picture arrived: the rows showing it paint again (only what is on screen).
        const auto repaint = [this] {
            for (const QPointer<QWidget> &viewport : std::as_const(m_viewports))
                if (viewport)
                    viewport->update();
        };
        connect(m_thumbnails, &ThumbnailCache::ready, this, repaint);
    }
}

FolderListStyle FolderListDelegate::style(const QStyleOptionViewItem &option) const
{
    return FolderListStyle::from(option.palette, option.font, m_form, m_scale);
}

QSize FolderListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const FolderListStyle rowStyle = style(option);
    // The width follows the option and is clamped at zero; the height depends only on the row
    // kind.
    return QSize(qMax(0, option.rect.width()), isFolderRow(index) ? rowStyle.folderRowHeight() : rowStyle.fileRowHeight());
}

void FolderListDelegate::setHovered(const QModelIndex &index, FolderListRowPart part)
{
    // Only this index gets the hovered part in paint; every other row is painted with none.
    m_hoveredIndex = index;
    m_hoveredPart = part;
}

void FolderListDelegate::scheduleAnimation(QWidget *viewport, const QRect &rect) const
{
    if (!viewport)
        return;
    m_animatedViewport = viewport;
    // Rectangles merge into one pending region. Starting only an idle timer means many animating
    // rows share one 50 ms frame instead of each restarting the wait.
    m_animatedRegion += rect;
    if (!m_animation.isActive())
        m_animation.start();
}

void FolderListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const FolderListStyle rowStyle = style(option);
    QWidget *viewport = viewportOf(option);
    // Each viewport is added once, on its first paint, so the ready signal knows which viewports
    // to repaint.
    if (viewport && !m_viewports.contains(viewport))
        m_viewports.append(viewport);

    // Background: hover, selection, and a ring for the keyboard's current row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The card is inset 4 scaled pixels at the sides and 1 pixel at top and bottom, so
    // neighbouring rows stay visibly apart.
    const QRectF card = QRectF(option.rect).adjusted(rowStyle.px(4), 1, -rowStyle.px(4), -1);
    const qreal radius = rowStyle.px(8);
    painter->setPen(Qt::NoPen);
    if (option.state & QStyle::State_Selected) {
        painter->setBrush(rowStyle.selected);
        painter->drawRoundedRect(card, radius, radius);
    } else if (option.state & QStyle::State_MouseOver) {
        painter->setBrush(rowStyle.hover);
        painter->drawRoundedRect(card, radius, radius);
    }
    // The ring appears only when focus arrived by keyboard, not after a mouse click.
    if ((option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_KeyboardFocusChange)) {
        painter->setPen(QPen(rowStyle.accent, 1.5));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(card.adjusted(1, 1, -1, -1), radius, radius);
    }
    painter->restore();

    const FolderListRowPart hovered = index == m_hoveredIndex ? m_hoveredPart : FolderListRowPart::none;
    if (isFolderRow(index)) {
        YdlFolderItem::paint(*painter, option.rect, rowStyle, index.data(FolderListRole::number).toInt(),
                             index.data(FolderListRole::title).toString(),
                             index.data(FolderListRole::folderIcon).toString(),
                             index.data(FolderListRole::folderFileCount).toLongLong(), hovered);
        return;
    }
    const FileRowData data = FileRowData::from(index);
    QPixmap thumbnail;
    // No thumbnail is asked for while the row is still fetching, or when its file is missing.
    if (m_thumbnails && !data.thumbnailUrl.isEmpty() && data.shownStatus != valueOf(DownloadStatus::fetching) &&
        !data.fileMissing()) {
        const qreal ratio = painter->device()->devicePixelRatioF();
        const QSize logical = YdlFileItem::thumbnailSize(rowStyle);
        // The cache is asked for device pixels and the result is marked with the ratio; at ratio
        // 2, a 100×56 logical size requests 200×112 and still draws at 100×56.
        thumbnail = m_thumbnails->thumbnail(data.thumbnailUrl, logical * ratio);
        if (!thumbnail.isNull())
            thumbnail.setDevicePixelRatio(ratio);
    }
    // A true return means the row still moves, so its rectangle is queued for the next frame.
    if (YdlFileItem::paint(*painter, option.rect, rowStyle, data, thumbnail, hovered, m_clock.elapsed()))
        scheduleAnimation(viewport, option.rect);
}

FolderListRowPart FolderListDelegate::partAt(const QStyleOptionViewItem &option, const QModelIndex &index,
                                             const QPoint &point) const
{
    // An invalid index, such as a point below the last row, has no parts.
    if (!index.isValid())
        return FolderListRowPart::none;
    const FolderListStyle rowStyle = style(option);
    if (isFolderRow(index))
        return YdlFolderItem::partAt(option.rect, rowStyle, point);
    return YdlFileItem::partAt(option.rect, rowStyle, FileRowData::from(index), point);
}

QRect FolderListDelegate::partRect(const QStyleOptionViewItem &option, const QModelIndex &index,
                                   FolderListRowPart part) const
{
    if (!index.isValid())
        return QRect();
    const FolderListStyle rowStyle = style(option);
    if (isFolderRow(index))
        return YdlFolderItem::partRect(option.rect, rowStyle, part);
    return YdlFileItem::partRect(option.rect, rowStyle, FileRowData::from(index), part);
}

bool FolderListDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    if (!event || !view || event->type() != QEvent::ToolTip || !index.isValid())
        return QAbstractItemDelegate::helpEvent(event, view, option, index);
    QString text;
    switch (partAt(option, index, event->pos())) {
    case FolderListRowPart::title:
        text = index.data(Qt::ToolTipRole).toString();
        break;
    case FolderListRowPart::info:
        // A failed row shows its error text. The exception is a record that finished successfully
        // whose file is gone, which shows "file does not exist" instead: shown status failed,
        // fileExists false and status successful gives that text.
        if (!isFolderRow(index) && index.data(FolderListRole::shownStatus).toLongLong() == valueOf(DownloadStatus::failed))
            text = index.data(FolderListRole::fileExists).toBool() || index.data(FolderListRole::status).toLongLong() !=
                                                                          valueOf(DownloadStatus::successful)
                       ? index.data(FolderListRole::error).toString()
                       : l10n().fileDoesNotExist();
        else if (!isFolderRow(index))
            // The whole notice, which a narrow row cuts.
            text = YdlFileItem::noticeText(FileRowData::from(index));
        break;
    case FolderListRowPart::pause:
        text = l10n().pause();
        break;
    case FolderListRowPart::resume:
        text = l10n().resume();
        break;
    case FolderListRowPart::retry:
        text = l10n().retry();
        break;
    case FolderListRowPart::remove:
        text = l10n().delete_();
        break;
    case FolderListRowPart::more:
        text = l10n().more();
        break;
    case FolderListRowPart::failureAction:
        // The stored int becomes a FailureAction, and none yields an empty label, so no tooltip
        // appears.
        text = FailureTexts::actionLabel(FailureAction(index.data(FolderListRole::failureAction).toInt()));
        break;
    case FolderListRowPart::details:
        text = l10n().details();
        break;
    default:
        break;
    }
    // With no text, any open tooltip is hidden and the event is ignored, so moving onto a part
    // without a tooltip clears the previous one.
    if (text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return false;
    }
    // Passing the part's rectangle makes Qt hide the tooltip as soon as the mouse leaves that
    // part.
    QToolTip::showText(event->globalPos(), text, view, partRect(option, index, partAt(option, index, event->pos())));
    return true;
}
