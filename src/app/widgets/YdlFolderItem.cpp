// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/YdlFolderItem.h"

#include "base/Localization.h"
#include "data/YdlFolder.h"
#include "widgets/SvgIcon.h"

#include <QFontMetrics>
#include <QPainter>

// The count fills the single placeholder of the localized pattern; no singular form is picked
// here, so one file uses the same pattern as many.
QString YdlFolderItem::countText(qint64 fileCount)
{
    return l10n().fileCount().arg(fileCount);
}

// Every rectangle is worked out again from the row and the style's scale alone, so paint, partAt
// and partRect agree on positions without shared state. Example, assuming px(n) gives n and row
// (0,0,800,64): number x 12 to 56; icon 42 wide at x 57, top 31-21+1 = 11; more button at x 758,
// top 17; name from x 112 to 746, 635 wide.
YdlFolderItem::Layout YdlFolderItem::layout(const QRect &row, const FolderListStyle &style)
{
    Layout layout;
    const int side = style.px(12);
    // Margins are taken from the sides only; the number column still spans the row's full height.
    const QRect inner = row.adjusted(side, 0, -side, 0);
    layout.number = QRect(inner.left(), row.top(), style.px(45), row.height());
    const int icon = style.px(42);
    // The +1 offsets QRect::center rounding up, since bottom() is top()+height()-1; for height 64
    // the centre is 31, not 31.5.
    layout.icon = QRect(layout.number.right() + 1, row.center().y() - icon / 2 + 1, icon, icon);
    int right = inner.right();
    // In the compact form no more button is laid out: `more` stays a null rectangle, which paint
    // and partAt treat as absent, and the name reaches the inner right edge.
    if (!style.compact()) {
        const int button = style.px(30);
        layout.more = QRect(right - button + 1, row.center().y() - button / 2 + 1, button, button);
        right = layout.more.left() - style.px(12);
    }
    const int left = layout.icon.right() + style.px(14);
    const int nameHeight = QFontMetrics(style.titleFont).height();
    const int countHeight = QFontMetrics(style.smallFont).height();
    // Name, a px(2) gap and count are centred together as one block on the row's middle.
    const int top = row.center().y() - (nameHeight + style.px(2) + countHeight) / 2 + 1;
    // qMax keeps the name at least one pixel wide when a narrow row leaves no room, so the eliding
    // in paint gets a positive width.
    layout.name = QRect(left, top, qMax(1, right - left + 1), nameHeight);
    layout.count = QRect(left, layout.name.bottom() + 1 + style.px(2), layout.name.width(), countHeight);
    return layout;
}

// save and restore keep font, pen, brush, clip and render hint from leaking into the other rows
// the delegate paints with the same painter.
void YdlFolderItem::paint(QPainter &painter, const QRect &row, const FolderListStyle &style, int number,
                          const QString &name, const QString &iconAsset, qint64 fileCount, FolderListRowPart hovered)
{
    const Layout rowLayout = layout(row, style);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The clip stops the icon, text or button background from reaching neighbouring rows.
    painter.setClipRect(row);
    painter.setFont(style.smallFont);
    painter.setPen(style.secondaryText);
    // AlignAbsolute keeps the number on the left whatever the layout direction.
    painter.drawText(rowLayout.number, Qt::AlignVCenter | Qt::AlignLeft | Qt::AlignAbsolute,
                     QString::number(number) + QStringLiteral(". "));
    // The device pixel ratio goes to the icon cache so icons are rendered at device pixels and
    // stay sharp on high-density screens.
    const qreal dpr = painter.device()->devicePixelRatioF();
    // A folder without its own icon falls back to the default asset; both are tinted with the
    // accent colour.
    const QString asset = iconAsset.isEmpty() ? QString::fromLatin1(YdlFolder::defaultIcon) : iconAsset;
    painter.drawPixmap(rowLayout.icon, SvgIcon::cachedPixmap(asset, style.accent, rowLayout.icon.width(), dpr));

    // Newlines become spaces so a multi-line name still fits the single elided line.
    QString oneLine = name;
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    painter.setFont(style.titleFont);
    painter.setPen(style.text);
    painter.drawText(rowLayout.name, Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetrics(style.titleFont).elidedText(oneLine, Qt::ElideRight, rowLayout.name.width()));
    painter.setFont(style.smallFont);
    painter.setPen(style.secondaryText);
    painter.drawText(rowLayout.count, Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter, countText(fileCount));

    // The button's rounded background is drawn only while the pointer is over it; the icon is
    // always drawn.
    if (!rowLayout.more.isEmpty()) {
        if (hovered == FolderListRowPart::more) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(style.control);
            painter.drawRoundedRect(QRectF(rowLayout.more), style.px(6), style.px(6));
        }
        const int icon = style.px(16);
        painter.drawPixmap(QRect(rowLayout.more.center().x() - icon / 2 + 1, rowLayout.more.center().y() - icon / 2 + 1,
                                 icon, icon),
                           SvgIcon::cachedPixmap(QStringLiteral("assets/svg/ic_more.svg"), style.text, icon, dpr));
    }
    painter.restore();
}

// A point outside the row is none; inside, the icon, number and count fall under the whole row.
FolderListRowPart YdlFolderItem::partAt(const QRect &row, const FolderListStyle &style, const QPoint &point)
{
    if (!row.contains(point))
        return FolderListRowPart::none;
    const Layout rowLayout = layout(row, style);
    if (rowLayout.more.contains(point))
        return FolderListRowPart::more;
    if (rowLayout.name.contains(point))
        return FolderListRowPart::title;
    return FolderListRowPart::row;
}

// Parts a folder row lacks give an empty rectangle; in the compact form `more` is empty as well.
QRect YdlFolderItem::partRect(const QRect &row, const FolderListStyle &style, FolderListRowPart part)
{
    const Layout rowLayout = layout(row, style);
    switch (part) {
    case FolderListRowPart::row:
        return row;
    case FolderListRowPart::title:
        return rowLayout.name;
    case FolderListRowPart::more:
        return rowLayout.more;
    default:
        return QRect();
    }
}
