// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "util/ShellQuoting.h"

#include <QProcess>

// A quoted word is what a POSIX shell gives back, whatever it holds.
class ShellQuotingTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // quoted says whether quote has to change the word; only a word made of characters the shell
    // takes literally may come back bare.
    void theShellGivesTheWordBack_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("quoted");
        QTest::newRow("plain") << QStringLiteral("firefox:/home/me/.mozilla/a.default") << false;
        QTest::newRow("a link") << QStringLiteral("https://www.youtube.com/watch?v=a1&list=b;c") << true;
        QTest::newRow("single quote") << QStringLiteral("firefox:/home/me/john's.default") << true;
        QTest::newRow("spaces and dollars") << QStringLiteral("a $HOME `id` \"x\" \\ b") << true;
        QTest::newRow("glob and tilde") << QStringLiteral("~/[a]*?") << true;
        QTest::newRow("not ascii") << QStringLiteral("vidéo/東京") << true;
        // An empty word still has to be quoted so the shell sees it as one argument.
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("line break") << QStringLiteral("a\nb") << true;
    }

    void theShellGivesTheWordBack()
    {
        QFETCH(QString, word);
        QFETCH(bool, quoted);
        const QString text = ShellQuoting::quote(word);
        QCOMPARE(text != word, quoted);
        QProcess shell;
        // The quoted text is pasted into a shell command line, so the shell itself undoes the
        // quoting; printf %s adds no newline, which keeps the comparison exact even for the
        // line-break row.
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf %s ") + text});
        QVERIFY(shell.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(shell.readAllStandardOutput()), word);
    }
};

LUMORA_TEST_MAIN(ShellQuotingTest)
#include "ShellQuotingTest.moc"
