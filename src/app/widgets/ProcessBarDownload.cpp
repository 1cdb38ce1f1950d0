// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ProcessBarDownload.h"

#include "model/DownloadStatus.h"
#include "widgets/SvgIcon.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

// True for any value other than successful and failed, including values that are not listed.
bool ProcessBarDownload::isShown(qint64 shownStatus)
{
    return shownStatus != valueOf(DownloadStatus::successful) && shownStatus != valueOf(DownloadStatus::failed);
}

bool ProcessBarDownload::isIndeterminate(qint64 shownStatus)
{
    return shownStatus == valueOf(DownloadStatus::fetching) || shownStatus == valueOf(DownloadStatus::processing);
}

// Scaled through the style, like every other size here.
int ProcessBarDownload::height(const FolderListStyle &style)
{
    return style.px(24);
}

FolderListRowPart ProcessBarDownload::buttonPart(qint64 shownStatus, bool runningElsewhere)
{
    // A download run by another program gets no button, whatever its status.
    if (runningElsewhere)
        return FolderListRowPart::none;
    if (shownStatus == valueOf(DownloadStatus::fetching) || shownStatus == valueOf(DownloadStatus::downloading))
        return FolderListRowPart::pause;
    if (shownStatus == valueOf(DownloadStatus::paused))
        return FolderListRowPart::resume;
    return FolderListRowPart::none;
}

QString ProcessBarDownload::percentText(double percent)
{
    // Halves round up: 42.5 gives " 43%" and 42.49 gives " 42%".
    return QStringLiteral(" ") + QString::number(qint64(std::floor(percent + 0.5))) + QStringLiteral("%");
}

// Space is taken from the right edge: first the button, then the percentage box, and the bar gets
// what remains. The percentage box is sized for " 100%", so it does not change width as the number
// grows.
ProcessBarDownload::Layout ProcessBarDownload::layout(const QRect &area, const FolderListStyle &style,
                                                      qint64 shownStatus, bool runningElsewhere)
{
    Layout layout;
    int right = area.right();
    if (buttonPart(shownStatus, runningElsewhere) != FolderListRowPart::none) {
        const int side = style.px(24);
        // A square button of px(24), right-aligned and vertically centred, with a px(6) gap before
        // the next part.
        layout.button = QRect(right - side + 1, area.center().y() - side / 2, side, side);
        right = layout.button.left() - style.px(6);
    }
    if (!isIndeterminate(shownStatus)) {
        QFont font = style.smallFont;
        const int width = QFontMetrics(font).horizontalAdvance(percentText(100)) + style.px(4);
        layout.percent = QRect(right - width + 1, area.top(), width, area.height());
        right = layout.percent.left() - style.px(4);
    }
    const int barHeight = qMax(3, style.px(5));
    // The bar is at least 3 pixels high, and its width never goes below zero when the area is too
    // narrow.
    layout.bar = QRect(area.left(), area.center().y() - barHeight / 2, qMax(0, right - area.left() + 1), barHeight);
    return layout;
}

void ProcessBarDownload::paint(QPainter &painter, const Layout &layout, const FolderListStyle &style,
                               qint64 shownStatus, double percent, FolderListRowPart hovered, qint64 clockMs)
{
    // Save and restore leave the caller's painter state as it was.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bar = layout.bar;
    const qreal radius = bar.height() / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(style.control);
    painter.drawRoundedRect(bar, radius, radius);
    // A paused download fills in orange; every other status uses the accent colour.
    const QColor fill = shownStatus == valueOf(DownloadStatus::paused) ? FolderListStyle::orange() : style.accent;
    painter.setBrush(fill);
    if (isIndeterminate(shownStatus)) {
        // A third of the bar sweeping across it.
        const qreal span = bar.width() / 3.0;
        const qreal travel = bar.width() + span;
        // One sweep takes 1400 ms, and the offset runs from −span to the bar's width. For example,
        // with a 300-wide bar, span is 100 and travel is 400; at 700 ms this gives 200 − 100 =
        // 100. Intersecting with the bar clips the segment at both ends.
        const qreal offset = std::fmod(qreal(clockMs) / 1400.0 * travel, travel) - span;
        const QRectF segment = QRectF(bar.left() + offset, bar.top(), span, bar.height()).intersected(bar);
        if (!segment.isEmpty())
            painter.drawRoundedRect(segment, radius, radius);
    } else {
        // The percentage is clamped to 0–100 so the fill never leaves the bar.
        const qreal width = bar.width() * qBound(0.0, percent, 100.0) / 100.0;
        if (width > 0)
            painter.drawRoundedRect(QRectF(bar.left(), bar.top(), width, bar.height()), radius, radius);
    }
    if (!layout.percent.isEmpty()) {
        painter.setFont(style.smallFont);
        painter.setPen(style.secondaryText);
        painter.drawText(layout.percent, Qt::AlignVCenter | Qt::AlignLeft | Qt::AlignAbsolute, percentText(percent));
    }
    if (!layout.button.isEmpty()) {
        // The pause icon is shown unless the download is paused. The hover circle is drawn only
        // when the hovered part matches that icon.
        const bool pause = shownStatus != valueOf(DownloadStatus::paused);
        const FolderListRowPart part = pause ? FolderListRowPart::pause : FolderListRowPart::resume;
        if (hovered == part) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(style.control);
            painter.drawEllipse(layout.button);
        }
        const int icon = style.px(16);
        const QPixmap pixmap = SvgIcon::cachedPixmap(pause ? QStringLiteral("assets/svg/ic_pause.svg")
                                                           : QStringLiteral("assets/svg/ic_resume.svg"),
                                                     style.text, icon, painter.device()->devicePixelRatioF());
        // The icon is centred on the button, shifted by one pixel.
        painter.drawPixmap(QRect(layout.button.center().x() - icon / 2 + 1, layout.button.center().y() - icon / 2 + 1,
                                 icon, icon),
                           pixmap);
    }
    painter.restore();
}
