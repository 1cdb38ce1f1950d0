// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "widgets/FolderListRowPart.h"

#include <QListView>
#include <QPersistentModelIndex>

class FolderListDelegate;

// The list of a folder's rows, painted by FolderListDelegate. Acts on the buttons the
// delegate paints (pressed and released on the same button), opens a row on a click
// elsewhere in it, and offers the same from the keyboard: Enter opens, Space pauses or
// resumes, R retries, Delete deletes, the menu key or Shift+F10 opens the menu; on a failed
// download A runs the action its row offers and D shows the details.
class FolderListView final : public QListView
{
    Q_OBJECT
public:
    enum class Action { open, pause, resume, retry, remove, more, contextMenu, failureAction, details };
    Q_ENUM(Action)

    explicit FolderListView(QWidget *parent = nullptr);

    // Also installs it as the item delegate.
    void setRowDelegate(FolderListDelegate *delegate);
    FolderListDelegate *rowDelegate() const { return m_delegate; }

    // Where a part of a row is on the viewport (empty when the row has no such part now).
    QRect partRect(const QModelIndex &index, FolderListRowPart part) const;
    FolderListRowPart partAt(const QPoint &viewportPoint) const;
    // The press under way is no click (it became a pull or a drag): its release does nothing.
    void cancelPendingClick();

Q_SIGNALS:
    // `globalPosition`: where a menu opens (the pointer, or beside the more button).
    void actionRequested(const QModelIndex &index, FolderListView::Action action, const QPoint &globalPosition);
    // The pointer came onto a row, or the keyboard focus reached one: it may be opened soon.
    void rowApproached(const QModelIndex &index);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    QStyleOptionViewItem optionFor(const QModelIndex &index) const;
    void updateHover(const QPoint &viewportPoint);
    void emitPart(const QModelIndex &index, FolderListRowPart part, const QPoint &globalPosition);

    FolderListDelegate *m_delegate = nullptr;
    QPersistentModelIndex m_pressedIndex;
    FolderListRowPart m_pressedPart = FolderListRowPart::none;
    QPersistentModelIndex m_hoverIndex;
    FolderListRowPart m_hoverPart = FolderListRowPart::none;
    bool m_ignoreNextRelease = false;
    bool m_movingByKey = false; // within a key press
};
