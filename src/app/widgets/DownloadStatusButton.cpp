// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/DownloadStatusButton.h"

#include "base/Localization.h"
#include "model/DownloadStatus.h"
#include "model/OptionEnums.h"
#include "widgets/SvgIcon.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
// Lays out and paints the status end of a download row without any widget. layout carves the
// Layout rectangles from the right edge of the row's area towards the left, and paint draws into
// them. label, color and offersRetry map a status value to what the row shows. kStatuses lists the
// status values whose labels the chip slot must fit, so that areaWidth comes out the same for
// every row.
constexpr qint64 kStatuses[] = {0, 1, 2, 3, 4, 5};

// save and restore keep the caller's pen, brush and hints. The hover fill is solid, while the
// outline is the icon colour at alpha 140 of 255.
void paintIconButton(QPainter &painter, const QRect &box, const QString &asset, const QColor &color, bool outlined,
                     bool hovered, const FolderListStyle &style)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = style.px(6);
    if (hovered) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(style.control);
        painter.drawRoundedRect(QRectF(box), radius, radius);
    }
    if (outlined) {
        QColor outline = color;
        outline.setAlpha(140);
        painter.setPen(QPen(outline, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
    const int icon = style.px(16);
    // The +1 offsets QRect::center, which rounds down. For a box 30 wide at left L, the centre is
    // L+14, so the icon starts at L+7 and leaves 7 pixels on each side.
    painter.drawPixmap(QRect(box.center().x() - icon / 2 + 1, box.center().y() - icon / 2 + 1, icon, icon),
                       SvgIcon::cachedPixmap(asset, color, icon, painter.device()->devicePixelRatioF()));
    painter.restore();
}
} // namespace

QString DownloadStatusButton::label(qint64 shownStatus)
{
    switch (shownStatus) {
    case valueOf(DownloadStatus::fetching):
        return l10n().prepare();
    case valueOf(DownloadStatus::downloading):
        return l10n().downloadingStatus();
    case valueOf(DownloadStatus::paused):
        return l10n().paused();
    case valueOf(DownloadStatus::successful):
        return l10n().done();
    case valueOf(DownloadStatus::failed):
        return l10n().failed();
    case valueOf(DownloadStatus::processing):
        return l10n().processing();
    default:
        // Values outside the known statuses get no label, so their chip is only as wide as its
        // padding.
        return QString();
    }
}

QColor DownloadStatusButton::color(qint64 shownStatus)
{
    switch (shownStatus) {
    case valueOf(DownloadStatus::fetching):
    case valueOf(DownloadStatus::paused):
        return FolderListStyle::orange();
    case valueOf(DownloadStatus::downloading):
    case valueOf(DownloadStatus::processing):
        return FolderListStyle::blue();
    case valueOf(DownloadStatus::successful):
        return FolderListStyle::green();
    // Failed, and any status not listed here, shows as red.
    default:
        return FolderListStyle::red();
    }
}

bool DownloadStatusButton::isVideoFormat(const QString &format)
{
    // Any format not recognised as a VideoFormat, including an empty one, counts as audio for the
    // kind icon.
    return optionFromValue<VideoFormat>(format).has_value();
}

QString DownloadStatusButton::typeIcon(const QString &format)
{
    return isVideoFormat(format) ? QStringLiteral("assets/svg/ic_video.svg") : QStringLiteral("assets/svg/ic_audio.svg");
}

bool DownloadStatusButton::offersRetry(qint64 shownStatus)
{
    return shownStatus == valueOf(DownloadStatus::paused) || shownStatus == valueOf(DownloadStatus::failed);
}

namespace {
int chipWidth(const FolderListStyle &style)
{
    // As wide as the longest label of the language, so that every row lines up.
    const QFontMetrics metrics(style.chipFont);
    int widest = 0;
    for (qint64 status : kStatuses)
        widest = qMax(widest, metrics.horizontalAdvance(DownloadStatusButton::label(status)));
    // The widest label plus 20 scaled pixels of padding. Changing the language therefore changes
    // the slot width for every row at once.
    return widest + style.px(20);
}
} // namespace

int DownloadStatusButton::areaWidth(const FolderListStyle &style)
{
    const int button = style.px(30);
    const int gap = style.px(6);
    // The sum of every box and gap that layout carves, including retry and remove even when a row
    // has none. If px returns its argument unchanged, a 70-pixel chip gives 72 + 70 + 119 = 261.
    return 2 * (button + gap) + chipWidth(style) + gap + style.px(16) + gap + style.px(55) + gap + button;
}

DownloadStatusButton::Layout DownloadStatusButton::layout(const QRect &area, const FolderListStyle &style,
                                                          qint64 shownStatus)
{
    Layout layout;
    const int button = style.px(30);
    const int gap = style.px(6);
    const int chipHeight = style.px(26);
    const int middle = area.center().y();
    int right = area.right();
    // Takes a box of the given size whose right edge is `right`, centred vertically on the area,
    // then moves `right` past the box and the spacing. With right at 299 and a 30-wide button, the
    // box spans 270..299 and right becomes 263.
    const auto take = [&right, middle](int width, int height, int spacing) {
        const QRect box(right - width + 1, middle - height / 2, width, height);
        right = box.left() - spacing;
        return box;
    };
    layout.more = take(button, button, gap);
    layout.formatChip = take(style.px(55), chipHeight, gap);
    layout.typeIcon = take(style.px(16), style.px(16), gap);
    // The status chip sits at a fixed place; the buttons before it only for paused and failed.
    const QFontMetrics metrics(style.chipFont);
    const int labelWidth = metrics.horizontalAdvance(label(shownStatus)) + style.px(20);
    const int slot = chipWidth(style);
    const QRect chipSlot = take(slot, chipHeight, gap);
    // The chip is right-aligned in the fixed slot, so its right edge never moves and a shorter
    // label leaves empty space on its left.
    layout.chip = QRect(chipSlot.right() - labelWidth + 1, chipSlot.top(), labelWidth, chipHeight);
    // Resetting `right` to the visible chip's edge, not the slot's, places remove and retry right
    // next to the chip. Remove is taken first, so it sits to the right of retry.
    right = layout.chip.left() - gap;
    if (offersRetry(shownStatus)) {
        layout.remove = take(button, button, gap);
        layout.retry = take(button, button, gap);
    }
    return layout;
}

void DownloadStatusButton::paint(QPainter &painter, const Layout &layout, const FolderListStyle &style,
                                 qint64 shownStatus, const QString &format, FolderListRowPart hovered)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Retry and remove are drawn only when layout gave them a rectangle, which happens only when
    // offersRetry is true.
    if (!layout.retry.isEmpty())
        paintIconButton(painter, layout.retry, QStringLiteral("assets/svg/ic_retry.svg"), style.text, true,
                        hovered == FolderListRowPart::retry, style);
    if (!layout.remove.isEmpty())
        paintIconButton(painter, layout.remove, QStringLiteral("assets/svg/ic_delete.svg"), FolderListStyle::red(),
                        true, hovered == FolderListRowPart::remove, style);

    const qreal radius = style.px(6);
    const QColor statusColor = color(shownStatus);
    painter.setPen(QPen(statusColor, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(layout.chip).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.setFont(style.chipFont);
    // The pen is still the status colour from the outline, so the label matches the chip's border.
    painter.drawText(layout.chip, Qt::AlignCenter, label(shownStatus));

    const int icon = layout.typeIcon.width();
    painter.drawPixmap(layout.typeIcon, SvgIcon::cachedPixmap(typeIcon(format), style.secondaryText, icon,
                                                              painter.device()->devicePixelRatioF()));
    painter.setPen(Qt::NoPen);
    painter.setBrush(style.control);
    painter.drawRoundedRect(QRectF(layout.formatChip), radius, radius);
    painter.setPen(style.text);
    painter.setFont(style.smallFont);
    // Upper-cased and elided to 6 scaled pixels less than the chip, so a long format name never
    // touches the chip's edges.
    const QString formatText = QFontMetrics(style.smallFont)
                                   .elidedText(format.toUpper(), Qt::ElideRight, layout.formatChip.width() - style.px(6));
    painter.drawText(layout.formatChip, Qt::AlignCenter, formatText);

    // The more button has no outline; it only shows the hover fill.
    paintIconButton(painter, layout.more, QStringLiteral("assets/svg/ic_more.svg"), style.text, false,
                    hovered == FolderListRowPart::more, style);
    painter.restore();
}
