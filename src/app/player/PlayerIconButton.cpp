// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/PlayerIconButton.h"

#include "widgets/SvgIcon.h"

#include <QEvent>

// render runs at once so the button has an icon before any colour is set. m_color starts invalid,
// which means the palette's text colour.
PlayerIconButton::PlayerIconButton(const QString &asset, int iconSize, const QString &accessibleName, QWidget *parent)
    : QToolButton(parent), m_asset(asset), m_iconSize(iconSize)
{
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setIconSize(QSize(iconSize, iconSize));
    setName(accessibleName);
    render();
}

void PlayerIconButton::setName(const QString &name)
{
    setAccessibleName(name);
    setToolTip(name);
}

// An unchanged asset skips the SVG render.
void PlayerIconButton::setAsset(const QString &asset)
{
    if (asset == m_asset)
        return;
    m_asset = asset;
    render();
}

// Passing an invalid colour goes back to following the palette.
void PlayerIconButton::setIconColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    render();
}

QColor PlayerIconButton::iconColor() const
{
    return m_color.isValid() ? m_color : palette().color(QPalette::Text);
}

// The icon is rebuilt on every palette change so the default colour follows light and dark
// switches. A colour set on the button stays as it was.
void PlayerIconButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        render();
    QToolButton::changeEvent(event);
}

void PlayerIconButton::render()
{
    setIcon(SvgIcon::icon(m_asset, iconColor(), m_iconSize));
}
