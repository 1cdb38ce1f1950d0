// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

class QAbstractScrollArea;
class QLabel;

// Pull to refresh around a scrolling list: dragging the list down past its top with the
// mouse shows a header that follows the drag; released far enough, it says it refreshes and
// calls onRefresh, which answers with refreshCompleted(); a check mark shows for a moment and
// the header folds away. The list gets every event as before: clicks, selection and the
// scroll wheel work as without it; a pull only cancels the click it started.
class BaseSmartRefresher final : public QWidget
{
    Q_OBJECT
public:
    enum class Status { idle, pulling, armed, refreshing, completed };
    Q_ENUM(Status)

    static constexpr int headerHeight = 60;
    static constexpr int completedShownMs = 600;
    // How far the pointer must move before a press becomes a pull.
    static constexpr int dragThreshold = 8;

    // Takes `list` as its child.
    explicit BaseSmartRefresher(QAbstractScrollArea *list, QWidget *parent = nullptr);

    QAbstractScrollArea *list() const { return m_list; }
    QWidget *header() const { return m_header; }
    Status status() const { return m_status; }
    void refreshCompleted();

Q_SIGNALS:
    void onRefresh();
    // The press that began this pull is no click.
    void pullStarted();
    void statusChanged(BaseSmartRefresher::Status status);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setStatus(Status status);
    void setHeaderHeight(int height);
    void collapse();

    QAbstractScrollArea *m_list;
    QWidget *m_header;
    QLabel *m_icon;
    QLabel *m_text;
    Status m_status = Status::idle;
    bool m_pressedAtTop = false;
    bool m_pulling = false;
    int m_pressY = 0;
    QTimer m_completedTimer;
};
