// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/LocaleCode.h"

#include <QList>
#include <QString>

// One language the settings offer.
struct AppLocale
{
    QString languageCode;
    QString displayName;
    QString countryCode;

    LocaleCode code() const { return {languageCode, countryCode}; }

    static const QList<AppLocale> &supportedLocales();
    // The offered row for a stored locale: same language and country, else same language,
    // else the first row (English).
    static const AppLocale &resolve(const LocaleCode &locale);
};
