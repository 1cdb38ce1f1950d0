// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>

// A drop-down list whose choice changes only when one is picked from its open list. Closed,
// a wheel turn passes to what lies under it, and the keys that would step through the
// entries (arrows, Page Up/Down, Home, End, typed letters) open the list instead, so a stray
// wheel tick or key press never changes the choice behind the user's back.
class ChoiceComboBox final : public QComboBox
{
    Q_OBJECT
public:
    explicit ChoiceComboBox(QWidget *parent = nullptr);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
