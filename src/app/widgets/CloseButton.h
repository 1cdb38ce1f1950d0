// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QToolButton>

// The small cross that closes a message or a dialog; its tooltip and accessible name say "Close".
class CloseButton final : public QToolButton
{
    Q_OBJECT
public:
    explicit CloseButton(int iconSize, QWidget *parent = nullptr);
};
