// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrivateSessionBus.h"
#include "TestEnvironment.h"
#include "services/ScreenAwakeService.h"

#include <QDBusConnection>
#include <QDBusMessage>

// The screen keeper against a screen saver service of the test's own on a private bus: one
// inhibition while wanted, let go when released, and calls faster than the service answers
// (play, pause) leave nothing held.
namespace {
// Exported on the private bus under the org.freedesktop.ScreenSaver interface. It counts every
// Inhibit call and keeps the cookies not yet handed back, so a test can check both how often the
// keeper asked and how many inhibitions are still held.
class FakeScreenSaver final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    // Cookies handed out and not yet passed to UnInhibit. The tests compare its size: 1 while the
    // screen is held, 0 once everything is let go.
    QList<uint> held;
    int inhibitCalls = 0;
    // Incremented before each use, so the first cookie of a run is 71 and every later one differs
    // from it.
    uint nextCookie = 70;
    // When set, Inhibit answers only once told (the service is slow).
    bool slow = false;
    // Replies held back while slow is set. The test sends them itself through m_serviceConnection,
    // and so decides when the keeper learns its cookie.
    QList<QDBusMessage> waiting;

public Q_SLOTS:
    // The cookie counts as held from the moment of the call, even when the reply is delayed. A
    // keeper that lets go before the answer arrives must therefore still UnInhibit that cookie
    // afterwards for held to empty. With a delayed reply set, QtDBus ignores the return value and
    // only the queued reply is sent.
    uint Inhibit(const QString &application, const QString &reason, const QDBusMessage &message)
    {
        Q_UNUSED(application)
        Q_UNUSED(reason)
        ++inhibitCalls;
        held.append(++nextCookie);
        if (slow) {
            message.setDelayedReply(true);
            waiting.append(message.createReply(nextCookie));
        }
        return nextCookie;
    }
    // Removes every copy of the cookie. An unknown cookie leaves held unchanged.
    void UnInhibit(uint cookie) { held.removeAll(cookie); }
};
} // namespace

class ScreenAwakeServiceTest : public QObject
{
    Q_OBJECT
    PrivateSessionBus m_bus;
    FakeScreenSaver m_saver;
    // QDBusConnection cannot be default-built, so it starts as a named, unconnected connection and
    // is replaced in initTestCase.
    QDBusConnection m_serviceConnection{QStringLiteral("unset")};

private Q_SLOTS:
    // isAvailable is checked both before and after the name is registered, so the test expects it
    // to reflect the bus at the moment of the call.
    void initTestCase()
    {
        if (!m_bus.start())
            QSKIP("dbus-daemon is not available");
        QVERIFY(!ScreenAwakeService::isAvailable());
        // A connection of its own to the private bus. It owns the well-known name and later sends
        // the held replies.
        m_serviceConnection = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("screensaver"));
        QVERIFY(m_serviceConnection.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
        QVERIFY(m_serviceConnection.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &m_saver,
                                                   QDBusConnection::ExportAllSlots));
        QVERIFY(ScreenAwakeService::isAvailable());
    }

    // m_saver lives for the whole test case, so its counters are reset before each test function
    // and before each data row.
    void init()
    {
        m_saver.held.clear();
        m_saver.inhibitCalls = 0;
        m_saver.slow = false;
        m_saver.waiting.clear();
    }

    // A second keepAwake while already holding must not reach the service again. The 50 ms wait
    // gives any stray Inhibit time to arrive before the count is compared.
    void holdsOnceWhileWantedAndLetsGo()
    {
        ScreenAwakeService keeper;
        keeper.keepAwake(QStringLiteral("Playing a video"));
        QTRY_VERIFY(keeper.isKeepingAwake());
        keeper.keepAwake(QStringLiteral("Playing a video"));
        QTest::qWait(50);
        QCOMPARE(m_saver.inhibitCalls, 1);
        QCOMPARE(m_saver.held.size(), 1);
        // isKeepingAwake turns false at once, but the UnInhibit reaches the fake asynchronously,
        // hence QTRY_VERIFY.
        keeper.release();
        QVERIFY(!keeper.isKeepingAwake());
        QTRY_VERIFY(m_saver.held.isEmpty());
    }

    // Calls that come before the service answered: the last one wins.
    void callsBeforeTheAnswer_data()
    {
        QTest::addColumn<bool>("playedAgain");
        QTest::newRow("paused: nothing stays held") << false;
        QTest::newRow("paused and played again: held once") << true;
    }

    // The keeper's first Inhibit stays unanswered until the test sends its reply. release, and in
    // one row a new keepAwake, happen in between. In both rows only one Inhibit may be sent; the
    // row decides whether cookie 71 ends up kept or returned.
    void callsBeforeTheAnswer()
    {
        QFETCH(bool, playedAgain);
        m_saver.slow = true;
        ScreenAwakeService keeper;
        keeper.keepAwake(QStringLiteral("Playing a video"));
        QTRY_COMPARE(m_saver.waiting.size(), 1);
        keeper.release();
        if (playedAgain)
            keeper.keepAwake(QStringLiteral("Playing a video"));
        // Only once this reply arrives does the keeper learn the cookie, and only then can it
        // UnInhibit it.
        QVERIFY(m_serviceConnection.send(m_saver.waiting.takeFirst()));
        QTRY_COMPARE(keeper.isKeepingAwake(), playedAgain);
        QTRY_COMPARE(m_saver.held.size(), playedAgain ? 1 : 0);
        // A keepAwake made while the call is still pending must reuse it rather than issue a
        // second Inhibit.
        QCOMPARE(m_saver.inhibitCalls, 1);
        // In the "played again" row this returns the one held cookie; in the other row held is
        // already empty.
        keeper.release();
        QTRY_VERIFY(m_saver.held.isEmpty());
    }
};

LUMORA_TEST_MAIN(ScreenAwakeServiceTest)
#include "ScreenAwakeServiceTest.moc"
