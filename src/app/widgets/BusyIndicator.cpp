// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/BusyIndicator.h"

#include <QPainter>
#include <QPen>

BusyIndicator::BusyIndicator(QColor color, QWidget *parent) : QWidget(parent), m_color(std::move(color))
{
    // A 16 ms tick stepping 6 degrees makes one turn take 60 ticks, about 0.96 s.
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 6) % 360;
        update();
    });
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The arc fits the largest centred square, 4 px inside each edge so the 4 px pen isn't
    // clipped. At the 48×48 hint, that is a 40 px square.
    const int side = qMin(width(), height()) - 8;
    const QRectF box((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    QPen pen(m_color, 4, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    // Qt measures arcs in sixteenths of a degree, counter-clockwise. The negated start angle makes
    // the 270° arc turn clockwise.
    painter.drawArc(box, -m_angle * 16, 270 * 16);
}

void BusyIndicator::showEvent(QShowEvent *event)
{
    // The timer runs only while the widget is shown, so a hidden indicator schedules no repaints.
    m_timer.start();
    QWidget::showEvent(event);
}

void BusyIndicator::hideEvent(QHideEvent *event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}
