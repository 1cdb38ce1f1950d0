// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReleaseFixtures.h"

#include "LocalMediaServer.h"
#include "UpdateFixtures.h"

#include "data/StorageService.h"
#include "update/ToolSettings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace {
// gpg talks to nobody but its agent, so waiting for it blocks no server of the test.
bool runGpg(const QString &home, const QStringList &arguments, const QByteArray &input, QByteArray *output,
            QString *error)
{
    QProcess gpg;
    // Every call runs against `home` in batch mode with no terminal, and the passphrase is taken
    // from the command line (loopback pinentry) instead of from a prompt; the caller's arguments
    // follow these fixed options.
    gpg.start(QStringLiteral("gpg"), QStringList{QStringLiteral("--homedir"), home, QStringLiteral("--batch"),
                                                 QStringLiteral("--no-tty"), QStringLiteral("--pinentry-mode"),
                                                 QStringLiteral("loopback"), QStringLiteral("--passphrase"), QString()} +
                                         arguments);
    // A missing or unstartable gpg ends here after at most 10 s, with QProcess's reason in
    // `error`.
    if (!gpg.waitForStarted(10000)) {
        if (error)
            *error = QStringLiteral("gpg cannot start: ") + gpg.errorString();
        return false;
    }
    // The input is written in full, then the write channel is closed so gpg sees the end of it; a
    // command that reads standard input, such as --detach-sign, would otherwise wait until the 60
    // s limit.
    gpg.write(input);
    gpg.closeWriteChannel();
    // A timeout, a crash and a non-zero exit code all count as failure; the error names the gpg
    // arguments and carries gpg's standard error.
    if (!gpg.waitForFinished(60000) || gpg.exitStatus() != QProcess::NormalExit || gpg.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("gpg %1 failed: %2").arg(arguments.join(QLatin1Char(' ')),
                                                            QString::fromLocal8Bit(gpg.readAllStandardError()));
        // kill and the short wait keep a gpg that is still running after the timeout from
        // outliving the call.
        gpg.kill();
        gpg.waitForFinished(5000);
        return false;
    }
    // Standard output is read only on success, so on failure `output` keeps whatever it held
    // before.
    if (output)
        *output = gpg.readAllStandardOutput();
    return true;
}

QString sha256Hex(const QByteArray &bytes)
{
    // toHex gives lower-case hex. Both checksum lists below use this form, in the same layout as
    // sha256sum output.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}
} // namespace

OpenPgpTestKey::~OpenPgpTestKey()
{
    // An object whose create was never called has no home, so there is no agent to stop.
    if (m_home.isEmpty())
        return;
    // gpg starts a gpg-agent for each home directory on demand. Killing it here ends the
    // background process that would otherwise keep running after the test's temporary folder is
    // gone.
    QProcess::execute(QStringLiteral("gpgconf"),
                      {QStringLiteral("--homedir"), m_home, QStringLiteral("--kill"), QStringLiteral("gpg-agent")});
}

bool OpenPgpTestKey::create(const QString &folder, QString *error)
{
    // The home lies inside `folder`, so it goes away with the test's folder; mkpath also succeeds
    // when the directory already exists.
    m_home = folder + QStringLiteral("/gnupg");
    // gpg expects its home to be private, so it is set to owner-only access (0700).
    if (!QDir().mkpath(m_home) ||
        !QFile::setPermissions(m_home, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        if (error)
            *error = QStringLiteral("cannot create ") + m_home;
        return false;
    }
    QByteArray armored;
    // The two steps run in order: first an ed25519 key that can only sign and never expires, then
    // its public half exported armored into `armored`. If either fails, create returns false with
    // runGpg's message in `error`.
    if (!runGpg(m_home,
                {QStringLiteral("--quick-gen-key"), QStringLiteral("Lumora Test Releases <releases@example.invalid>"),
                 QStringLiteral("ed25519"), QStringLiteral("sign"), QStringLiteral("never")},
                {}, nullptr, error) ||
        !runGpg(m_home, {QStringLiteral("--armor"), QStringLiteral("--export")}, {}, &armored, error))
        return false;
    // The public key file lies beside the gpg home under a fixed name. configure hands this path
    // to the settings as ytdlpSigningKeyFile.
    m_publicKeyFile = folder + QStringLiteral("/release-key.asc");
    return writeFile(m_publicKeyFile, armored);
}

// gpg signs with the home's only key. "--output -" sends the binary detached signature to standard
// output, which runGpg hands back.
QByteArray OpenPgpTestKey::sign(const QByteArray &data) const
{
    QByteArray signature;
    QString error;
    // On failure qFatal ends the test process at once, so callers never receive an empty
    // signature.
    if (!runGpg(m_home, {QStringLiteral("--detach-sign"), QStringLiteral("--output"), QStringLiteral("-")}, data,
                &signature, &error))
        qFatal("%s", qPrintable(error));
    return signature;
}

// Only references are kept, so the server and the key must outlive these pages. The three tags
// stay empty until a publish call sets them.
ReleasePages::ReleasePages(LocalMediaServer &server, const OpenPgpTestKey &key) : m_server(server), m_key(key) {}

QString ReleasePages::ytDlpBasePath(YtDlpChannel channel)
{
    // Nightly builds live under a repository path of their own; every other channel maps to the
    // stable path.
    return channel == YtDlpChannel::nightly ? QStringLiteral("/yt-dlp/yt-dlp-nightly-builds/releases")
                                            : QStringLiteral("/yt-dlp/yt-dlp/releases");
}

QString ReleasePages::ytDlpBase(YtDlpChannel channel) const
{
    // The path becomes a full URL on the local server's address and port.
    return m_server.url(ytDlpBasePath(channel)).toString();
}

QString ReleasePages::denoBase() const
{
    return m_server.url(QStringLiteral("/denoland/deno/releases")).toString();
}

// The settings receive full base URLs on the local server, so the code under test downloads from
// here instead of from the real release sites.
void ReleasePages::configure(StorageService &storage) const
{
    // storage.write takes std::string, hence the toStdString conversions.
    storage.write(ToolSettingsKey::ytdlpReleaseUrl, ytDlpBase().toStdString());
    storage.write(ToolSettingsKey::ytdlpNightlyReleaseUrl, ytDlpBase(YtDlpChannel::nightly).toStdString());
    storage.write(ToolSettingsKey::denoReleaseUrl, denoBase().toStdString());
    storage.write(ToolSettingsKey::ytdlpSigningKeyFile, m_key.publicKeyFile().toStdString());
    // ToolSettings works over the same storage. Automatic updates are switched on after every
    // address already points here.
    ToolSettings(storage).setAutoUpdateTools(true);
}

QString ReleasePages::ytDlpFilePath(const QString &file, YtDlpChannel channel) const
{
    // The tag is the version last published on that channel. Example: after publishing version
    // 2025.01.01 on stable, ytDlpFilePath("SHA2-256SUMS") gives
    // "/yt-dlp/yt-dlp/releases/download/2025.01.01/SHA2-256SUMS".
    return ytDlpBasePath(channel) + QStringLiteral("/download/%1/%2")
                                        .arg(channel == YtDlpChannel::nightly ? m_nightlyTag : m_ytDlpTag, file);
}

QString ReleasePages::denoFilePath(const QString &file) const
{
    // Deno tags carry the "v" that publishDeno puts in front of the version.
    return QStringLiteral("/denoland/deno/releases/download/%1/%2").arg(m_denoTag, file);
}

void ReleasePages::publish(const QString &basePath, const QString &tag, const QString &file, const QByteArray &bytes)
{
    // Example: base "/denoland/deno/releases", tag "v2.1.0" and file
    // "deno-x86_64-unknown-linux-gnu.zip" give
    // "/denoland/deno/releases/download/v2.1.0/deno-x86_64-unknown-linux-gnu.zip".
    const QString release = basePath + QStringLiteral("/download/") + tag + QLatin1Char('/') + file;
    m_server.addBytes(release, bytes, QByteArrayLiteral("application/octet-stream"));
    // The "latest" route redirects to the full URL of the tagged file, so a client that follows
    // the redirect downloads the bytes just added.
    m_server.addRedirect(basePath + QStringLiteral("/latest/download/") + file, m_server.url(release));
}

// The version is stored as the channel's tag first, so that ytDlpFilePath names this release. Then
// the program, the SHA2-256SUMS list and the list's signature are published under that tag.
void ReleasePages::publishYtDlp(const PublishedYtDlp &release)
{
    (release.channel == YtDlpChannel::nightly ? m_nightlyTag : m_ytDlpTag) = release.version;
    const QString base = ytDlpBasePath(release.channel);
    // Each line of the list is "<hex digest>, two spaces, file name". The two other builds get
    // digests of fixed text, not of real programs.
    QByteArray list;
    // Other programs of the release come first, as in the real list.
    list += sha256Hex("windows build").toLatin1() + "  yt-dlp.exe\n";
    // With `listed` false, the list holds only the other two builds, so the asset has no digest at
    // all. With listedBytes set, the digest is of those bytes and does not match the program that
    // is served.
    if (release.listed)
        list += sha256Hex(release.listedBytes.value_or(release.program)).toLatin1() + "  " +
                release.assetName.toUtf8() + '\n';
    // The asset's line sits between the other two, so a reader has to find it by name rather than
    // by its position.
    list += sha256Hex("macos build").toLatin1() + "  yt-dlp_macos\n";
    publish(base, release.version, release.assetName, release.program);
    publish(base, release.version, QStringLiteral("SHA2-256SUMS"), list);
    // The signature covers exactly the list bytes that are served. A given `signer` produces a
    // real signature, but from a key other than the one configure points the settings at.
    publish(base, release.version, QStringLiteral("SHA2-256SUMS.sig"), (release.signer ? *release.signer : m_key).sign(list));
}

void ReleasePages::publishDeno(const QString &version, const QByteArray &archive,
                               const std::optional<QByteArray> &listedBytes, const QString &target)
{
    // Example: version "2.1.0" gives tag "v2.1.0" and the archive route
    // ".../download/v2.1.0/deno-<target>.zip".
    m_denoTag = QStringLiteral("v") + version;
    const QString base = QStringLiteral("/denoland/deno/releases");
    const QString name = QStringLiteral("deno-") + target + QStringLiteral(".zip");
    publish(base, m_denoTag, name, archive);
    // The .sha256sum file holds one line for the archive. With listedBytes given, that line
    // carries a digest the served archive does not have.
    publish(base, m_denoTag, name + QStringLiteral(".sha256sum"),
            sha256Hex(listedBytes.value_or(archive)).toLatin1() + "  " + name.toUtf8() + '\n');
}

QByteArray StandIn::ytDlp(const QString &version, const QString &argumentLog, const RuntimeMinimums &minimums)
{
    // The --version answer comes first and exits, so that call is neither logged nor passed on to
    // the real yt-dlp.
    QByteArray script = "#!/bin/sh\nif [ \"$1\" = --version ]; then echo '" + version.toUtf8() + "'; exit 0; fi\n";
    // Every other call appends its arguments to the log, one per line, and then a "--" line.
    if (!argumentLog.isEmpty())
        script += "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + argumentLog.toUtf8() + "'\necho -- >> '" +
                  argumentLog.toUtf8() + "'\n";
    // Versions are compared as strings, which orders versions written in the same YYYY.MM.DD form.
    // The added part acts only when -v is among the arguments. Each --js-runtimes value is split
    // as kind:path, and a runtime is listed only if its --version succeeds and prints something.
    // older compares dotted parts one by one, with a missing part counting as 0: node 20.20.2
    // against minimum 22.0.0 gives 20 < 22, so the runtime is marked "(unsupported)". Without an
    // http(s) link, the script exits 2 after the header lines.
    if (version >= QLatin1String("2025.11.12")) {
        // The lines of yt-dlp 2026.08.19's print_debug_header: a runtime that does not run is
        // left out ("none" when nothing is left), one below its minimum is "(unsupported)".
        // Shell built-ins only: the machine's PATH may hold nothing but the tools.
        script += "older() { a=$1; b=$2\n"
                  "  while [ -n \"$a$b\" ]; do x=${a%%.*}; y=${b%%.*}\n"
                  "    if [ \"$a\" = \"$x\" ]; then a=''; else a=${a#*.}; fi\n"
                  "    if [ \"$b\" = \"$y\" ]; then b=''; else b=${b#*.}; fi\n"
                  "    [ \"${x:-0}\" -lt \"${y:-0}\" ] && return 0; [ \"${x:-0}\" -gt \"${y:-0}\" ] && return 1\n"
                  "  done; return 1; }\n"
                  "case \" $* \" in *\" -v \"*)\n"
                  "  said=''; prev=''; link=''\n"
                  "  for a in \"$@\"; do\n"
                  "    case $a in http://*|https://*) link=$a ;; esac\n"
                  "    if [ \"$prev\" = --js-runtimes ]; then\n"
                  "      kind=${a%%:*}; path=${a#*:}\n"
                  "      if out=$(\"$path\" --version 2>&1) && [ -n \"$out\" ]; then\n"
                  "        first=$(printf '%s\\n' \"$out\" | { read -r line; printf '%s' \"$line\"; })\n"
                  "        case $kind in\n"
                  "          deno) v=${first#deno }; v=${v%% *}; min='" + minimums.deno.toUtf8() + "' ;;\n"
                  "          node) v=${first#v}; v=${v%% *}; min='" + minimums.node.toUtf8() + "' ;;\n"
                  "          *) v=${first%% *}; min='" + minimums.bun.toUtf8() + "' ;;\n"
                  "        esac\n"
                  "        entry=\"$kind-$v\"\n"
                  "        if older \"$v\" \"$min\"; then entry=\"$entry (unsupported)\"; fi\n"
                  "        said=\"${said:+$said, }$entry\"\n"
                  "      fi\n"
                  "    fi\n"
                  "    prev=$a\n"
                  "  done\n"
                  "  echo '[debug] yt-dlp version stable@" + version.toUtf8() + " from yt-dlp/yt-dlp [594bd50c2]' >&2\n"
                  "  echo \"[debug] JS runtimes: ${said:-none}\" >&2\n"
                  "  echo '[debug] Proxy map: {}' >&2\n"
                  "  if [ -z \"$link\" ]; then\n"
                  "    printf '\\nUsage: yt-dlp [OPTIONS] URL [URL...]\\n\\nyt-dlp: error: You must provide at least one URL.\\n"
                  "Type yt-dlp --help to see a list of all options.\\n' >&2\n"
                  "    exit 2\n"
                  "  fi ;;\n"
                  "esac\n";
    }
    // An old yt-dlp stops at an option it does not know: the runtime goes no further.
    script += "skip=0; for a in \"$@\"; do shift; if [ $skip = 1 ]; then skip=0; continue; fi\n"
              "  if [ \"$a\" = --js-runtimes ]; then skip=1; continue; fi; set -- \"$@\" \"$a\"; done\n"
              "exec '" + QStandardPaths::findExecutable(QStringLiteral("yt-dlp")).toUtf8() + "' \"$@\"\n";
    // The closing part drops every --js-runtimes and the value after it by rebuilding the
    // positional arguments, then execs the real yt-dlp. Its path is looked up on PATH when the
    // script is made, not when it runs.
    return script;
}

QByteArray StandIn::silentRuntime(const QString &callLog)
{
    // Each start appends its arguments to callLog and then sleeps for ten minutes, so a caller
    // waiting for an answer has to give up on its own.
    return "#!/bin/sh\necho \"$*\" >> '" + callLog.toUtf8() + "'\nexec sleep 600\n";
}

QByteArray StandIn::broken()
{
    // Whatever the arguments, the script prints a message on standard error and exits with code 3.
    return QByteArrayLiteral("#!/bin/sh\necho 'this build is broken' >&2\nexit 3\n");
}

QByteArray StandIn::deno(const QString &version)
{
    return "#!/bin/sh\necho 'deno " + version.toUtf8() + " (stable, release, x86_64-unknown-linux-gnu)'\n"
                                                          "echo 'v8 13.0'\necho 'typescript 5.6'\n";
}

QByteArray StandIn::node(const QString &version)
{
    return "#!/bin/sh\necho 'v" + version.toUtf8() + "'\n";
}

bool StandIn::install(const QString &path, const QByteArray &script)
{
    // A failed write returns before any permission is changed.
    if (!writeFile(path, script))
        return false;
    // The mode is 0755: the owner may write, and everyone may read and run the script.
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                           QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}
