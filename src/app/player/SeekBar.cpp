// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/SeekBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

// The range is 0 to 10000, so a page step is 500 (5%) and a single step is 100 (1%).
SeekBar::SeekBar(const QString &accessibleName, QWidget *parent) : QSlider(Qt::Horizontal, parent)
{
    setRange(0, resolution);
    setPageStep(resolution / 20);
    setSingleStep(resolution / 100);
    setFocusPolicy(Qt::TabFocus);
    setFixedHeight(16);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(accessibleName);
    // setSliderPosition during a drag both emits sliderMoved and triggers SliderMove. Skipping
    // SliderMove while the slider is down keeps each drag move from being reported twice.
    connect(this, &QSlider::actionTriggered, this, [this](int action) {
        if (action == QAbstractSlider::SliderMove && isSliderDown())
            return; // valueChanged reports the drag
        // sliderPosition already holds the new place (keys, page steps).
        Q_EMIT fractionChosen(double(sliderPosition()) / resolution);
    });
    // This is the path for presses and drags. For example, position 2500 reports 0.25.
    connect(this, &QSlider::sliderMoved, this, [this](int position) { Q_EMIT fractionChosen(double(position) / resolution); });
}

// Player updates are ignored during a drag so they cannot pull the bar from under the pointer. The
// blocker keeps this programmatic move from emitting the slider's signals. Rounding to nearest:
// 0.12345 gives 1234.5 + 0.5, which is 1235.
void SeekBar::setFraction(double fraction)
{
    if (isSliderDown())
        return;
    const QSignalBlocker blocker(this);
    setValue(int(qBound(0.0, fraction, 1.0) * resolution + 0.5));
    update();
}

// The x coordinate maps linearly onto the range across the widget's width. The width is clamped to
// 1 so an unlaid widget has no zero span.
int SeekBar::valueAt(const QPointF &point) const
{
    return QStyle::sliderValueFromPosition(minimum(), maximum(), int(point.x()), std::max(1, width()));
}

void SeekBar::mousePressEvent(QMouseEvent *event)
{
    // A press jumps to where it lands and starts a drag from there.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The slider is marked down before the position is set, so the jump is emitted through
    // sliderMoved as the start of a drag.
    setSliderDown(true);
    setSliderPosition(valueAt(event->position()));
    event->accept();
}

void SeekBar::mouseMoveEvent(QMouseEvent *event)
{
    if (!isSliderDown()) {
        event->ignore();
        return;
    }
    setSliderPosition(valueAt(event->position()));
    event->accept();
}

void SeekBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (!isSliderDown() || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The final position is set while the slider is still down, so it is reported through
    // sliderMoved; only then is the drag ended.
    setSliderPosition(valueAt(event->position()));
    setSliderDown(false);
    event->accept();
}

void SeekBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, (height() - 4) / 2.0, width(), 4);
    QColor rest = palette().color(QPalette::PlaceholderText);
    rest.setAlpha(90);
    painter.setPen(Qt::NoPen);
    painter.setBrush(rest);
    painter.drawRoundedRect(track, 2, 2);
    // sliderPosition, not value, drives the fill, so a drag shows at once. For example, 2500 on a
    // bar 200 wide fills 50 pixels. The 4-high track on the 16-high bar sits at y = 6.
    const double fraction = double(sliderPosition() - minimum()) / std::max(1, maximum() - minimum());
    if (fraction > 0) {
        painter.setBrush(palette().color(QPalette::Highlight));
        painter.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * fraction, track.height()), 2, 2);
    }
    // There is no visible thumb, so keyboard focus is shown as a dotted frame around the whole
    // bar.
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}
