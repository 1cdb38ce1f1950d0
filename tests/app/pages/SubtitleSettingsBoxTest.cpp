// SPDX-License-Identifier: GPL-3.0-or-later
// The Setting page's subtitle card: what is chosen there is what the next download gets.
#include "WidgetTestMain.h"
#include "base/AppTheme.h"
#include "base/Localization.h"
#include "data/StorageService.h"
#include "data/SubtitleSettings.h"
#include "pages/SubtitleSettingsBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

// Each slot builds its box on the storage that init() has just replaced, so stored() sees only
// what that slot's own box wrote.
class SubtitleSettingsBoxTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<StorageService> m_storage;

    // Reads the choice back through SubtitleSettings::load from the same storage the box writes
    // to, so a comparison shows what was persisted rather than what the widgets display.
    SubtitleChoice stored() const { return SubtitleSettings::load(*m_storage); }

private Q_SLOTS:
    void init()
    {
        // init() runs before each test slot and replaces the storage, so every slot starts from a
        // newly initialised store.
        m_storage = std::make_unique<StorageService>(makeTestFolder(QStringLiteral("settings")));
        m_storage->init();
    }

    void noneAtFirstWithItsSwitchesOff()
    {
        SubtitleSettingsBox box(*m_storage, AppTheme::lightTheme());
        // With nothing stored, the combo sits on noneRow and the three controls that depend on it
        // are expected to be disabled.
        QCOMPARE(box.languagesBox()->currentIndex(), int(SubtitleSettingsBox::noneRow));
        QCOMPARE(box.languagesBox()->accessibleName(), l10n().subtitles());
        QVERIFY(!box.listedField()->isEnabled());
        QVERIFY(!box.automaticBox()->isEnabled());
        QVERIFY(!box.embedBox()->isEnabled());
    }

    void choicesAreStoredAtOnce()
    {
        SubtitleSettingsBox box(*m_storage, AppTheme::lightTheme());
        box.show();
        box.activateWindow();
        // The window has to be active for the focus check further down; without that, listedField
        // could never report hasFocus.
        QVERIFY(QTest::qWaitForWindowActive(&box));
        box.languagesBox()->setCurrentIndex(SubtitleSettingsBox::ownRow);
        box.embedBox()->setChecked(true);
        // The fields are compared in order: languages mode, listed tags, automatic, embed.
        // Choosing ownRow and ticking embed is enough to store them, with no confirm step.
        QCOMPARE(stored(), (SubtitleChoice{SubtitleChoice::Languages::own, {}, false, true}));

        box.languagesBox()->setCurrentIndex(SubtitleSettingsBox::listedRow);
        // Nothing typed yet: the choice before stays, nothing is called wrong.
        QCOMPARE(stored().languages, SubtitleChoice::Languages::own);
        QVERIFY(box.problemLabel()->isHidden());
        // Where the languages are to be written next.
        QTRY_VERIFY(box.listedField()->hasFocus());
        // The tags are typed comma-separated and committed with Return, after which
        // stored().listed holds {"en", "pt-BR"}.
        QTest::keyClicks(box.listedField(), QStringLiteral("en, pt-BR"));
        QTest::keyClick(box.listedField(), Qt::Key_Return);
        box.automaticBox()->setChecked(true);
        QCOMPARE(stored(), (SubtitleChoice{SubtitleChoice::Languages::listed, {QStringLiteral("en"), QStringLiteral("pt-BR")},
                                           true, true}));

        // Shown again as stored, in a new page.
        SubtitleSettingsBox again(*m_storage, AppTheme::lightTheme());
        // A second box built on the same storage reads the stored choice, so every control
        // reflects what the first box wrote.
        QCOMPARE(again.languagesBox()->currentIndex(), int(SubtitleSettingsBox::listedRow));
        // The list is shown joined back as "en, pt-BR", the same text that was typed.
        QCOMPARE(again.listedField()->text(), QStringLiteral("en, pt-BR"));
        QVERIFY(again.automaticBox()->isChecked());
        QVERIFY(again.embedBox()->isChecked());
    }

    void unreadableLanguagesAreToldAndNotStored()
    {
        SubtitleSettingsBox box(*m_storage, AppTheme::lightTheme());
        box.show();
        box.languagesBox()->setCurrentIndex(SubtitleSettingsBox::listedRow);
        QTest::keyClicks(box.listedField(), QStringLiteral("en.*"));
        QTest::keyClick(box.listedField(), Qt::Key_Return);
        QVERIFY(box.problemLabel()->isVisible());
        QCOMPARE(box.problemLabel()->text(), l10n().subtitleLanguageTagsInvalid());
        // The rejected list leaves storage untouched, so it still equals a default SubtitleChoice,
        // since this slot's storage started fresh.
        QCOMPARE(stored(), SubtitleChoice());

        // The field is cleared first so the new tag replaces the rejected text instead of being
        // appended to it.
        box.listedField()->clear();
        QTest::keyClicks(box.listedField(), QStringLiteral("ja"));
        QTest::keyClick(box.listedField(), Qt::Key_Return);
        // Once a valid list is committed the problem label hides again, and the single tag is
        // stored.
        QVERIFY(box.problemLabel()->isHidden());
        QCOMPARE(stored().listed, QStringList{QStringLiteral("ja")});
    }
};

LUMORA_WIDGET_TEST_MAIN(SubtitleSettingsBoxTest)
#include "SubtitleSettingsBoxTest.moc"
