// SPDX-License-Identifier: GPL-3.0-or-later
#include "explorer/PasteButton.h"

#include "base/Localization.h"
#include "widgets/SvgIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int glyphSize = 16;
constexpr int padding = 8;
} // namespace

PasteButton::PasteButton(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("PasteButton"));
    retranslate();
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

void PasteButton::retranslate()
{
    setText(l10n().paste());
    updateGeometry();
}

QSize PasteButton::sizeHint() const
{
    // The three paddings are the left edge, the gap before the icon and the right edge: a 40 px
    // text gives 40 + 16 + 24 = 80 by 30.
    return {fontMetrics().horizontalAdvance(text()) + glyphSize + 3 * padding, 30};
}

void PasteButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The palette's button colour is darkened by 6 % under the mouse and by 15 % while pressed.
    QColor fill = palette().color(QPalette::Button);
    if (isDown())
        fill = fill.darker(115);
    else if (underMouse())
        fill = fill.darker(106);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    painter.fillPath(box, fill);
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawPath(box);
    }
    const QColor ink = palette().color(QPalette::ButtonText);
    painter.setPen(ink);
    // The text leaves the right padding, the icon and the gap before it free.
    const QRect textRect = rect().adjusted(padding, 0, -(2 * padding + glyphSize), 0);
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text());
    // The icon is tinted with the text's colour, so it follows the palette the same way the text
    // does.
    painter.drawPixmap(width() - padding - glyphSize, (height() - glyphSize) / 2,
                       SvgIcon::pixmap(QStringLiteral("assets/svg/ic_paste.svg"), ink, glyphSize, devicePixelRatioF()));
}
