// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/AppLocale.h"

const QList<AppLocale> &AppLocale::supportedLocales()
{
    // Built once on first call and kept for the program's run, so the references resolve returns
    // stay valid. Row order matters: English stays first as the fallback, and simplified Chinese
    // precedes traditional.
    static const QList<AppLocale> rows{
        {QStringLiteral("en"), QStringLiteral("English"), {}},
        {QStringLiteral("vi"), QStringLiteral("Tiếng Việt"), {}},
        {QStringLiteral("de"), QStringLiteral("Deutsch"), {}},
        {QStringLiteral("es"), QStringLiteral("Español"), {}},
        {QStringLiteral("fr"), QStringLiteral("Français"), {}},
        {QStringLiteral("hi"), QStringLiteral("हिन्दी / Hindī"), {}},
        {QStringLiteral("id"), QStringLiteral("Indonesian"), {}},
        {QStringLiteral("it"), QStringLiteral("Italiano"), {}},
        {QStringLiteral("ja"), QStringLiteral("日本語"), {}},
        {QStringLiteral("ko"), QStringLiteral("한국어"), {}},
        {QStringLiteral("ms"), QStringLiteral("Malay"), {}},
        {QStringLiteral("pt"), QStringLiteral("Português"), {}},
        {QStringLiteral("ru"), QStringLiteral("Русский"), {}},
        {QStringLiteral("th"), QStringLiteral("ไทย"), {}},
        {QStringLiteral("tr"), QStringLiteral("Türkçe"), {}},
        {QStringLiteral("zh"), QStringLiteral("简体中文"), QStringLiteral("CN")},
        {QStringLiteral("zh"), QStringLiteral("繁體中文"), QStringLiteral("TW")},
        {QStringLiteral("ar"), QStringLiteral("العربية"), {}},
        {QStringLiteral("bn"), QStringLiteral("বাঙালি"), {}},
    };
    return rows;
}

const AppLocale &AppLocale::resolve(const LocaleCode &locale)
{
    const auto &rows = supportedLocales();
    // Exact pass: an empty country matches only rows without one, so a stored en_US misses here
    // and is caught by the language pass.
    for (const AppLocale &row : rows)
        if (row.languageCode == locale.languageCode && row.countryCode == locale.countryCode)
            return row;
    // Language pass: the first row of the language wins, so zh_HK or plain zh resolves to the CN
    // row.
    for (const AppLocale &row : rows)
        if (row.languageCode == locale.languageCode)
            return row;
    // The list is never empty, so unmatched languages always get English.
    return rows.first();
}
