// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/AlreadyInLibraryDialog.h"

#include "base/Localization.h"
#include "widgets/CustomTextButton.h"

#include <QLabel>
#include <QVBoxLayout>

AlreadyInLibraryDialog::AlreadyInLibraryDialog(const QString &title, const QString &path, QWidget *parent)
    : ContentDialog(parent)
{
    setObjectName(QStringLiteral("AlreadyInLibraryDialog"));
    setTitle(l10n().alreadyInLibrary());
    auto *name = new QLabel(title, this);
    name->setObjectName(QStringLiteral("AlreadyInLibraryTitle"));
    name->setWordWrap(true);
    // Plain text, so a title or path holding < or & shows as written instead of being read as
    // markup.
    name->setTextFormat(Qt::PlainText);
    auto *where = new QLabel(path, this);
    where->setObjectName(QStringLiteral("AlreadyInLibraryPath"));
    where->setWordWrap(true);
    where->setTextFormat(Qt::PlainText);
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body()->addWidget(name);
    body()->addWidget(where);
    setAccessibleDescription(title + QLatin1Char('\n') + path);

    // The accent button comes first in the bar and takes focus at the end of the constructor, so
    // it is the default target of the keyboard.
    m_open = addButton(l10n().openFile(), true);
    m_again = addButton(l10n().downloadAgain());
    m_cancel = addButton(l10n().cancel());
    for (CustomTextButton *button : {m_open, m_again, m_cancel})
        button->setAccessibleName(button->text());
    connect(m_open, &CustomTextButton::clicked, this, [this] { answer(Answer::open); });
    connect(m_again, &CustomTextButton::clicked, this, [this] { answer(Answer::downloadAgain); });
    connect(m_cancel, &CustomTextButton::clicked, this, [this] { answer(Answer::cancel); });
    m_open->setFocus();
}

// m_answered is set before accept() or reject(), because both pass through done() below, which
// would otherwise emit a second answer, a Cancel.
void AlreadyInLibraryDialog::answer(Answer answer)
{
    if (m_answered)
        return;
    m_answered = true;
    Q_EMIT answered(answer);
    // Open and Download again both accept, so the dialog's result cannot tell them apart; only the
    // answered signal can.
    answer == Answer::cancel ? reject() : accept();
}

// Escape, the close box, accept() and reject() all end here. If no button answered yet, Cancel is
// reported once before the base class closes with the given result.
void AlreadyInLibraryDialog::done(int result)
{
    // Escape or closing the window is a Cancel.
    if (!m_answered) {
        m_answered = true;
        Q_EMIT answered(Answer::cancel);
    }
    ContentDialog::done(result);
}
