// SPDX-License-Identifier: GPL-3.0-or-later
#include "explorer/ButtonConvertVideo.h"

#include "base/AppTheme.h"
#include "base/Localization.h"
#include "util/TextUtils.h"
#include "widgets/SvgIcon.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int glyphSize = 18;
constexpr int padding = 16;
constexpr qreal radius = 8;
} // namespace

// The text is set before any size hint is asked for. The single-shot timer clears m_busy busyMs
// after an accepted press.
ButtonConvertVideo::ButtonConvertVideo(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("ButtonConvertVideo"));
    retranslate();
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    m_busyTimer.setSingleShot(true);
    m_busyTimer.setInterval(busyMs);
    connect(&m_busyTimer, &QTimer::timeout, this, [this] { m_busy = false; });
    connect(this, &QAbstractButton::clicked, this, &ButtonConvertVideo::onPressed);
}

void ButtonConvertVideo::retranslate()
{
    setText(uppercaseFirst(l10n().downloadAction()));
    updateGeometry();
}

// Presses inside the busy window are dropped and do not restart the timer. So the second of two
// presses 300 ms apart is ignored, and the next press counts only 1000 ms after the first.
void ButtonConvertVideo::onPressed()
{
    if (m_busy)
        return;
    m_busy = true;
    m_busyTimer.start();
    Q_EMIT convertPressed();
}

// The width adds the DemiBold text, the 18 px icon, an 8 px gap and 16 px padding on each side. A
// text 80 px wide gives 80 + 18 + 8 + 32 = 138; the height is always 44.
QSize ButtonConvertVideo::sizeHint() const
{
    QFont bold = font();
    bold.setWeight(QFont::DemiBold);
    return {QFontMetrics(bold, this).horizontalAdvance(text()) + glyphSize + 8 + 2 * padding, 44};
}

void ButtonConvertVideo::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The accent is darkened while pressed and lightened under the mouse. The focus ring is white
    // and inset by 3 px.
    QColor fill = AppTheme::accentColor();
    if (isDown())
        fill = fill.darker(120);
    else if (underMouse())
        fill = fill.lighter(112);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.fillPath(shape, fill);
    if (hasFocus()) {
        painter.setPen(QPen(Qt::white, 2));
        painter.drawRoundedRect(QRectF(rect()).adjusted(3, 3, -3, -3), radius - 2, radius - 2);
    }
    QFont bold = font();
    bold.setWeight(QFont::DemiBold);
    const QFontMetrics metrics(bold, this);
    // The room left for the text once padding, icon and gap are taken away. The icon and text are
    // centred as one group: at width 138 with an 80 px text, available is 80 and left = (138 -
    // 106) / 2 = 16.
    const int available = width() - 2 * padding - glyphSize - 8;
    const int advance = metrics.horizontalAdvance(text());
    // Eliding measures a little wider than the advance: only a text that does not fit is cut.
    const QString label = advance <= available ? text() : metrics.elidedText(text(), Qt::ElideRight, available);
    const int textWidth = std::min(advance, available);
    const int left = (width() - (glyphSize + 8 + textWidth)) / 2;
    painter.drawPixmap(left, (height() - glyphSize) / 2,
                       SvgIcon::pixmap(QStringLiteral("assets/svg/ic_convert.svg"), Qt::white, glyphSize,
                                       devicePixelRatioF()));
    painter.setFont(bold);
    painter.setPen(Qt::white);
    painter.drawText(QRect(left + glyphSize + 8, 0, textWidth + 4, height()),
                     Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, label);
}

void ButtonConvertVideo::keyPressEvent(QKeyEvent *event)
{
    // Return and Enter go through click(), so the busy rule applies to them too. Other keys keep
    // the default handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}
