// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "explorer/TextInputFormatter.h"

// Two digits from 00 to 59 for a box of a clock time: an empty box reads 00, one digit gets a
// leading 0, a third digit typed pushes the first one out (12 then 3 gives 23), and anything
// above 59 becomes 59. The cursor goes to the end.
class NumberRangeTextInputFormatter final : public TextInputFormatter
{
public:
    static constexpr int maximum = 59;
    void format(QString &text, int &cursor) const override;
};
