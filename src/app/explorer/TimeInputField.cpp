// SPDX-License-Identifier: GPL-3.0-or-later
#include "explorer/TimeInputField.h"

#include "base/Localization.h"
#include "explorer/FilteringTextInputFormatter.h"
#include "explorer/FormattedInputValidator.h"
#include "explorer/NumberRangeTextInputFormatter.h"

#include <QHBoxLayout>
#include <QLineEdit>

namespace {
// Each call builds a new chain, because the formatters are held by unique pointers and each box's
// validator needs its own. The digit filter comes first, so the number step only ever sees digits.
std::vector<std::unique_ptr<TextInputFormatter>> timeBoxFilters()
{
    std::vector<std::unique_ptr<TextInputFormatter>> filters;
    filters.push_back(std::make_unique<FilteringTextInputFormatter>(
        FilteringTextInputFormatter::allow(QStringLiteral("[0-9]"))));
    filters.push_back(std::make_unique<NumberRangeTextInputFormatter>());
    return filters;
}

// Pads on the left only: "5" becomes "05" and "" becomes "00". Text of two or more characters is
// returned unchanged, because rightJustified does not truncate by default.
QString twoDigits(const QString &text)
{
    return text.rightJustified(2, QLatin1Char('0'));
}
} // namespace

TimeInputField::TimeInputField(const QString &initialTime, const QString &accessibleLabel, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TimeInputField"));
    // value() gives an empty string for a missing part, so "12:30" leaves the second box empty.
    // That box then shows its placeholder and reads as "00" in time().
    const QStringList parts = initialTime.split(QLatin1Char(':'));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // The hint under the boxes says hour / minute / second; screen readers hear it per box.
    m_hour = makeBox(parts.value(0), accessibleLabel + QLatin1Char(' ') + l10n().hour());
    m_minute = makeBox(parts.value(1), accessibleLabel + QLatin1Char(' ') + l10n().minute());
    m_second = makeBox(parts.value(2), accessibleLabel + QLatin1Char(' ') + l10n().second());
    row->addWidget(m_hour);
    row->addWidget(m_minute);
    row->addWidget(m_second);
    setFocusProxy(m_hour);
    // These connections are made after makeBox has set each box's initial text, so building the
    // field emits no timeChanged.
    for (QLineEdit *box : {m_hour, m_minute, m_second})
        connect(box, &QLineEdit::textChanged, this, [this] { Q_EMIT timeChanged(time()); });
}

QLineEdit *TimeInputField::makeBox(const QString &text, const QString &name)
{
    auto *box = new QLineEdit(this);
    box->setObjectName(QStringLiteral("TimeBox"));
    box->setFixedSize(boxWidth, boxHeight);
    box->setAlignment(Qt::AlignCenter);
    box->setPlaceholderText(QStringLiteral("00"));
    box->setInputMethodHints(Qt::ImhDigitsOnly);
    box->setAccessibleName(name);
    // The validator is parented to its box, which deletes it with the box.
    box->setValidator(new FormattedInputValidator(timeBoxFilters(), box));
    box->setText(text);
    return box;
}

QString TimeInputField::time() const
{
    // Each box is padded as typed. For example, hour "1", minute "" and second "7" give
    // "01:00:07".
    return twoDigits(m_hour->text()) + QLatin1Char(':') + twoDigits(m_minute->text()) + QLatin1Char(':') +
           twoDigits(m_second->text());
}

void TimeInputField::clear()
{
    // This can emit up to three timeChanged signals, one per box that changes. The ones before the
    // last mix new and old boxes: from 12:30:15, the first gives "00:30:15".
    for (QLineEdit *box : {m_hour, m_minute, m_second})
        box->setText(QStringLiteral("00"));
}
