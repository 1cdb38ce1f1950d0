// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/Flyout.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVBoxLayout>

// Shows content in a frameless popup next to an anchor widget. The constructor wraps the content
// in a 12-pixel margin. open sizes the popup, places it with placeFor, fades the content in and
// moves focus inside. WA_DeleteOnClose deletes the popup once it closes, and hideEvent emits
// closed only the first time the popup is hidden.
Flyout::Flyout(QWidget *content, QWidget *anchor, Placement placement)
    : QFrame(anchor, Qt::Popup | Qt::FramelessWindowHint), m_content(content), m_anchor(anchor),
      m_placement(placement)
{
    setObjectName(QStringLiteral("Flyout"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->addWidget(content);
}

QPoint Flyout::placeFor(const QSize &size) const
{
    // Both the anchor and the window are compared in global coordinates, because a popup is a
    // top-level window.
    const QRect target(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size());
    QPoint position;
    switch (m_placement) {
    case Placement::bottomCenter:
        // For an anchor at (100, 200) sized 80×30, target.bottom() is 229, so the top edge goes to
        // 229 + 1 + 6 = 236, and x is 139 minus half the width.
        position = {target.center().x() - size.width() / 2, target.bottom() + 1 + gap};
        break;
    case Placement::bottomLeft:
        position = {target.left(), target.bottom() + 1 + gap};
        break;
    case Placement::topCenter:
        position = {target.center().x() - size.width() / 2, target.top() - gap - size.height()};
        break;
    }
    // Inside the window as far as it fits.
    const QWidget *window = m_anchor->window();
    const QRect bounds(window->mapToGlobal(QPoint(0, 0)), window->size());
    // Clamps into the window. A 300-wide popup at x 600 in a window spanning 0..799 moves to 500.
    // If the popup is wider than the window, max is applied last, so the popup aligns with the
    // window's left edge.
    position.setX(std::max(bounds.left(), std::min(position.x(), bounds.right() + 1 - size.width())));
    position.setY(std::max(bounds.top(), std::min(position.y(), bounds.bottom() + 1 - size.height())));
    return position;
}

void Flyout::open()
{
    // Polishing before adjustSize makes style-sheet margins and fonts count towards the size.
    ensurePolished();
    adjustSize();
    move(placeFor(size()));
    // The content fades in (window opacity needs a compositor, which not every desktop has).
    auto *effect = new QGraphicsOpacityEffect(m_content);
    // The opacity starts at zero before show, so the content never flashes at full opacity.
    effect->setOpacity(0.0);
    m_content->setGraphicsEffect(effect);
    show();
    auto *fade = new QPropertyAnimation(effect, "opacity", this);
    fade->setDuration(transitionMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    // Removing the effect when the fade ends also deletes it, so the content goes back to painting
    // without an offscreen pass.
    connect(fade, &QPropertyAnimation::finished, m_content, [content = m_content] { content->setGraphicsEffect(nullptr); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    // Keyboard users start inside the flyout.
    if (!focusWidget() || focusWidget() == this)
        focusNextChild();
}

void Flyout::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    // m_closedSent keeps closed to a single emission even if the popup is hidden more than once.
    if (!m_closedSent) {
        m_closedSent = true;
        Q_EMIT closed();
    }
}

void Flyout::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    QColor outline = palette().color(QPalette::Text);
    // The outline is the text colour at 20 % opacity, drawn half a pixel in so the 1-pixel line
    // stays sharp and inside the frame.
    outline.setAlphaF(0.2);
    painter.setPen(outline);
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}
