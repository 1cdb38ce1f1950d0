// SPDX-License-Identifier: GPL-3.0-or-later
#include "CookiesCommand.h"

#include "CliContext.h"
#include "cookies/BrowserProfiles.h"
#include "cookies/CookieCheck.h"
#include "cookies/CookieSignIn.h"
#include "registry/ServiceRegistry.h"
#include "startup/CoreStartup.h"
#include "update/ToolLocator.h"

#include <QDir>

namespace {
QString usage()
{
    return QStringLiteral(
        "Usage: lumora cookies [from-browser NAME[:PROFILE] | import FILE | check [URL] | forget]\n"
        "\n"
        "Videos that need an account are fetched with the cookies of a browser you are signed in with,\n"
        "or of a cookies.txt file, and only for the sites of the setting cookieSites (YouTube unless\n"
        "changed). Without an action: the cookies in use and the browser profiles found here.\n"
        "\n"
        "  from-browser NAME[:PROFILE]  yt-dlp reads the cookies of this browser (firefox, chromium,\n"
        "                               chrome, brave, edge, vivaldi, opera) itself; PROFILE is a profile's\n"
        "                               name or folder (default: the one used last)\n"
        "  import FILE                  copies a cookies.txt in the Netscape format into the library\n"
        "  check [URL]                  asks the site for the link (default: YouTube's watch history)\n"
        "                               whether the cookies sign in\n"
        "  forget                       uses no cookies any more and deletes the imported copy\n");
}
} // namespace

QCoro::Task<int> CookiesCommand::run(QStringList arguments)
{
    CliContext &cli = context();
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
        cli.out() << usage();
        co_return 0;
    }
    const QString action = arguments.value(0);
    const qsizetype expected = action == QLatin1String("from-browser") || action == QLatin1String("import") ? 2 : 1;
    const bool known = action.isEmpty() || action == QLatin1String("from-browser") || action == QLatin1String("import") ||
                       action == QLatin1String("check") || action == QLatin1String("forget");
    if (!known)
        co_return cli.usageError(QStringLiteral("unknown action '%1'").arg(action), QStringLiteral("cookies"));
    if (action == QLatin1String("check") ? arguments.size() > 2 : !action.isEmpty() && arguments.size() != expected)
        co_return cli.usageError(QStringLiteral("'cookies %1' takes %2").arg(action,
                                     expected == 2 ? QStringLiteral("one argument") : QStringLiteral("no arguments")),
                                 QStringLiteral("cookies"));
    if (!cli.startEngine(false))
        co_return 1;
    if (action == QLatin1String("from-browser"))
        co_return fromBrowser(arguments.at(1));
    if (action == QLatin1String("import"))
        co_return importFile(arguments.at(1));
    if (action == QLatin1String("forget"))
        co_return forget();
    if (action == QLatin1String("check")) {
        auto checking = check(arguments.value(1));
        co_return co_await checking;
    }
    co_return showChoice();
}

int CookiesCommand::showChoice()
{
    QTextStream &out = context().out();
    const CookieChoice choice = context().registry().get<CookieSignIn>()->choice();
    if (!choice.file.isEmpty())
        out << "In use: the imported cookies.txt (" << choice.file << ")" << Qt::endl;
    else if (!choice.fromBrowser.isEmpty())
        out << "In use: the cookies of " << choice.fromBrowser << Qt::endl;
    else
        out << "In use: none" << Qt::endl;
    out << "For:    " << choice.sites.join(QStringLiteral(", ")) << Qt::endl << Qt::endl;
    const QList<BrowserProfile> profiles = CookieSignIn::profiles();
    out << (profiles.isEmpty() ? "No browser profile found." : "Browser profiles found:") << Qt::endl;
    for (const BrowserProfile &profile : profiles)
        out << "  " << profile.label() << Qt::endl << "    lumora cookies from-browser '" << profile.specification() << "'" << Qt::endl;
    return 0;
}

int CookiesCommand::fromBrowser(const QString &specification)
{
    try {
        const BrowserProfile profile = context().registry().get<CookieSignIn>()->useBrowser(specification);
        context().out() << "Signing in with " << profile.label() << " (" << profile.path << ")" << Qt::endl
                        << "Run 'lumora cookies check' to see whether the cookies work." << Qt::endl;
        return 0;
    } catch (const SignInError &error) {
        return context().failure(QString::fromUtf8(error.what()) + QStringLiteral("; nothing was changed"));
    }
}

int CookiesCommand::importFile(const QString &path)
{
    try {
        auto signIn = context().registry().get<CookieSignIn>();
        signIn->importFile(QDir::current().absoluteFilePath(path));
        context().out() << "Imported into " << signIn->importedPath() << " (readable by you only)" << Qt::endl
                        << "Run 'lumora cookies check' to see whether the cookies work." << Qt::endl;
        return 0;
    } catch (const SignInError &error) {
        return context().failure(QString::fromUtf8(error.what()) + QStringLiteral("; nothing was changed"));
    }
}

QCoro::Task<int> CookiesCommand::check(QString link)
{
    CliContext &cli = context();
    auto lookAt = cli.lookAtTools();
    co_await lookAt;
    const ToolPaths tools = CoreStartup::currentToolPaths(*cli.registry().get<ToolLocator>());
    auto checking = CookieCheck::run(tools, link);
    const CookieCheck::Result result = co_await checking;
    if (result.outcome == CookieCheck::Outcome::works) {
        cli.out() << result.message() << Qt::endl;
        co_return 0;
    }
    cli.err() << CliContext::program() << ": " << result.message() << Qt::endl;
    // yt-dlp's own line, when the sentence above was read from it.
    const bool fromYtDlp = result.outcome != CookieCheck::Outcome::failed && result.outcome != CookieCheck::Outcome::notSet &&
                           result.outcome != CookieCheck::Outcome::linkNeeded && result.outcome != CookieCheck::Outcome::otherSite;
    if (fromYtDlp && !result.detail.isEmpty())
        cli.err() << "yt-dlp: " << result.detail << Qt::endl;
    co_return 1;
}

int CookiesCommand::forget()
{
    context().registry().get<CookieSignIn>()->forget();
    context().out() << "No cookies are used any more." << Qt::endl;
    return 0;
}
