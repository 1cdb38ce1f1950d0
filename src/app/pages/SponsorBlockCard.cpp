// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/SponsorBlockCard.h"

#include "base/Localization.h"
#include "pages/PageLayout.h"
#include "services/SponsorBlockSettings.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>

namespace {
// Maps a category key to its shown text. Any key that none of the seven tests match, "filler"
// included, gets the filler text.
QString categoryText(const QString &category)
{
    const AppLocalizations &texts = l10n();
    if (category == QLatin1String("sponsor"))
        return texts.sponsorCategorySponsor();
    if (category == QLatin1String("selfpromo"))
        return texts.sponsorCategorySelfPromotion();
    if (category == QLatin1String("interaction"))
        return texts.sponsorCategoryInteraction();
    if (category == QLatin1String("intro"))
        return texts.sponsorCategoryIntro();
    if (category == QLatin1String("outro"))
        return texts.sponsorCategoryOutro();
    if (category == QLatin1String("preview"))
        return texts.sponsorCategoryPreview();
    if (category == QLatin1String("music_offtopic"))
        return texts.sponsorCategoryOffTopicMusic();
    return texts.sponsorCategoryFiller();
}
} // namespace

SponsorBlockCard::SponsorBlockCard(StorageService &storage, const VisualTheme &theme, QWidget *parent)
    : QWidget(parent), m_storage(storage)
{
    setObjectName(QStringLiteral("SponsorBlockCard"));
    // The saved choice is read once here, to preset the buttons and boxes. After that, changes go
    // only one way: from the widgets to storage.
    const SponsorBlockChoice choice = SponsorBlockSettings(m_storage).choice();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QFrame *frame = PageLayout::card(theme, this);
    frame->setAccessibleName(l10n().sponsorBlock());
    outer->addWidget(frame);

    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(10);
    column->addWidget(PageLayout::cardCaption(l10n().sponsorBlock(), theme, frame));
    auto *hint = new QLabel(l10n().sponsorBlockHint(), frame);
    hint->setWordWrap(true);
    column->addWidget(hint);

    // The group makes the radio buttons exclusive and keys each one by its SponsorBlockMode value,
    // so store() can turn checkedId() straight back into a mode.
    m_modes = new QButtonGroup(this);
    auto *modes = new QHBoxLayout;
    modes->setSpacing(20);
    const QList<QPair<SponsorBlockMode, QString>> modeTexts{{SponsorBlockMode::off, l10n().sponsorBlockOff()},
                                                           {SponsorBlockMode::mark, l10n().sponsorBlockMark()},
                                                           {SponsorBlockMode::remove, l10n().sponsorBlockRemove()}};
    for (const auto &[mode, text] : modeTexts) {
        auto *button = new QRadioButton(text, frame);
        button->setAccessibleName(text);
        // The button is checked before the group's signal is connected below, so presetting it
        // stores nothing.
        button->setChecked(mode == choice.mode);
        m_modes->addButton(button, int(mode));
        modes->addWidget(button);
    }
    modes->addStretch();
    column->addLayout(modes);

    auto *categoriesLabel = new QLabel(l10n().sponsorBlockCategories(), frame);
    column->addWidget(categoriesLabel);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(20);
    const QStringList categories = SponsorBlockChoice::allCategories();
    for (qsizetype i = 0; i < categories.size(); ++i) {
        auto *box = new QCheckBox(categoryText(categories.at(i)), frame);
        // The object name holds the raw category key, and store() reads it back to build the saved
        // list.
        box->setObjectName(categories.at(i));
        box->setAccessibleName(box->text());
        box->setChecked(choice.categories.contains(categories.at(i)));
        // Each row holds four boxes, so the sixth category (i = 5) lands in row 1, column 1.
        grid->addWidget(box, int(i / 4), int(i % 4));
        m_categories.append(box);
        // The box is connected after setChecked, so only the user's own toggles store.
        connect(box, &QCheckBox::toggled, this, &SponsorBlockCard::store);
    }
    column->addLayout(grid);
    // A mode change toggles two ids, the old one off and the new one on. Storing only on the
    // checked one writes the choice once per change.
    connect(m_modes, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            store();
    });
}

QRadioButton *SponsorBlockCard::modeButton(SponsorBlockMode mode) const
{
    return qobject_cast<QRadioButton *>(m_modes->button(int(mode)));
}

void SponsorBlockCard::store()
{
    // The choice is built fresh from the widgets alone, so nothing from the stored value survives
    // unless a widget still shows it.
    SponsorBlockChoice choice;
    choice.mode = SponsorBlockMode(m_modes->checkedId());
    // The list is cleared so that it holds only the boxes checked now, in the order of
    // allCategories().
    choice.categories.clear();
    for (QCheckBox *box : std::as_const(m_categories))
        if (box->isChecked())
            choice.categories.append(box->objectName());
    // Every call rewrites the whole choice, mode and categories together.
    SponsorBlockSettings(m_storage).setChoice(choice);
}
