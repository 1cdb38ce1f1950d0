// SPDX-License-Identifier: GPL-3.0-or-later
#include "WidgetTestMain.h"
#include "window/AfterFirstFrame.h"

#include <QEvent>
#include <QTest>
#include <QWidget>

namespace {
// Notes the window's paints and the work in the order they come.
class Journal final : public QObject
{
public:
    QStringList entries;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            entries.append(QStringLiteral("paint"));
        return false;
    }
};
} // namespace

// Work that waits for a window's first frame.
class AfterFirstFrameTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theWorkWaitsForTheFirstPaintAndRunsOnce()
    {
        QWidget window;
        window.resize(200, 100);
        Journal journal;
        window.installEventFilter(&journal);
        AfterFirstFrame::run(&window, [&journal] { journal.entries.append(QStringLiteral("work")); });
        // Not shown yet: however long the event loop runs, nothing is done.
        QTest::qWait(50);
        QVERIFY(journal.entries.isEmpty());

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(journal.entries.contains(QStringLiteral("work")));
        QCOMPARE(journal.entries.first(), QStringLiteral("paint"));
        // Later frames do not run it again.
        window.repaint();
        window.update();
        QTest::qWait(50);
        QCOMPARE(journal.entries.count(QStringLiteral("work")), 1);
    }

    void aWindowGoneBeforeItsFrameTakesTheWorkWithIt()
    {
        bool ran = false;
        auto *window = new QWidget;
        AfterFirstFrame::run(window, [&ran] { ran = true; });
        delete window;
        QTest::qWait(50);
        QVERIFY(!ran);
    }

    void withoutAWindowTheWorkRunsOnTheNextTurn()
    {
        bool ran = false;
        AfterFirstFrame::run(nullptr, [&ran] { ran = true; });
        QVERIFY(!ran);
        QTRY_VERIFY(ran);
    }
};

LUMORA_WIDGET_TEST_MAIN(AfterFirstFrameTest)
#include "AfterFirstFrameTest.moc"
