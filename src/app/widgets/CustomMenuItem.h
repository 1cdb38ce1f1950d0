// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

// One entry of a CustomDropDownButton's menu.
struct CustomMenuItem
{
    QString text;
    std::function<void()> onTap;
};
