// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/AppLocalizations.h"

// The interface texts in force: every screen reads its texts through l10n(). LumoraApp
// installs the table of the chosen language and replaces it when the language changes.
const AppLocalizations &l10n();
void installLocalizations(std::shared_ptr<const AppLocalizations> table);
