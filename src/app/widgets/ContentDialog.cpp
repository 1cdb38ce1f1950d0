// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ContentDialog.h"

#include "base/AppTheme.h"
#include "widgets/CustomTextButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

// The dialog is frameless, so paintEvent draws its own background and outline.
ContentDialog::ContentDialog(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("ContentDialog"));
    setMinimumWidth(368);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Content and footer are stacked with no gap; the content takes all extra height (stretch 1)
    // and the footer keeps its natural height.
    auto *content = new QWidget(this);
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(24, 22, 24, 22);
    contentColumn->setSpacing(12);
    m_title = new QLabel(content);
    m_title->setObjectName(QStringLiteral("ContentDialogTitle"));
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(20);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    m_title->setWordWrap(true);
    // Hidden until setTitle gives it a non-empty text, so an untitled dialog leaves no gap at the
    // top.
    m_title->hide();
    contentColumn->addWidget(m_title);
    m_body = new QVBoxLayout;
    m_body->setSpacing(8);
    contentColumn->addLayout(m_body);
    column->addWidget(content, 1);

    m_footer = new QWidget(this);
    m_footer->setObjectName(QStringLiteral("ContentDialogFooter"));
    // Filled with AlternateBase so the button bar stands apart from the body.
    m_footer->setAutoFillBackground(true);
    m_footer->setBackgroundRole(QPalette::AlternateBase);
    m_buttons = new QHBoxLayout(m_footer);
    m_buttons->setContentsMargins(24, 18, 24, 18);
    m_buttons->setSpacing(8);
    column->addWidget(m_footer);
}

void ContentDialog::setTitle(const QString &title)
{
    m_title->setText(title);
    // An empty title hides the label but still clears the window title and accessible name.
    m_title->setVisible(!title.isEmpty());
    setWindowTitle(title);
    setAccessibleName(title);
}

QString ContentDialog::title() const
{
    return m_title->text();
}

CustomTextButton *ContentDialog::addButton(const QString &text, bool accent)
{
    auto *button = new CustomTextButton(text, m_footer);
    button->setPadding({12, 8, 12, 8});
    if (accent) {
        button->setBackgroundColor(AppTheme::accentColor());
        QFont font = button->font();
        font.setWeight(QFont::DemiBold);
        button->setTextStyle(font, QColor(Qt::white));
    }
    // Each button gets stretch 1 and Expanding width, so every button in the bar takes an equal
    // share of it.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_buttons->addWidget(button, 1);
    return button;
}

void ContentDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred over the window it belongs to.
    if (QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr) {
        adjustSize();
        const QPoint centre = owner->mapToGlobal(owner->rect().center());
        move(centre.x() - width() / 2, centre.y() - height() / 2);
    }
}

void ContentDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    QColor outline = palette().color(QPalette::Text);
    outline.setAlphaF(0.18);
    painter.setPen(outline);
    // The half-pixel inset puts the 1 px line on pixel centres, so it lies wholly inside the
    // widget.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}
