// SPDX-License-Identifier: GPL-3.0-or-later
#include "CookiesCommand.h"

#include "CliContext.h"
#include "cookies/BrowserProfiles.h"
#include "cookies/CookieCheck.h"
#include "cookies/CookieSettings.h"
#include "cookies/CookieSignIn.h"
#include "data/StorageService.h"
#include "registry/ServiceRegistry.h"
#include "startup/CoreStartup.h"
#include "update/ToolLocator.h"
#include "util/ShellQuoting.h"

#include <QDir>
#include <QUrl>
#include <algorithm>

namespace {
// Printed for --help or -h anywhere in the command's arguments.
QString usage()
{
    return QStringLiteral(
        "Usage: lumora cookies [from-browser NAME[:PROFILE] | import FILE | check [URL] | forget |\n"
        "                       sites [add HOST | remove HOST]]\n"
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
        "  forget                       uses no cookies any more and deletes the imported copy\n"
        "  sites                        the sites the cookies are given to\n"
        "  sites add HOST               gives them to this site (and the names below it) too\n"
        "  sites remove HOST            no longer gives them to this site\n");
}

// One action and how many arguments may follow its name. run() checks the count before the engine
// starts.
struct Action
{
    QString name;
    // Lower bound, inclusive, on the arguments after the action name. With most, it sets the range
    // run() accepts.
    qsizetype fewest; // arguments after the action's name
    qsizetype most;
    QString takes;    // for the usage error
};

// Built once on first use. The lookup in run() goes through this list by name.
const QList<Action> &actions()
{
    static const QList<Action> known{
        {QStringLiteral("from-browser"), 1, 1, QStringLiteral("one argument (NAME[:PROFILE])")},
        {QStringLiteral("import"), 1, 1, QStringLiteral("one argument (the file)")},
        {QStringLiteral("check"), 0, 1, QStringLiteral("at most one argument (a link)")},
        {QStringLiteral("forget"), 0, 0, QStringLiteral("no arguments")},
        {QStringLiteral("sites"), 0, 2, QStringLiteral("no arguments, or add or remove and a host name")},
    };
    return known;
}
} // namespace

QCoro::Task<int> CookiesCommand::run(QStringList arguments)
{
    CliContext &cli = context();
    // Help wins wherever it stands, so "cookies import --help" prints the usage and imports
    // nothing.
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
        cli.out() << usage();
        co_return 0;
    }
    // With no arguments this is empty, and the command shows the current choice.
    const QString action = arguments.value(0);
    const auto found = std::find_if(actions().cbegin(), actions().cend(),
                                    [&action](const Action &known) { return known.name == action; });
    // An empty action is allowed through: it means "show the choice".
    if (!action.isEmpty() && found == actions().cend())
        co_return cli.usageError(QStringLiteral("unknown action '%1'").arg(action), QStringLiteral("cookies"));
    // With no arguments given is -1. The count is not checked then, because found is the end.
    // Example: "sites add example.org" gives 2, within 0..2.
    const qsizetype given = arguments.size() - 1;
    if (found != actions().cend() && (given < found->fewest || given > found->most))
        co_return cli.usageError(QStringLiteral("'cookies %1' takes %2").arg(action, found->takes), QStringLiteral("cookies"));
    // A bad link is refused before the engine starts, so the library is not opened for a usage
    // error.
    if (action == QLatin1String("check") && given == 1 && !isCheckableLink(arguments.at(1)))
        co_return cli.usageError(QStringLiteral("'%1' is not a web link (http or https)").arg(arguments.at(1)),
                                 QStringLiteral("cookies"));
    // false: records of downloads left running stay as they are, since this command does not
    // download.
    if (!cli.startEngine(false))
        co_return 1;
    if (action == QLatin1String("from-browser"))
        co_return fromBrowser(arguments.at(1));
    if (action == QLatin1String("import"))
        co_return importFile(arguments.at(1));
    if (action == QLatin1String("forget"))
        co_return forget();
    if (action == QLatin1String("sites"))
        co_return sites(arguments.mid(1));
    // Only check waits, because it runs yt-dlp. The other actions finish synchronously.
    if (action == QLatin1String("check")) {
        auto checking = check(arguments.value(1));
        co_return co_await checking;
    }
    // No action: show what is in use.
    co_return showChoice();
}

bool CookiesCommand::isCheckableLink(const QString &link)
{
    if (link.trimmed() == QLatin1String(CookieCheck::youtubeHistory))
        return true;
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

int CookiesCommand::showChoice()
{
    QTextStream &out = context().out();
    const CookieChoice choice = context().registry().get<CookieSignIn>()->choice();
    // An imported file is reported ahead of a browser when both are set.
    if (!choice.file.isEmpty())
        out << "In use: the imported cookies.txt (" << choice.file << ")" << Qt::endl;
    else if (!choice.fromBrowser.isEmpty())
        out << "In use: the cookies of " << choice.fromBrowser << Qt::endl;
    else
        out << "In use: none" << Qt::endl;
    out << "For:    " << choice.sites.join(QStringLiteral(", ")) << Qt::endl << Qt::endl;
    const QList<BrowserProfile> profiles = CookieSignIn::profiles();
    out << (profiles.isEmpty() ? "No browser profile found." : "Browser profiles found:") << Qt::endl;
    // Each profile comes with a ready-to-paste command. The specification is shell-quoted so names
    // with spaces survive.
    for (const BrowserProfile &profile : profiles)
        out << "  " << profile.label() << Qt::endl
            << "    lumora cookies from-browser " << ShellQuoting::quote(profile.specification()) << Qt::endl;
    return 0;
}

int CookiesCommand::fromBrowser(const QString &specification)
{
    try {
        // Only SignInError is caught here. Any other exception is not turned into a message by
        // this method.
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
        // A relative path is made absolute against the current directory before it is handed over.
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
    // The tools are refreshed first, so currentToolPaths() reflects the yt-dlp and runtime found
    // now.
    co_await lookAt;
    const ToolPaths tools = CoreStartup::currentToolPaths(*cli.registry().get<ToolLocator>());
    auto checking = CookieCheck::run(tools, link);
    const CookieCheck::Result result = co_await checking;
    // Only a working sign-in goes to standard output with status 0. Every other outcome goes to
    // standard error with status 1.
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
    try {
        // The success line is printed only when forget() did not throw.
        context().registry().get<CookieSignIn>()->forget();
    } catch (const SignInError &error) {
        return context().failure(QString::fromUtf8(error.what()));
    }
    context().out() << "No cookies are used any more." << Qt::endl;
    return 0;
}

int CookiesCommand::sites(const QStringList &arguments)
{
    CliContext &cli = context();
    StorageService &storage = *cli.registry().get<StorageService>();
    CookieSettings settings(storage);
    // Read even when no change is asked for, so the plain "sites" form just prints it.
    QStringList sites = settings.sites();
    if (!arguments.isEmpty()) {
        const QString verb = arguments.at(0);
        // This is checked again here because run() lets one argument through, such as "sites add"
        // or "sites foo", and both are refused here.
        if ((verb != QLatin1String("add") && verb != QLatin1String("remove")) || arguments.size() != 2)
            return cli.usageError(QStringLiteral("'cookies sites' takes no arguments, or add or remove and a host name"),
                                  QStringLiteral("cookies"));
        const std::optional<QString> host = CookieSettings::hostOf(arguments.at(1));
        // A value hostOf() does not accept is a failure (status 1), not a usage error.
        if (!host)
            return cli.failure(QStringLiteral("'%1' is not a host name (such as www.example.org)").arg(arguments.at(1)));
        // Adding a host already listed adds nothing. Removing takes away every copy, and removing
        // an absent host still writes the list back.
        if (verb == QLatin1String("add") && !sites.contains(*host))
            sites.append(*host);
        else if (verb == QLatin1String("remove"))
            sites.removeAll(*host);
        settings.setSites(sites);
        // Flushed so the change is stored before the command ends.
        storage.flush();
    }
    // Prints the list as just changed, not as read back from storage.
    if (sites.isEmpty())
        cli.out() << "The cookies are given to no site." << Qt::endl;
    else
        cli.out() << "The cookies are given to: " << sites.join(QStringLiteral(", ")) << Qt::endl;
    return 0;
}
