// SPDX-License-Identifier: GPL-3.0-or-later
// The subtitle choice as the command line writes it and as records and settings keep it.
#include "TestEnvironment.h"
#include "data/SettingDownload.h"
#include "model/SubtitleChoice.h"

// Registers the choice so it can be a QTest data column.
Q_DECLARE_METATYPE(SubtitleChoice)

class SubtitleChoiceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Readable text is trimmed, drops repeated languages while keeping first occurrences in order,
    // and accepts the words none and own; empty text, an empty tag between commas, pattern
    // characters and a leading minus for exclusion are rejected.
    void languagesText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("written");
        QTest::newRow("none") << QStringLiteral("none") << true << QStringLiteral("none");
        QTest::newRow("own") << QStringLiteral(" own ") << true << QStringLiteral("own");
        QTest::newRow("list, spaces and repeats") << QStringLiteral("en, pt-BR,en,zh_Hans") << true
                                                  << QStringLiteral("en,pt-BR,zh_Hans");
        QTest::newRow("empty") << QString() << false << QString();
        QTest::newRow("empty tag") << QStringLiteral("en,,de") << false << QString();
        QTest::newRow("pattern characters") << QStringLiteral("en.*") << false << QString();
        QTest::newRow("exclusion") << QStringLiteral("-live_chat") << false << QString();
    }
    void languagesText()
    {
        QFETCH(QString, text);
        QFETCH(bool, readable);
        QFETCH(QString, written);
        const std::optional<SubtitleChoice> choice = SubtitleChoice::fromLanguagesText(text);
        QCOMPARE(choice.has_value(), readable);
        // Written text is checked only when parsing succeeded, since a rejected text has no choice
        // to write.
        if (choice)
            QCOMPARE(choice->languagesText(), written);
    }

    void keptWithTheRecordsOptions_data()
    {
        QTest::addColumn<SubtitleChoice>("choice");
        QTest::newRow("none") << SubtitleChoice();
        QTest::newRow("own, captions, embedded")
            << SubtitleChoice{SubtitleChoice::Languages::own, {}, true, true};
        QTest::newRow("listed, beside")
            << SubtitleChoice{SubtitleChoice::Languages::listed, {QStringLiteral("en"), QStringLiteral("de")}, false, false};
    }
    // What a resumed download reads back is what it was started with.
    void keptWithTheRecordsOptions()
    {
        QFETCH(SubtitleChoice, choice);
        // The choice must survive both its own JSON and the JSON of the full download options,
        // which is the form a record stores.
        QCOMPARE(SubtitleChoice::fromJson(choice.toJson()), choice);
        SettingDownloadMapper options;
        options.subtitles = choice;
        const std::optional<SettingDownload> stored =
            SettingDownload::fromJson(SettingDownload::fromSettingMapper(options).toJson());
        // fromJson yields nullopt on failure, so the options text must parse before the choice is
        // compared.
        QVERIFY(stored);
        QCOMPARE(stored->toSettingMapper().subtitles, choice);
    }

    void unreadableStoredTextMeansNoSubtitles()
    {
        // JSON that is not an object reads as the default choice of no subtitles.
        QCOMPARE(SubtitleChoice::fromJson(QStringLiteral("[1]")), SubtitleChoice());
        // An unreadable language list makes the choice unwanted even though embed is set.
        QCOMPARE(SubtitleChoice::fromJson(QStringLiteral("{\"languages\":\"en..\",\"embed\":true}")).wanted(), false);
        // Options stored before subtitles existed read as none.
        const auto old = SettingDownload::fromJson(QStringLiteral("{\"dlVideo\":true,\"vSize\":\"720\"}"));
        QVERIFY(old);
        QCOMPARE(old->subtitles, SubtitleChoice());
    }
};

LUMORA_TEST_MAIN(SubtitleChoiceTest)
#include "SubtitleChoiceTest.moc"
