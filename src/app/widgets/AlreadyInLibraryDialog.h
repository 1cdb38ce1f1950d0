// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "widgets/ContentDialog.h"

class CustomTextButton;

// Asked before a link is downloaded whose media the library holds already, its file in place:
// "Open" opens that file, "Download again" downloads the link anyway, "Cancel" (or Escape)
// does nothing.
class AlreadyInLibraryDialog final : public ContentDialog
{
    Q_OBJECT
public:
    enum class Answer { open, downloadAgain, cancel };
    Q_ENUM(Answer)

    // `title` and `path`: the record found.
    AlreadyInLibraryDialog(const QString &title, const QString &path, QWidget *parent = nullptr);

    CustomTextButton *openButton() const { return m_open; }
    CustomTextButton *downloadAgainButton() const { return m_again; }
    CustomTextButton *cancelButton() const { return m_cancel; }

Q_SIGNALS:
    // Once, whichever way the dialog is left.
    void answered(AlreadyInLibraryDialog::Answer answer);

protected:
    void done(int result) override;

private:
    void answer(Answer answer);

    CustomTextButton *m_open;
    CustomTextButton *m_again;
    CustomTextButton *m_cancel;
    bool m_answered = false;
};
