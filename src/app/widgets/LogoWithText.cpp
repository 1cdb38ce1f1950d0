// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/LogoWithText.h"

#include "widgets/SvgIcon.h"

#include <QHBoxLayout>
#include <QLabel>

// There are no margins, so the logo lines up with the parent's edges. The logo keeps its aspect
// ratio at 45 pixels high, and the word takes the spare width.
LogoWithText::LogoWithText(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto *logo = new QLabel(this);
    logo->setPixmap(SvgIcon::image(QStringLiteral("assets/images/logo.svg"), 45, devicePixelRatioF()));
    m_text = new QLabel(QStringLiteral("Lumora"), this);
    m_text->setObjectName(QStringLiteral("LogoText"));
    QFont font = m_text->font();
    font.setBold(true);
    font.setPixelSize(24);
    m_text->setFont(font);
    row->addWidget(logo);
    row->addWidget(m_text, 1);
}

// Only the word's WindowText colour changes; the logo is drawn as the image is.
void LogoWithText::setDark(bool dark)
{
    QPalette colours = m_text->palette();
    colours.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
    m_text->setPalette(colours);
}
