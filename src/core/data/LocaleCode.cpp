// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/LocaleCode.h"

#include <QStringList>

LocaleCode LocaleCode::fromString(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('_'));
    if (parts.size() == 2)
        return {parts.at(0), parts.at(1)};
    // Splitting never gives an empty list, so parts.at(0) always exists: "" gives an empty
    // language, and "a_b_c" gives "a" with no country.
    return {parts.at(0), QString()};
}

QString LocaleCode::toString() const
{
    return countryCode.isEmpty() ? languageCode : languageCode + QLatin1Char('_') + countryCode;
}
