// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "widgets/ContentDialog.h"

#include <functional>

class CustomTextButton;

// Asks before a file is deleted: "Yes" runs the confirmation, "No" (or Escape) does nothing.
class DeleteDialog final : public ContentDialog
{
    Q_OBJECT
public:
    DeleteDialog(const QString &message, std::function<void()> onConfirm, QWidget *parent = nullptr);

    CustomTextButton *yesButton() const { return m_yes; }
    CustomTextButton *noButton() const { return m_no; }

Q_SIGNALS:
    void confirmed();

private:
    std::function<void()> m_onConfirm;
    CustomTextButton *m_yes;
    CustomTextButton *m_no;
    bool m_answered = false;
};
