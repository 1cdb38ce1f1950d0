// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/SubtitleSettingsBox.h"

#include "base/AppTheme.h"
#include "base/Localization.h"
#include "data/SubtitleSettings.h"
#include "pages/PageLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// The card is built and filled from the stored choice before any widget is connected, so filling
// it stores nothing.
SubtitleSettingsBox::SubtitleSettingsBox(StorageService &storage, const VisualTheme &theme, QWidget *parent)
    : QWidget(parent), m_storage(storage)
{
    setObjectName(QStringLiteral("SubtitleSettings"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QFrame *frame = PageLayout::card(theme, this);
    frame->setAccessibleName(l10n().subtitles());
    outer->addWidget(frame);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(12);
    column->addWidget(PageLayout::cardCaption(l10n().subtitles(), theme, frame));

    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *label = new QLabel(l10n().subtitles() + QStringLiteral(" :"), frame);
    row->addWidget(label);
    m_languages = new QComboBox(frame);
    m_languages->setObjectName(QStringLiteral("SubtitleLanguagesBox"));
    // The item order must match the Row enum: index 0 is none, 1 is own, 2 is listed.
    m_languages->addItems({l10n().subtitlesNone(), l10n().subtitlesOwnLanguage(), l10n().subtitlesListedLanguages()});
    m_languages->setAccessibleName(l10n().subtitles());
    label->setBuddy(m_languages);
    row->addWidget(m_languages);
    m_listed = new QLineEdit(frame);
    m_listed->setObjectName(QStringLiteral("SubtitleLanguagesField"));
    m_listed->setPlaceholderText(l10n().subtitleLanguageTags());
    m_listed->setAccessibleName(l10n().subtitleLanguageTags());
    m_listed->setMinimumWidth(180);
    row->addWidget(m_listed, 1);
    column->addLayout(row);
    // The label is created hidden. Only store() shows it, when the typed list cannot be read.
    m_problem = new QLabel(l10n().subtitleLanguageTagsInvalid(), frame);
    m_problem->setObjectName(QStringLiteral("SubtitleLanguagesProblem"));
    m_problem->setWordWrap(true);
    m_problem->setStyleSheet(QStringLiteral("color: #D13438;"));
    m_problem->hide();
    column->addWidget(m_problem);
    m_automatic = new QCheckBox(l10n().automaticCaptions(), frame);
    m_automatic->setAccessibleName(l10n().automaticCaptions());
    m_embed = new QCheckBox(l10n().embedSubtitles(), frame);
    m_embed->setAccessibleName(l10n().embedSubtitles());
    column->addWidget(m_automatic);
    column->addWidget(m_embed);

    // This runs before the connections below, so setting the index and the checks calls no
    // store().
    showChoice(SubtitleSettings::load(m_storage));
    // The widgets are enabled first, so that focus can go to the field just enabled when the
    // listed row is picked; then the choice is stored.
    connect(m_languages, &QComboBox::currentIndexChanged, this, [this] {
        enableByChoice();
        if (m_languages->currentIndex() == listedRow)
            m_listed->setFocus(Qt::OtherFocusReason);
        store();
    });
    // The field stores when editing ends, on Return or loss of focus, not at each keystroke.
    connect(m_listed, &QLineEdit::editingFinished, this, &SubtitleSettingsBox::store);
    connect(m_automatic, &QCheckBox::toggled, this, &SubtitleSettingsBox::store);
    connect(m_embed, &QCheckBox::toggled, this, &SubtitleSettingsBox::store);
}

void SubtitleSettingsBox::showChoice(const SubtitleChoice &choice)
{
    // Any languages value other than own or listed shows as the none row.
    const int row = choice.languages == SubtitleChoice::Languages::own      ? ownRow
                    : choice.languages == SubtitleChoice::Languages::listed ? listedRow
                                                                            : noneRow;
    m_languages->setCurrentIndex(row);
    // The listed tags appear as one comma-separated text, such as "en, de".
    m_listed->setText(choice.listed.join(QStringLiteral(", ")));
    m_automatic->setChecked(choice.automatic);
    m_embed->setChecked(choice.embed);
    enableByChoice();
}

// The field takes input only in the listed row. In the none row, captions and embedding are
// disabled but keep their checks, and store() still saves them.
void SubtitleSettingsBox::enableByChoice()
{
    const int row = m_languages->currentIndex();
    m_listed->setEnabled(row == listedRow);
    m_automatic->setEnabled(row != noneRow);
    m_embed->setEnabled(row != noneRow);
}

void SubtitleSettingsBox::store()
{
    // A default-built choice stands for the none row; the own row sets only its languages.
    SubtitleChoice choice;
    if (m_languages->currentIndex() == ownRow) {
        choice.languages = SubtitleChoice::Languages::own;
    } else if (m_languages->currentIndex() == listedRow) {
        // On the listed row, the whole choice comes from parsing the field. On success it replaces
        // the one built above, and the two checks are set on it afterwards.
        const std::optional<SubtitleChoice> listed = SubtitleChoice::fromLanguagesText(m_listed->text());
        // An empty field while the list is being chosen is not a mistake yet.
        m_problem->setVisible(!listed && !m_listed->text().trimmed().isEmpty());
        // Text that is empty or cannot be read leaves the stored setting as it was.
        if (!listed)
            return;
        choice = *listed;
    }
    // This is reached only with a usable choice, so any earlier warning goes away.
    m_problem->hide();
    choice.automatic = m_automatic->isChecked();
    choice.embed = m_embed->isChecked();
    SubtitleSettings::save(m_storage, choice);
}
