// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFrame>
#include <QPointer>

// A panel anchored to a control: it opens next to it with a short fade, stays inside the
// window, and closes on a click outside or on Escape. It deletes itself when closed.
class Flyout final : public QFrame
{
    Q_OBJECT
public:
    enum class Placement {
        bottomCenter, // below the anchor, centred on it
        bottomLeft,   // below the anchor, starting at its left edge
        topCenter,    // above the anchor, centred on it
    };
    static constexpr int transitionMs = 200;
    static constexpr int gap = 6;

    // Takes `content` over; the flyout is a child of the anchor and goes with it.
    Flyout(QWidget *content, QWidget *anchor, Placement placement);

    QWidget *content() const { return m_content; }
    QWidget *anchor() const { return m_anchor; }
    void open();
    // Where the flyout goes for its size, kept inside the anchor's window.
    QPoint placeFor(const QSize &size) const;

Q_SIGNALS:
    void closed();

protected:
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_content;
    QPointer<QWidget> m_anchor;
    Placement m_placement;
    bool m_closedSent = false;
};
