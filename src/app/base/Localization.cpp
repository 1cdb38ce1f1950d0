// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Localization.h"

#include "util/TextUtils.h"

namespace {
std::shared_ptr<const AppLocalizations> g_current;
}

const AppLocalizations &l10n()
{
    // With nothing installed yet, falls back to the English table on first use.
    if (!g_current)
        g_current = AppLocalizations::lookup({QStringLiteral("en"), {}});
    // The reference stays valid only until installLocalizations replaces the table, which can free
    // the old one.
    return *g_current;
}

void installLocalizations(std::shared_ptr<const AppLocalizations> table)
{
    g_current = std::move(table);
    // The engine names root folders through this seam.
    setFolderNameTranslator([](const QString &key, const QString &english) -> QString {
        // The translator calls l10n() on each use, so later installs apply without registering it
        // again. An empty translation gives back the English name passed in.
        const QString text = l10n().text(key);
        return text.isEmpty() ? english : text;
    });
}
