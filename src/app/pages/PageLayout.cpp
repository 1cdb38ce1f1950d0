// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/PageLayout.h"

#include "pages/PageHeader.h"

#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

// Fills `page` with a zero-margin layout holding a frameless scroll area, whose content widget
// "PageContent" carries a column with no margins or spacing and the PageHeader first. Resizable
// content follows the viewport's width, so the column stretches sideways and scrolls only
// vertically. The returned column belongs to that content widget, so callers should parent their
// widgets to `column->parentWidget()`.
QVBoxLayout *PageLayout::scrollingColumn(QWidget *page, const QString &title)
{
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("PageContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new PageHeader(title, content));
    scroll->setWidget(content);
    outer->addWidget(scroll);
    return column;
}

QFrame *PageLayout::card(const VisualTheme &theme, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("PageCard"));
    // Dark themes take the pane's background and light themes the panel colour.
    const QColor background = theme.dark ? theme.paneBackground : theme.colors.panelColor;
    // HexArgb keeps the alpha, as "#AARRGGBB". The `#PageCard` selector limits the rule to this
    // frame: QLabel derives from QFrame, so a bare `QFrame` rule would also paint every caption
    // and label inside the card.
    frame->setStyleSheet(QStringLiteral("QFrame#PageCard { background: %1; border-radius: 6px; }")
                             .arg(background.name(QColor::HexArgb)));
    return frame;
}

QLabel *PageLayout::textLine(const QString &text, int pixelSize, QFont::Weight weight, const QColor &color,
                             QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Starts from the label's own font, so family and other attributes stay and only pixel size
    // and weight change.
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    QPalette palette = label->palette();
    // The colour goes through the WindowText role, the role QLabel paints its text with.
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QLabel *PageLayout::cardCaption(const QString &title, const VisualTheme &theme, QWidget *parent)
{
    // "Setting" becomes "SETTING", at 12 px and normal weight.
    QLabel *label = textLine(title.toUpper(), 12, QFont::Normal, theme.colors.secondaryTextColor, parent);
    label->setObjectName(QStringLiteral("CardCaption"));
    return label;
}
