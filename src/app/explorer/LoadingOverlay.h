// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QWidget>

class BusyIndicator;

// Dims the whole window with a turning ring while a playlist is fetched, and takes every
// click, key and shortcut until it goes: nothing can be used meanwhile, the navigation pane
// and the players included, so the page that waits for the playlist stays.
class LoadingOverlay final : public QWidget
{
    Q_OBJECT
public:
    // Covers the window of `page` while active and follows its size; goes with `page`.
    explicit LoadingOverlay(QWidget *page);

    void setActive(bool active);
    bool isActive() const { return isVisible(); }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QPointer<QWidget> m_page;
    BusyIndicator *m_ring;
    QPointer<QWidget> m_focusBefore;
};
