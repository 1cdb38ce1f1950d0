// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "widgets/ContentDialog.h"

class CustomTextButton;
class QToolButton;

// "An error has occurred" and why: shown when the details of a new link could not be fetched.
// `detail` says why (default: "Can't resolve media source"). OK, the close icon and Escape
// close it.
class ContentDialogErrorPath final : public ContentDialog
{
    Q_OBJECT
public:
    static constexpr int maximumWidth = 600;
    static constexpr int maximumHeight = 400;

    explicit ContentDialogErrorPath(QWidget *parent = nullptr, const QString &detail = {});

    CustomTextButton *okButton() const { return m_ok; }
    QToolButton *closeButton() const { return m_close; }

private:
    CustomTextButton *m_ok;
    QToolButton *m_close;
};
