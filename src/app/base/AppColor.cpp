// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/AppColor.h"

#include <algorithm>

namespace {
QColor mix(const QColor &from, const QColor &to, double t)
{
    const auto channel = [t](int a, int b) { return int(a + (b - a) * t + 0.5); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue()),
                  channel(from.alpha(), to.alpha()));
}
} // namespace

AppColor AppColor::light()
{
    return {QColor(0xF5, 0xF6, 0xF8), QColor(0xE2, 0xE5, 0xE9), QColor(0x83, 0x89, 0x9F), QColor(0x1D, 0x1F, 0x24)};
}

AppColor AppColor::dark()
{
    return {QColor(0x29, 0x2E, 0x37), QColor(0x3B, 0x43, 0x50), QColor(0x83, 0x89, 0x9F), QColor(0xFF, 0xFF, 0xFF)};
}

AppColor AppColor::lerp(const AppColor &other, double t) const
{
    // Clamping keeps each channel between its two endpoints, so no out-of-range value reaches
    // QColor.
    t = std::clamp(t, 0.0, 1.0);
    return {mix(panelColor, other.panelColor, t), mix(controlColor, other.controlColor, t),
            mix(secondaryTextColor, other.secondaryTextColor, t), mix(textColor, other.textColor, t)};
}
