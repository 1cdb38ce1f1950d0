// SPDX-License-Identifier: GPL-3.0-or-later
#include "explorer/MoreSettingButton.h"

#include "base/Localization.h"
#include "widgets/SvgIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// Side of the chevron in pixels; sizeHint and paintEvent also keep this width, plus an 8 px gap,
// free at the right of the text.
constexpr int arrowSize = 12;
constexpr int padding = 14;
} // namespace

MoreSettingButton::MoreSettingButton(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("MoreSettingButton"));
    retranslate();
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

void MoreSettingButton::retranslate()
{
    setText(l10n().moreSetting());
    updateGeometry();
}

QSize MoreSettingButton::sizeHint() const
{
    // Width is the text's advance, the arrow, the 8 px gap, the padding on both sides and 6 px to
    // spare; the height is fixed. A 100 px text gives 100 + 12 + 8 + 28 + 6 = 154 by 44.
    return {fontMetrics().horizontalAdvance(text()) + arrowSize + 8 + 2 * padding + 6, 44};
}

void MoreSettingButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    // The same purple grows more opaque as the button is used: alpha 100 at rest, 125 under the
    // mouse, 150 while pressed.
    painter.fillPath(shape, QColor(20, 0, 50, isDown() ? 150 : underMouse() ? 125 : 100));
    if (hasFocus()) {
        painter.setPen(QPen(Qt::white, 2));
        painter.drawPath(shape);
    }
    painter.setPen(Qt::white);
    // The text stops before the right padding, the 8 px gap and the arrow, and is elided to that
    // width, so a long translation ends in "…" instead of running under the arrow.
    const QRect textRect = rect().adjusted(padding, 0, -(padding + arrowSize + 8), 0);
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
    // The arrow sits `padding` from the right edge and is centred in height: with a height of 44
    // its top is at (44 − 12) / 2 = 16.
    painter.drawPixmap(width() - padding - arrowSize, (height() - arrowSize) / 2,
                       SvgIcon::pixmap(QStringLiteral("assets/svg/ic_chevron_down.svg"), Qt::white, arrowSize,
                                       devicePixelRatioF()));
}
