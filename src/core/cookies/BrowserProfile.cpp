// SPDX-License-Identifier: GPL-3.0-or-later
#include "cookies/BrowserProfile.h"

// The lookup key is yt-dlp's lower-case browser name; a key missing from the table comes back
// unchanged, so "foo" gives "foo" rather than an empty string.
QString BrowserProfile::productName(const QString &browser)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("firefox"), QStringLiteral("Firefox")},
        {QStringLiteral("chromium"), QStringLiteral("Chromium")},
        {QStringLiteral("chrome"), QStringLiteral("Google Chrome")},
        {QStringLiteral("brave"), QStringLiteral("Brave")},
        {QStringLiteral("edge"), QStringLiteral("Microsoft Edge")},
        {QStringLiteral("vivaldi"), QStringLiteral("Vivaldi")},
        {QStringLiteral("opera"), QStringLiteral("Opera")},
    };
    return names.value(browser, browser);
}

QString BrowserProfile::label() const
{
    // For example, browser "chrome", name "Default" and packaging snap give "Google Chrome:
    // Default (Snap)"; a native profile gets no suffix.
    QString text = productName(browser) + QStringLiteral(": ") + name;
    if (packaging == Packaging::flatpak)
        text += QStringLiteral(" (Flatpak)");
    else if (packaging == Packaging::snap)
        text += QStringLiteral(" (Snap)");
    return text;
}
