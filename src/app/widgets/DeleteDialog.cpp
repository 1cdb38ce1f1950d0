// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/DeleteDialog.h"

#include "base/Localization.h"
#include "widgets/CustomTextButton.h"

#include <QLabel>
#include <QVBoxLayout>

// Builds the delete confirmation: a wrapped message in the body, which is also the accessible
// description, and Yes and No buttons. Yes runs the stored callback, emits confirmed and accepts;
// No rejects.
DeleteDialog::DeleteDialog(const QString &message, std::function<void()> onConfirm, QWidget *parent)
    : ContentDialog(parent), m_onConfirm(std::move(onConfirm))
{
    setObjectName(QStringLiteral("DeleteDialog"));
    setTitle(l10n().confirmDelete());
    auto *text = new QLabel(message, this);
    text->setObjectName(QStringLiteral("DeleteDialogMessage"));
    text->setWordWrap(true);
    body()->addWidget(text);
    setAccessibleDescription(message);

    m_yes = addButton(l10n().yes(), true);
    m_no = addButton(l10n().no());
    connect(m_yes, &CustomTextButton::clicked, this, [this] {
        // m_answered makes Yes act only once. A repeated click before the dialog closes, or a
        // click after No, does nothing.
        if (m_answered)
            return;
        m_answered = true;
        if (m_onConfirm)
            m_onConfirm();
        Q_EMIT confirmed();
        accept();
    });
    connect(m_no, &CustomTextButton::clicked, this, [this] {
        m_answered = true;
        reject();
    });
    // Deleting is never the answer a stray Enter gives.
    m_no->setFocus();
}
