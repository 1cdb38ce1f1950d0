// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/CustomTextButton.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

// Paints a text button as a rounded rectangle and sizes it to its label plus padding. Each setter
// stores its value and repaints; the two that change the label's font or the padding also call
// updateGeometry, so that layouts ask for sizeHint again. paintEvent takes the stored fill, or the
// theme's button colour, and shifts it for pressed, hovered and disabled states. It then draws a
// focus ring and centres the label inside the padding. Return and Enter click the button through
// animateClick, so the press shows briefly just as it does for Space.
CustomTextButton::CustomTextButton(const QString &text, QWidget *parent) : QAbstractButton(parent)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

void CustomTextButton::setTextStyle(const QFont &font, std::optional<QColor> color)
{
    setFont(font);
    m_textColor = color;
    updateGeometry();
    update();
}

void CustomTextButton::setBackgroundColor(std::optional<QColor> color)
{
    m_backgroundColor = color;
    update();
}

void CustomTextButton::setPadding(const QMargins &padding)
{
    m_padding = padding;
    updateGeometry();
    update();
}

void CustomTextButton::setBorderRadius(std::optional<qreal> radius)
{
    m_borderRadius = radius;
    update();
}

QSize CustomTextButton::sizeHint() const
{
    // Measured with TextShowMnemonic so an ampersand that marks a shortcut takes no width, the
    // same way paintEvent draws it.
    const QSize text = fontMetrics().size(Qt::TextShowMnemonic, this->text());
    return {text.width() + m_padding.left() + m_padding.right(),
            text.height() + m_padding.top() + m_padding.bottom()};
}

void CustomTextButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_backgroundColor.value_or(palette().color(QPalette::Button));
    // Pressed darkens the fill by 15 %. Hover lightens dark fills (lightness under 60 of 255) and
    // darkens light ones slightly, so the change is visible on either theme.
    if (isDown())
        fill = fill.darker(115);
    else if (underMouse())
        fill = fill.lightness() < 60 ? fill.lighter(130) : fill.darker(106);
    if (!isEnabled())
        fill.setAlphaF(fill.alphaF() * 0.5);
    QPainterPath shape;
    // The half-pixel inset keeps the antialiased edge inside the widget's rectangle.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), borderRadius(), borderRadius());
    painter.fillPath(shape, fill);
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        // Inset by 1 so that the 2-pixel pen stays fully inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), borderRadius(), borderRadius());
    }
    QColor color = m_textColor.value_or(palette().color(QPalette::ButtonText));
    if (!isEnabled())
        color.setAlphaF(0.5);
    painter.setPen(color);
    painter.drawText(rect().marginsRemoved(m_padding), Qt::AlignCenter | Qt::TextShowMnemonic, text());
}

void CustomTextButton::keyPressEvent(QKeyEvent *event)
{
    // Enter presses a focused button as Space does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}
