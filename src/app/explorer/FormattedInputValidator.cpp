// SPDX-License-Identifier: GPL-3.0-or-later
#include "explorer/FormattedInputValidator.h"

#include "explorer/TextInputFormatter.h"

FormattedInputValidator::FormattedInputValidator(std::vector<std::unique_ptr<TextInputFormatter>> formatters,
                                                 QObject *parent)
    : QValidator(parent), m_formatters(std::move(formatters))
{
}

FormattedInputValidator::~FormattedInputValidator() = default;

// Each formatter gets the text and cursor the previous one left. Because the result is always
// Acceptable, the line edit never refuses an edit; it just shows whatever the chain produced.
QValidator::State FormattedInputValidator::validate(QString &input, int &pos) const
{
    for (const auto &formatter : m_formatters)
        formatter->format(input, pos);
    return Acceptable;
}

QString FormattedInputValidator::apply(const QString &text) const
{
    QString result = text;
    // The cursor only satisfies validate's signature; apply returns the text alone.
    int cursor = int(result.size());
    validate(result, cursor);
    return result;
}
