// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// Our monochrome SVG icons, painted in one colour ("assets/svg/ic_all.svg" or ":/assets/...").
namespace SvgIcon {
QPixmap pixmap(const QString &asset, const QColor &color, int size, qreal devicePixelRatio = 1.0);
// The same, kept in the application's pixmap cache: for painting the same icon over and over.
QPixmap cachedPixmap(const QString &asset, const QColor &color, int size, qreal devicePixelRatio = 1.0);
QIcon icon(const QString &asset, const QColor &color, int size = 24);
// The image as drawn (logo, banner), scaled to the height.
QPixmap image(const QString &asset, int height, qreal devicePixelRatio = 1.0);
} // namespace SvgIcon
