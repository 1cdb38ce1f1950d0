// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/CloseButton.h"

#include "base/Localization.h"
#include "widgets/SvgIcon.h"

// `iconSize` sets both the drawn cross and the icon box. The cross takes the palette's text colour
// at construction, and the tooltip and name use the language in force then.
CloseButton::CloseButton(int iconSize, QWidget *parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setIcon(SvgIcon::icon(QStringLiteral("assets/svg/ic_close.svg"), palette().color(QPalette::Text), iconSize));
    setIconSize({iconSize, iconSize});
    setToolTip(l10n().close());
    setAccessibleName(l10n().close());
    setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 4px; border-radius: 4px; }"));
}
