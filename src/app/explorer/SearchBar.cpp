// SPDX-License-Identifier: GPL-3.0-or-later
#include "explorer/SearchBar.h"

#include "base/Localization.h"
#include "widgets/SvgIcon.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>

SearchBar::SearchBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SearchBar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 4);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("SearchField"));
    m_field->setClearButtonEnabled(true);
    m_field->setMinimumHeight(36);
    // The icon at the start only marks the field; pressing it does nothing.
    m_field->addAction(SvgIcon::icon(QStringLiteral("assets/svg/ic_search.svg"),
                                     palette().color(QPalette::PlaceholderText), 18),
                       QLineEdit::LeadingPosition);
    row->addWidget(m_field);
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_quiet)
            Q_EMIT textChanged(text);
    });
    retranslate();
}

QString SearchBar::text() const
{
    return m_field->text();
}

void SearchBar::clearQuietly()
{
    // Not by blocking the field's signals: the field itself hides its clear button on them.
    m_quiet = true;
    m_field->clear();
    m_quiet = false;
}

void SearchBar::retranslate()
{
    m_field->setPlaceholderText(l10n().search());
    m_field->setAccessibleName(l10n().search());
}
