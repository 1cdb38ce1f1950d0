// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/PlaceholderPage.h"

#include <QLabel>
#include <QVBoxLayout>

// Lays out a bold 26 px heading over word-wrapped detail text in the placeholder text colour, with
// 32 px side and 28 px top and bottom margins. The trailing stretch keeps both at the top. Only
// the title is stored, for `title()`; the detail lives only in its label.
PlaceholderPage::PlaceholderPage(QString title, QString detail, QWidget *parent)
    : QWidget(parent), m_title(std::move(title))
{
    setObjectName(QStringLiteral("PlaceholderPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(32, 28, 32, 28);
    auto *heading = new QLabel(m_title, this);
    QFont font = heading->font();
    font.setPixelSize(26);
    font.setBold(true);
    heading->setFont(font);
    auto *text = new QLabel(detail, this);
    text->setWordWrap(true);
    text->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(heading);
    column->addWidget(text);
    column->addStretch();
}
