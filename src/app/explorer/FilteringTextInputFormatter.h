// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "explorer/TextInputFormatter.h"

#include <QRegularExpression>

// Keeps only the characters the pattern allows, or drops those it denies. The cursor stays
// behind the same character it followed.
class FilteringTextInputFormatter final : public TextInputFormatter
{
public:
    static FilteringTextInputFormatter allow(const QString &pattern);
    static FilteringTextInputFormatter deny(const QString &pattern);

    void format(QString &text, int &cursor) const override;

private:
    FilteringTextInputFormatter(const QString &pattern, bool allow);

    QRegularExpression m_pattern;
    bool m_allow;
};
