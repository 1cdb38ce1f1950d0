// SPDX-License-Identifier: GPL-3.0-or-later
#include "WidgetTestMain.h"

#include "base/AppTheme.h"
#include "base/Localization.h"
#include "data/StorageService.h"
#include "pages/SponsorBlockCard.h"
#include "services/SponsorBlockSettings.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QTemporaryDir>

// The SponsorBlock card: its state is the setting, each change is stored at once, and it can
// be used with the keyboard alone, in every language.
class SponsorBlockCardTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_folder;
    // Declared after m_folder, so even without cleanup the storage is destroyed before its folder.
    std::unique_ptr<StorageService> m_storage;

private Q_SLOTS:
    void init()
    {
        // English is reinstalled each case, since accessibleNamesInTheLanguage switches the
        // language and would leave it for later cases.
        installLocalizations(lookupAppLocalizations({QStringLiteral("en"), {}}));
        // A settings file of its own for each case.
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
        m_storage = std::make_unique<StorageService>(m_folder->path());
        m_storage->init();
    }

    void cleanup()
    {
        // The storage goes before the temporary folder it writes into is removed.
        m_storage.reset();
        m_folder.reset();
    }

    void showsTheSettingAndStoresChanges()
    {
        // Stored before the card is built, so the card must take its state from the setting.
        SponsorBlockSettings(*m_storage).setChoice({SponsorBlockMode::mark, {QStringLiteral("intro")}});
        SponsorBlockCard card(*m_storage, AppTheme::lightTheme());
        QVERIFY(card.modeButton(SponsorBlockMode::mark)->isChecked());
        // Eight boxes, each with its category as object name.
        QCOMPARE(card.categoryBoxes().size(), 8);
        QStringList checked;
        for (QCheckBox *box : card.categoryBoxes())
            if (box->isChecked())
                checked.append(box->objectName());
        QCOMPARE(checked, QStringList{QStringLiteral("intro")});

        card.modeButton(SponsorBlockMode::remove)->click();
        // Box 0 is sponsor; after both clicks the stored choice is remove, with sponsor before
        // intro in the expected list.
        card.categoryBoxes().at(0)->click(); // sponsor
        const SponsorBlockChoice expected{SponsorBlockMode::remove, {QStringLiteral("sponsor"), QStringLiteral("intro")}};
        QCOMPARE(SponsorBlockSettings(*m_storage).choice(), expected);
    }

    void keyboardAlone()
    {
        SponsorBlockCard card(*m_storage, AppTheme::lightTheme());
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QRadioButton *off = card.modeButton(SponsorBlockMode::off);
        // A fresh settings file starts at off.
        QVERIFY(off->isChecked());
        off->setFocus();
        // The arrow key moves the selection to mark, and that is stored with no other action.
        QTest::keyClick(off, Qt::Key_Right);
        QVERIFY(card.modeButton(SponsorBlockMode::mark)->isChecked());
        QCOMPARE(SponsorBlockSettings(*m_storage).choice().mode, SponsorBlockMode::mark);
        // Tab leaves the group for the first category; Space toggles it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), card.categoryBoxes().at(0));
        QTest::keyClick(card.categoryBoxes().at(0), Qt::Key_Space);
        // Space toggled the first box off, so the stored categories no longer hold sponsor.
        QVERIFY(!SponsorBlockSettings(*m_storage).choice().categories.contains(QStringLiteral("sponsor")));
    }

    void accessibleNamesInTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << QStringLiteral("en");
        QTest::newRow("de") << QStringLiteral("de");
        QTest::newRow("ja") << QStringLiteral("ja");
    }

    void accessibleNamesInTheLanguage()
    {
        QFETCH(QString, language);
        // Each row installs its language before the card is built, so the names are read in that
        // language.
        installLocalizations(lookupAppLocalizations({language, {}}));
        SponsorBlockCard card(*m_storage, AppTheme::lightTheme());
        QCOMPARE(card.modeButton(SponsorBlockMode::remove)->accessibleName(), l10n().sponsorBlockRemove());
        // Box 6 is the off-topic music category.
        QCOMPARE(card.categoryBoxes().at(6)->accessibleName(), l10n().sponsorCategoryOffTopicMusic());
        // Rules out both sides being empty, which would let the comparison above pass.
        QVERIFY(!l10n().sponsorBlockRemove().isEmpty());
        for (QCheckBox *box : card.categoryBoxes())
            QVERIFY2(!box->accessibleName().isEmpty(), qPrintable(box->objectName()));
    }
};

LUMORA_WIDGET_TEST_MAIN(SponsorBlockCardTest)
#include "SponsorBlockCardTest.moc"
