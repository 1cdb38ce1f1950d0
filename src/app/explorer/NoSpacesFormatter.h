// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "explorer/TextInputFormatter.h"

// Removes every space and puts the cursor at the end of the text.
class NoSpacesFormatter final : public TextInputFormatter
{
public:
    void format(QString &text, int &cursor) const override;
};
