// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/SvgIcon.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

namespace {
QString resourcePath(const QString &asset)
{
    // Names that already start with ':' are used as they are; others get the ":/" resource prefix.
    return asset.startsWith(QLatin1Char(':')) ? asset : QStringLiteral(":/") + asset;
}

QByteArray svgSource(const QString &asset)
{
    // Keyed by asset name. An unreadable file is cached as empty content too, so it is not opened
    // again.
    static QHash<QString, QByteArray> cache;
    auto it = cache.constFind(asset);
    if (it != cache.constEnd())
        return it.value();
    QFile file(resourcePath(asset));
    const QByteArray content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    cache.insert(asset, content);
    return content;
}
} // namespace

QPixmap SvgIcon::pixmap(const QString &asset, const QColor &color, int size, qreal devicePixelRatio)
{
    QByteArray source = svgSource(asset);
    // Recolours by replacing each "#000000" in the source with the colour as #rrggbb. HexRgb drops
    // the alpha, so painter opacity applies it instead.
    source.replace("#000000", color.name(QColor::HexRgb).toLatin1());
    QSvgRenderer renderer(source);
    // The pixmap is size × ratio device pixels; setting the ratio makes it size logical pixels.
    QPixmap result(int(size * devicePixelRatio), int(size * devicePixelRatio));
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setOpacity(color.alphaF());
    renderer.render(&painter);
    painter.end();
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

QPixmap SvgIcon::cachedPixmap(const QString &asset, const QColor &color, int size, qreal devicePixelRatio)
{
    // The key holds the asset, the ARGB colour, the size and the ratio, so each variant is cached
    // separately.
    const QString key = QStringLiteral("svg:%1:%2:%3:%4")
                            .arg(asset, color.name(QColor::HexArgb), QString::number(size),
                                 QString::number(devicePixelRatio));
    QPixmap result;
    if (QPixmapCache::find(key, &result))
        return result;
    result = pixmap(asset, color, size, devicePixelRatio);
    QPixmapCache::insert(key, result);
    return result;
}

QIcon SvgIcon::icon(const QString &asset, const QColor &color, int size)
{
    QIcon icon;
    // Holds both 1× and 2× renderings so that the icon is sharp on high-density screens.
    icon.addPixmap(pixmap(asset, color, size, 1.0));
    icon.addPixmap(pixmap(asset, color, size, 2.0));
    return icon;
}

QPixmap SvgIcon::image(const QString &asset, int height, qreal devicePixelRatio)
{
    QSvgRenderer renderer(resourcePath(asset));
    const QSize natural = renderer.defaultSize();
    // The width keeps the SVG's aspect ratio: a natural size of 90×30 at height 45 gives 135. A
    // zero natural height gives a square.
    const int width = natural.height() > 0 ? height * natural.width() / natural.height() : height;
    QPixmap result(int(width * devicePixelRatio), int(height * devicePixelRatio));
    result.fill(Qt::transparent);
    QPainter painter(&result);
    renderer.render(&painter);
    painter.end();
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}
