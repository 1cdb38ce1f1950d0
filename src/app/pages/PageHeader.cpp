// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/PageHeader.h"

#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>

PageHeader::PageHeader(const QString &title, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PageHeader"));
    auto *column = new QVBoxLayout(this);
    // The top margin leaves the banner's strip, plus 16 pixels, free of widgets, since paintEvent
    // draws the banner there.
    column->setContentsMargins(24, bannerHeight + 16, 24, 0);
    column->setSpacing(8);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("PageTitle"));
    QFont font = m_title->font();
    font.setPixelSize(25);
    font.setWeight(QFont::DemiBold);
    m_title->setFont(font);
    m_title->setAccessibleName(title);
    column->addWidget(m_title);
    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("PageTitleLine"));
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    column->addWidget(line);
}

void PageHeader::paintEvent(QPaintEvent *)
{
    // The scenery fills the strip; the mark and the word are drawn whole at its left, in line
    // with the page's content (the whole artwork cut to 65 pixels would cut the word too).
    static QSvgRenderer banner(QStringLiteral(":/assets/images/banner.svg"));
    // The renderer is static, so the artwork is loaded once and shared by every header. A default
    // size that is empty, as with an unloadable file, draws nothing at all.
    const QSizeF natural = banner.defaultSize();
    if (natural.isEmpty())
        return;
    // The larger ratio makes the scenery cover the strip. For example, 1000x100 artwork in an 800
    // wide header gives ratios 0.8 and 0.65, so 0.8 is used: it is drawn 800x80, centred, with 7.5
    // pixels cut at the top and the bottom.
    const qreal scale = qMax(width() / natural.width(), bannerHeight / natural.height());
    const QSizeF drawn = natural * scale;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The clip keeps the overflowing scenery out of the title area below the strip.
    painter.setClipRect(QRect(0, 0, width(), bannerHeight));
    const QRectF scenery((width() - drawn.width()) / 2, (bannerHeight - drawn.height()) / 2, drawn.width(), drawn.height());
    // Artwork without a "bnMark" element is drawn whole, as scenery only.
    if (!banner.elementExists(QStringLiteral("bnMark"))) {
        banner.render(&painter, scenery);
        return;
    }
    banner.render(&painter, QStringLiteral("bnScenery"), scenery);
    // The mark's bounds are used only for its aspect ratio.
    const QRectF mark = banner.boundsOnElement(QStringLiteral("bnMark"));
    if (mark.isEmpty())
        return;
    constexpr qreal padding = 8;
    // The mark is 65 - 16 = 49 pixels high, with its width scaled to match. Its x of 24 lines up
    // with the layout's left margin.
    const qreal markHeight = bannerHeight - 2 * padding;
    const qreal markWidth = mark.width() * markHeight / mark.height();
    banner.render(&painter, QStringLiteral("bnMark"), QRectF(24, padding, markWidth, markHeight));
}
