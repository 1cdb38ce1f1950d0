// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A language with an optional country, stored as "en", "vi", "zh_CN", "zh_TW".
struct LocaleCode
{
    QString languageCode;
    QString countryCode;

    // "zh_TW" → zh + TW; anything without exactly one "_" is a language only (its first part).
    static LocaleCode fromString(const QString &text);
    QString toString() const;
    bool operator==(const LocaleCode &) const = default;
};
