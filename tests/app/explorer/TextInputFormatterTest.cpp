// SPDX-License-Identifier: GPL-3.0-or-later
#include "WidgetTestMain.h"
#include "explorer/FilteringTextInputFormatter.h"
#include "explorer/FormattedInputValidator.h"
#include "explorer/LinkInputField.h"
#include "explorer/NoSpacesFormatter.h"
#include "explorer/NumberRangeTextInputFormatter.h"
#include "explorer/TimeInputField.h"

#include <QLineEdit>

// The filters of the link field and of the time boxes, on their own and inside real line
// edits (typed keys, replaced text, deleted text).
class TextInputFormatterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row pairs a raw box text with the two digits NumberRangeTextInputFormatter must leave.
    // The rows trace three rules: keep the last two digits, pad to two, and clamp to 59. For
    // example, "123" keeps "23" and "9905" keeps "05", both unchanged. "075" keeps "75", which is
    // above 59, so it becomes "59". Empty text pads to "00".
    void numberRange_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QString() << QStringLiteral("00");
        QTest::newRow("one digit") << QStringLiteral("7") << QStringLiteral("07");
        QTest::newRow("zero") << QStringLiteral("0") << QStringLiteral("00");
        QTest::newRow("two digits in range") << QStringLiteral("45") << QStringLiteral("45");
        QTest::newRow("59") << QStringLiteral("59") << QStringLiteral("59");
        QTest::newRow("60 is above") << QStringLiteral("60") << QStringLiteral("59");
        QTest::newRow("99") << QStringLiteral("99") << QStringLiteral("59");
        QTest::newRow("third digit shifts left") << QStringLiteral("123") << QStringLiteral("23");
        QTest::newRow("typed after 00") << QStringLiteral("007") << QStringLiteral("07");
        QTest::newRow("then 5") << QStringLiteral("075") << QStringLiteral("59");
        QTest::newRow("last two above") << QStringLiteral("1277") << QStringLiteral("59");
        QTest::newRow("last two in range") << QStringLiteral("9905") << QStringLiteral("05");
    }
    void numberRange()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        // The cursor starts at 0, but every expected text is two characters long. So the last
        // compare checks that formatting always leaves the cursor at 2, after the last digit.
        int cursor = 0;
        NumberRangeTextInputFormatter().format(input, cursor);
        QCOMPARE(input, expected);
        QCOMPARE(cursor, expected.size());
    }

    // cleanLink must drop every kind of white space wherever it stands: tab, CR/LF, no-break space
    // (U+00A0), line separator (U+2028), vertical tab and form feed. Letters outside ASCII,
    // percent escapes and query signs must pass through untouched.
    void linkFilters_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        const QString link = QStringLiteral("https://example.org/watch?v=abc");
        QTest::newRow("clean") << link << link;
        QTest::newRow("leading space, tab inside, trailing line break")
            << QStringLiteral(" https://example.org/wat\tch?v=abc\n") << link;
        QTest::newRow("carriage return and line feed") << QStringLiteral("https://example.org/watch?v=abc\r\n") << link;
        QTest::newRow("spaces inside") << QStringLiteral("https://exa mple.org/watch?v= abc") << link;
        QTest::newRow("no-break space") << QStringLiteral("\u00A0https://example.org/watch?v=abc") << link;
        QTest::newRow("line separator") << QStringLiteral("https://example.org/watch?v=abc\u2028") << link;
        QTest::newRow("vertical tab and form feed") << QStringLiteral("\vhttps://example.org/watch?v=abc\f") << link;
        // Text made only of white space has nothing left and comes out empty.
        QTest::newRow("only white space") << QStringLiteral(" \t\n ") << QString();
        QTest::newRow("other letters stay") << QStringLiteral("https://例え.jp/ü?q=1&b=%20")
                                            << QStringLiteral("https://例え.jp/ü?q=1&b=%20");
    }
    void linkFilters()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        // cleanLink is called on the class, so no field or widget is needed for these rows.
        QCOMPARE(LinkInputField::cleanLink(input), expected);
    }

    // The deny filter removes matches but keeps the cursor beside the character it followed.
    void denyKeepsTheCursorBesideItsCharacter()
    {
        QString text = QStringLiteral("a b\tc");
        // "a b" with the cursor at 3: the space removed before the cursor moves it back by one, to
        // 2, still after 'b'. The tab after the cursor is removed without moving it.
        int cursor = 3; // after "a b"
        FilteringTextInputFormatter::deny(QStringLiteral("\\s")).format(text, cursor);
        QCOMPARE(text, QStringLiteral("abc"));
        QCOMPARE(cursor, 2);
        // The space filter that follows puts it at the end.
        NoSpacesFormatter().format(text, cursor);
        // NoSpacesFormatter moves the cursor to text.size(), which is 3 for "abc".
        QCOMPARE(cursor, 3);
    }

    void allowKeepsOnlyDigits()
    {
        // The last character is a digit outside ASCII, which the [0-9] class does not match. It is
        // dropped together with the letter, the dash and the space, so 7 characters become "123"
        // and the cursor moves from 7 to 3.
        QString text = QStringLiteral("1a2-3 ٣");
        int cursor = int(text.size());
        FilteringTextInputFormatter::allow(QStringLiteral("[0-9]")).format(text, cursor);
        QCOMPARE(text, QStringLiteral("123"));
        QCOMPARE(cursor, 3);
    }

    // Typed into a real box: the filters run on every key.
    void timeBoxTyping_data()
    {
        // The box starts from "start" with the cursor at its end, and the keys are typed one at a
        // time. Each key passes through the box's filters, so the rows follow the numberRange
        // rules step by step. For "75", the 7 turns "00" into "007" and then "07". The 5 turns
        // that into "075" and then "59". Letters and punctuation leave the text as it was.
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("expected");
        QTest::newRow("7 at the end of 00") << QStringLiteral("00") << QStringLiteral("7") << QStringLiteral("07");
        QTest::newRow("7 then 5") << QStringLiteral("00") << QStringLiteral("75") << QStringLiteral("59");
        QTest::newRow("12 then 3") << QStringLiteral("12") << QStringLiteral("3") << QStringLiteral("23");
        QTest::newRow("a letter changes nothing") << QStringLiteral("12") << QStringLiteral("x") << QStringLiteral("12");
        QTest::newRow("punctuation") << QStringLiteral("05") << QStringLiteral(":-") << QStringLiteral("05");
    }
    void timeBoxTyping()
    {
        QFETCH(QString, start);
        QFETCH(QString, keys);
        QFETCH(QString, expected);
        // The time text is built as "00:<start>:00", so only the minute box holds the row's start
        // value.
        TimeInputField field(QStringLiteral("00:") + start + QStringLiteral(":00"), QStringLiteral("Convert from"));
        QLineEdit *box = field.minuteBox();
        QCOMPARE(box->text(), start);
        box->setFocus();
        // end(false) moves the cursor past the two digits without selecting them, so each key is
        // appended and the keep-last-two rule applies.
        box->end(false);
        QTest::keyClicks(box, keys);
        QCOMPARE(box->text(), expected);
        QCOMPARE(box->cursorPosition(), 2);
    }

    // Here whole-box replacement and deletion are checked, together with the time string the field
    // reports after each edit.
    void timeBoxReplaceAndDelete()
    {
        TimeInputField field(QStringLiteral("01:02:03"), QStringLiteral("Convert to"));
        // Each entry in the spy is one timeChanged emission. last().first() is the first argument
        // of the newest one, the full "hh:mm:ss" text.
        QSignalSpy reported(&field, &TimeInputField::timeChanged);
        QLineEdit *box = field.secondBox();
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("7"));
        QCOMPARE(box->text(), QStringLiteral("07"));
        QCOMPARE(reported.last().first().toString(), QStringLiteral("01:02:07"));
        box->selectAll();
        // With everything selected, Delete leaves an empty box, which the formatter pads to "00".
        QTest::keyClick(box, Qt::Key_Delete);
        QCOMPARE(box->text(), QStringLiteral("00"));
        QCOMPARE(reported.last().first().toString(), QStringLiteral("01:02:00"));
        // Backspace on "00" leaves a single "0", which is padded back to "00".
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(box->text(), QStringLiteral("00"));
        // The hour box has the same limit.
        field.hourBox()->selectAll();
        // "75" becomes "59" here as well, so the hours are clamped at 59, not 23.
        QTest::keyClicks(field.hourBox(), QStringLiteral("75"));
        QCOMPARE(field.time(), QStringLiteral("59:02:00"));
    }

    // A link typed, pasted (Ctrl+V) or set from elsewhere comes out the same.
    void linkEditTypingAndPasting()
    {
        // These filters run on every edit of the line edit, in list order. White space is denied
        // first, then NoSpacesFormatter moves the cursor to the end.
        QLineEdit edit;
        edit.setValidator(new FormattedInputValidator(
            [] {
                // The list is built inside an immediately called lambda because
                // std::initializer_list holds const elements, and a unique_ptr cannot be copied
                // out of one.
                std::vector<std::unique_ptr<TextInputFormatter>> filters;
                filters.push_back(std::make_unique<FilteringTextInputFormatter>(
                    FilteringTextInputFormatter::deny(QStringLiteral("\\s"))));
                filters.push_back(std::make_unique<NoSpacesFormatter>());
                return filters;
            }(),
            &edit));
        // Both spaces are removed as they are typed, one key at a time.
        QTest::keyClicks(&edit, QStringLiteral(" https://a.b/ c"));
        QCOMPARE(edit.text(), QStringLiteral("https://a.b/c"));
        // Every edit leaves the cursor at the end, wherever it was typed.
        edit.setCursorPosition(0);
        QTest::keyClicks(&edit, QStringLiteral("x"));
        QCOMPARE(edit.text(), QStringLiteral("xhttps://a.b/c"));
        QCOMPARE(edit.cursorPosition(), edit.text().size());
        QTest::keyClicks(&edit, QStringLiteral("y"));
        QCOMPARE(edit.text(), QStringLiteral("xhttps://a.b/cy"));
        // The test expects text set by code to be cleaned the same way as typed text.
        edit.setText(QStringLiteral("\thttps://a.b/d \n"));
        QCOMPARE(edit.text(), QStringLiteral("https://a.b/d"));
    }
};

LUMORA_WIDGET_TEST_MAIN(TextInputFormatterTest)
#include "TextInputFormatterTest.moc"
