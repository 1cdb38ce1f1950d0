// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/FolderListView.h"

#include "model/DownloadStatus.h"
#include "widgets/DownloadStatusButton.h"
#include "widgets/FolderListDelegate.h"
#include "widgets/FolderListRoles.h"
#include "widgets/ProcessBarDownload.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>

namespace {
// Only these parts get the pointing-hand cursor and the delegate's hover mark. Title, info,
// failureAction and details still act on a click through emitPart, but show neither.
bool isButton(FolderListRowPart part)
{
    switch (part) {
    case FolderListRowPart::pause:
    case FolderListRowPart::resume:
    case FolderListRowPart::retry:
    case FolderListRowPart::remove:
    case FolderListRowPart::more:
        return true;
    default:
        return false;
    }
}
} // namespace

FolderListView::FolderListView(QWidget *parent) : QListView(parent)
{
    // Every row the same height: a list of any length lays out at once.
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    // Tracking sends mouseMoveEvent with no button held, which updateHover needs to follow the
    // pointer.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    verticalScrollBar()->setSingleStep(24);
}

void FolderListView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    // QListView lays out every row again after any change of data, in case a row's size
    // changed, and the base view measures every changed row to find what to repaint: with
    // 100,000 rows either is milliseconds a progress tick. Rows here all have one size whatever
    // they show, so only the changed rows on screen are repainted; the others are painted
    // afresh when they scroll in.
    if (!model() || !topLeft.isValid() || !bottomRight.isValid())
        return QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    // The rows on screen are found by hit-testing the viewport's top and bottom edges at its
    // horizontal centre.
    const QRect area = viewport()->rect();
    const QModelIndex firstShown = indexAt(QPoint(area.center().x(), area.top()));
    const QModelIndex lastShown = indexAt(QPoint(area.center().x(), area.bottom()));
    // A point between rows or past the last one hits none: the range stays open on that side.
    const int first = qMax(topLeft.row(), firstShown.isValid() ? firstShown.row() : 0);
    // Example: rows 10 to 500 change while 40 to 60 are shown, so 40 to 60 repaint. If rows 0 to 5
    // change, first is 40 and last is 5, and nothing repaints. A list shorter than the viewport
    // leaves lastShown invalid, so the model's last row bounds it.
    const int last = qMin(bottomRight.row(), lastShown.isValid() ? lastShown.row() : model()->rowCount(rootIndex()) - 1);
    if (first > last)
        return;
    // QAbstractItemView's version is called directly, passing over QListView's, so the relayout
    // the comment above describes never runs.
    QAbstractItemView::dataChanged(model()->index(first, 0, rootIndex()), model()->index(last, 0, rootIndex()),
                                   roles);
}

// The pointer is kept apart from the item delegate because partRect and partAt need
// FolderListDelegate's own methods. A delegate set only through setItemDelegate leaves it null,
// and every part lookup then finds none.
void FolderListView::setRowDelegate(FolderListDelegate *delegate)
{
    m_delegate = delegate;
    setItemDelegate(delegate);
}

// Builds the option the view paints with, given the row's present rectangle, so the delegate's
// hit-tests match what it painted.
QStyleOptionViewItem FolderListView::optionFor(const QModelIndex &index) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    return option;
}

QRect FolderListView::partRect(const QModelIndex &index, FolderListRowPart part) const
{
    if (!m_delegate || !index.isValid())
        return QRect();
    return m_delegate->partRect(optionFor(index), index, part);
}

FolderListRowPart FolderListView::partAt(const QPoint &viewportPoint) const
{
    const QModelIndex index = indexAt(viewportPoint);
    if (!m_delegate || !index.isValid())
        return FolderListRowPart::none;
    return m_delegate->partAt(optionFor(index), index, viewportPoint);
}

void FolderListView::cancelPendingClick()
{
    // An invalid pressed index never equals a valid one, so the coming release fails the
    // same-target test in mouseReleaseEvent.
    m_pressedIndex = QModelIndex();
    m_pressedPart = FolderListRowPart::none;
}

// Called on each move, and with (-1, -1) on leaving, which hits no row and clears the hover.
void FolderListView::updateHover(const QPoint &viewportPoint)
{
    const QModelIndex index = indexAt(viewportPoint);
    const FolderListRowPart part = partAt(viewportPoint);
    // Moving within one part of one row repaints nothing and emits nothing.
    if (index == m_hoverIndex && part == m_hoverPart)
        return;
    const QModelIndex before = m_hoverIndex;
    m_hoverIndex = index;
    m_hoverPart = part;
    if (m_delegate)
        m_delegate->setHovered(index, isButton(part) ? part : FolderListRowPart::none);
    viewport()->setCursor(isButton(part) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // The old row repaints too, so its hover mark goes away.
    if (before.isValid())
        viewport()->update(visualRect(before));
    if (index.isValid()) {
        viewport()->update(visualRect(index));
        // rowApproached fires only on reaching another row, not on moving between parts of the
        // same one.
        if (index != before)
            Q_EMIT rowApproached(index);
    }
}

void FolderListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // m_movingByKey is true only inside keyPressEvent. A key that moves the current row through
    // the base class reaches here with it set.
    QListView::currentChanged(current, previous);
    // Only a person's keys: the focus a window gives the list as it opens is no approach.
    if (current.isValid() && m_movingByKey)
        Q_EMIT rowApproached(current);
}

void FolderListView::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    // Only Tab, Backtab and a shortcut count as the keyboard. A click or a window taking the focus
    // does not.
    const bool byKey = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
                       event->reason() == Qt::ShortcutFocusReason;
    if (byKey && currentIndex().isValid())
        Q_EMIT rowApproached(currentIndex());
}

void FolderListView::mouseMoveEvent(QMouseEvent *event)
{
    updateHover(event->position().toPoint());
    QListView::mouseMoveEvent(event);
}

void FolderListView::leaveEvent(QEvent *event)
{
    updateHover(QPoint(-1, -1));
    QListView::leaveEvent(event);
}

void FolderListView::mousePressEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    m_pressedIndex = indexAt(point);
    // A press of another button stores part none, so only a left press can match a left release.
    m_pressedPart = event->button() == Qt::LeftButton ? partAt(point) : FolderListRowPart::none;
    QListView::mousePressEvent(event);
}

void FolderListView::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class handles selection first, so the row is current before any action goes out.
    QListView::mouseReleaseEvent(event);
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    const FolderListRowPart part = event->button() == Qt::LeftButton ? partAt(point) : FolderListRowPart::none;
    // Press and release must hit the same row and the same part. Pressing pause and releasing on
    // the title does nothing.
    const bool sameTarget = index.isValid() && index == m_pressedIndex && part == m_pressedPart;
    m_pressedIndex = QModelIndex();
    m_pressedPart = FolderListRowPart::none;
    // Qt delivers a double click as press, release, double-click, release. mouseDoubleClickEvent
    // sets the flag, so the second release is swallowed here.
    if (m_ignoreNextRelease) {
        // The second click of a double click: the first one already acted.
        m_ignoreNextRelease = false;
        return;
    }
    if (!sameTarget || event->button() != Qt::LeftButton)
        return;
    emitPart(index, part, event->globalPosition().toPoint());
}

void FolderListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_ignoreNextRelease = true;
    QListView::mouseDoubleClickEvent(event);
}

void FolderListView::emitPart(const QModelIndex &index, FolderListRowPart part, const QPoint &globalPosition)
{
    switch (part) {
    case FolderListRowPart::pause:
        Q_EMIT actionRequested(index, Action::pause, globalPosition);
        break;
    case FolderListRowPart::resume:
        Q_EMIT actionRequested(index, Action::resume, globalPosition);
        break;
    case FolderListRowPart::retry:
        Q_EMIT actionRequested(index, Action::retry, globalPosition);
        break;
    case FolderListRowPart::remove:
        Q_EMIT actionRequested(index, Action::remove, globalPosition);
        break;
    case FolderListRowPart::more: {
        // The menu opens beside the button: its top-left corner moved 100 to the right.
        const QRect button = partRect(index, FolderListRowPart::more);
        Q_EMIT actionRequested(index, Action::more, viewport()->mapToGlobal(button.topLeft() + QPoint(100, 0)));
        break;
    }
    case FolderListRowPart::failureAction:
        Q_EMIT actionRequested(index, Action::failureAction, globalPosition);
        break;
    case FolderListRowPart::details:
        Q_EMIT actionRequested(index, Action::details, globalPosition);
        break;
    case FolderListRowPart::row:
    case FolderListRowPart::title:
    case FolderListRowPart::info:
        Q_EMIT actionRequested(index, Action::open, globalPosition);
        break;
    case FolderListRowPart::none:
        break;
    }
}

void FolderListView::contextMenuEvent(QContextMenuEvent *event)
{
    QModelIndex index;
    // From the mouse, the menu belongs to the row under the pointer and opens at the pointer.
    QPoint position = event->globalPos();
    if (event->reason() == QContextMenuEvent::Mouse) {
        index = indexAt(event->pos());
    } else {
        // From the keyboard: the current row, at its top-left corner.
        index = currentIndex();
        // With no current row, visualRect is empty and the check below returns before anything is
        // emitted.
        position = viewport()->mapToGlobal(visualRect(index).topLeft() + QPoint(100, 0));
    }
    if (!index.isValid())
        return;
    Q_EMIT actionRequested(index, Action::contextMenu, position);
    event->accept();
}

void FolderListView::keyPressEvent(QKeyEvent *event)
{
    // The rollback sets m_movingByKey for this call only and restores it on every return path.
    const QScopedValueRollback movingByKey(m_movingByKey, true);
    const QModelIndex index = currentIndex();
    if (!index.isValid()) {
        QListView::keyPressEvent(event);
        return;
    }
    const bool file = index.data(FolderListRole::kind).toInt() == int(FolderListRowKind::file);
    const qint64 shown = index.data(FolderListRole::shownStatus).toLongLong();
    const bool elsewhere = index.data(FolderListRole::runningElsewhere).toBool();
    // Key actions anchor 100 pixels right of the row's top-left corner, the offset used for the
    // more button.
    const QPoint anchor = viewport()->mapToGlobal(visualRect(index).topLeft() + QPoint(100, 0));
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Q_EMIT actionRequested(index, Action::open, anchor);
        return;
    case Qt::Key_Space:
        if (file) {
            // Space does what the row's button shows now. When that is neither pause nor resume,
            // the key is still consumed on a file row. On a folder row it falls through to
            // QListView.
            const FolderListRowPart button = ProcessBarDownload::buttonPart(shown, elsewhere);
            if (button == FolderListRowPart::pause)
                Q_EMIT actionRequested(index, Action::pause, anchor);
            else if (button == FolderListRowPart::resume)
                Q_EMIT actionRequested(index, Action::resume, anchor);
            return;
        }
        break;
    case Qt::Key_R:
        // R works only with no modifiers, so Ctrl+R and the like reach the base class.
        if (file && event->modifiers() == Qt::NoModifier && DownloadStatusButton::offersRetry(shown) && !elsewhere) {
            Q_EMIT actionRequested(index, Action::retry, anchor);
            return;
        }
        break;
    case Qt::Key_A:
    case Qt::Key_D:
        // A and D work only when the delegate lays out that part now. An empty rectangle means the
        // row shows no such button, and the key falls through.
        if (file && event->modifiers() == Qt::NoModifier && shown == valueOf(DownloadStatus::failed) &&
            !partRect(index, event->key() == Qt::Key_A ? FolderListRowPart::failureAction : FolderListRowPart::details)
                 .isEmpty()) {
            Q_EMIT actionRequested(index, event->key() == Qt::Key_A ? Action::failureAction : Action::details, anchor);
            return;
        }
        break;
    case Qt::Key_Delete:
        // Rows another program runs cannot be deleted here, matching the runningElsewhere role.
        if (file && !elsewhere) {
            Q_EMIT actionRequested(index, Action::remove, anchor);
            return;
        }
        break;
    case Qt::Key_F10:
        // The menu key reaches contextMenuEvent by itself; Shift+F10 is its usual stand-in.
        if (event->modifiers() == Qt::ShiftModifier) {
            Q_EMIT actionRequested(index, Action::contextMenu, anchor);
            return;
        }
        break;
    default:
        break;
    }
    // Any key not consumed above reaches QListView, which moves the current row.
    QListView::keyPressEvent(event);
}
