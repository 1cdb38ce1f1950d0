// SPDX-License-Identifier: GPL-3.0-or-later
#include "explorer/ButtonFormatDownload.h"

#include "base/Localization.h"
#include "widgets/SvgIcon.h"

#include <QPainter>

namespace {
constexpr int arrowSize = 12;
}

ButtonFormatDownload::ButtonFormatDownload(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("ButtonFormatDownload"));
    // The width stays at 100 px; the label reads FORMAT until setConfig names a choice.
    setFixedWidth(fixedWidth);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setToolTip(l10n().format());
    setText(l10n().format().toUpper());
}

// Renames the tooltip and relabels through setConfig, which also renews the accessible name in the
// new language.
void ButtonFormatDownload::retranslate(const SettingDownloadMapper &config)
{
    setToolTip(l10n().format());
    setConfig(config);
}

QString ButtonFormatDownload::labelFor(const SettingDownloadMapper &config)
{
    // The video format wins when both are set; for example, a video option with value mp4 shows
    // "MP4".
    if (config.vFormat)
        return optionValue(*config.vFormat).toUpper();
    if (config.aFormat)
        return optionValue(*config.aFormat).toUpper();
    return l10n().format().toUpper();
}

void ButtonFormatDownload::setConfig(const SettingDownloadMapper &config)
{
    setText(labelFor(config));
    // A screen reader hears the choice and what it is about.
    setAccessibleName(l10n().format() + QStringLiteral(": ") + text());
    update();
}

void ButtonFormatDownload::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = palette().color(QPalette::Text);
    // Focus tints with the highlight at 18 % alpha, while hover or press uses the text colour at 6
    // %. The left 2 px are left out so the divider stays visible.
    if (underMouse() || isDown() || hasFocus()) {
        QColor hover = hasFocus() ? palette().color(QPalette::Highlight) : ink;
        hover.setAlphaF(hasFocus() ? 0.18 : 0.06);
        painter.setPen(Qt::NoPen);
        painter.setBrush(hover);
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 0, 0, 0), 5, 5);
    }
    QColor divider = ink;
    divider.setAlphaF(0.25);
    painter.setPen(QPen(divider, 1));
    // A 1 px divider on the left edge, from 20 % to 80 % of the height.
    painter.drawLine(QPointF(0.5, height() * 0.2), QPointF(0.5, height() * 0.8));
    // The label keeps 8 px on the left and leaves room for the arrow plus 10 px on the right. The
    // arrow sits 8 px from the right edge.
    const QRect labelRect = rect().adjusted(8, 0, -(arrowSize + 10), 0);
    QFont bold = font();
    bold.setWeight(QFont::DemiBold);
    painter.setFont(bold);
    painter.setPen(ink);
    painter.drawText(labelRect, Qt::AlignCenter,
                     QFontMetrics(bold, this).elidedText(text(), Qt::ElideRight, labelRect.width()));
    painter.drawPixmap(width() - arrowSize - 8, (height() - arrowSize) / 2,
                       SvgIcon::pixmap(QStringLiteral("assets/svg/ic_chevron_down.svg"), ink, arrowSize,
                                       devicePixelRatioF()));
}
