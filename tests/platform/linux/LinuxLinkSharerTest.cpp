// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "../../../src/platform/linux/LinuxLinkSharer.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QUrl>
#include <QUrlQuery>
#include <QElapsedTimer>
#include <memory>
#include <optional>

namespace {
// The error text of sending, or empty when it went through.
QCoro::Task<void> send(LinuxLinkSharer &sharer, QString title, QString link, std::shared_ptr<std::optional<QString>> result)
{
    // A failure inside sendByEmail surfaces when the task is awaited and is caught here as the
    // error text.
    try {
        auto sending = sharer.sendByEmail(title, link);
        co_await sending;
        *result = QString();
    } catch (const std::exception &error) {
        *result = QString::fromUtf8(error.what());
    }
}

// Returns nullopt only when 20 seconds pass with no result; an empty string means success and any
// other text is the error.
std::optional<QString> sendAndWait(LinuxLinkSharer &sharer, const QString &title, const QString &link)
{
    // Shared so the coroutine and this caller write and read the same optional.
    auto result = std::make_shared<std::optional<QString>>();
    // The task is not awaited here; its result arrives while qWait below spins the event loop
    // every 10 ms.
    send(sharer, title, link, result);
    QElapsedTimer clock;
    clock.start();
    while (!result->has_value() && clock.elapsed() < 20000)
        QTest::qWait(10);
    return *result;
}
} // namespace

// Sharing by e-mail hands one mailto: link to the desktop's opener, as one argument; an opener
// that fails is an error, not silence.
class LinuxLinkSharerTest : public QObject
{
    Q_OBJECT

    static QString writeOpener(const QString &folder, int exitCode)
    {
        const QString path = folder + QStringLiteral("/opener");
        QFile script(path);
        if (!script.open(QIODevice::WriteOnly))
            return {};
        // The script writes each argument on its own line to "args" beside itself, then exits with
        // the given code.
        script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args\"\nexit " +
                     QByteArray::number(exitCode) + "\n");
        script.close();
        // Adds owner execute to the existing permissions so the opener can be run.
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        return path;
    }

private Q_SLOTS:
    void mailtoLinkIsOneArgument()
    {
        const QString folder = makeTestFolder(QStringLiteral("share"));
        // The extra "--flag" must reach the opener unchanged, before the mailto link.
        LinuxLinkSharer sharer({writeOpener(folder, 0), QStringLiteral("--flag")});
        // Quotes, '&', ';' and '$(' check that the title is neither run through a shell nor left
        // unencoded in the query.
        const QString title = QStringLiteral("Song \"live\" & more; $(rm -rf ~)");
        // The '&' in the link would split the mailto query into two items if it were not
        // percent-encoded.
        const QString link = QStringLiteral("https://media.example/watch?v=1&list=2");
        QCOMPARE(sendAndWait(sharer, title, link), std::optional<QString>(QString()));
        QFile args(folder + QStringLiteral("/args"));
        QVERIFY(args.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(args.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Two lines: the flag and a single mailto argument, never split.
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.first(), QStringLiteral("--flag"));
        const QUrl mail(lines.last());
        QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
        const QUrlQuery query(mail);
        // Fully decoding the query must give back the exact title and link.
        QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), title);
        QCOMPARE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), link);
    }

    void failingOpenerIsAnError()
    {
        const QString folder = makeTestFolder(QStringLiteral("fails"));
        // An opener that exits with code 3 and one that cannot be started must both produce error
        // text.
        for (const QStringList &opener : {QStringList{writeOpener(folder, 3)}, QStringList{QStringLiteral("/nonexistent/opener")}}) {
            LinuxLinkSharer sharer(opener);
            const std::optional<QString> error = sendAndWait(sharer, QStringLiteral("t"), QStringLiteral("https://a/"));
            // An empty optional would mean a timeout and an empty string a success; both fail
            // here, and the message names the opener.
            QVERIFY2(error && !error->isEmpty(), qPrintable(opener.first()));
        }
    }
};

LUMORA_TEST_MAIN(LinuxLinkSharerTest)
#include "LinuxLinkSharerTest.moc"
