// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/ReleaseSource.h"

#include "net/HttpClient.h"
#include "update/ChecksumList.h"
#include "update/SignatureVerifier.h"
#include "util/LogCategories.h"

#include <QDebug>

namespace {
[[noreturn]] void fail(const QString &message)
{
    // Every failure of this file reaches the caller as ReleaseError with this message.
    throw ReleaseError(message.toStdString());
}

QString withoutTrailingSlash(QString base)
{
    // Any number of trailing slashes is removed, so "base/" and "base//" both give "base" before
    // "/latest/download/" is added.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

// ".../download/<tag>/<file>" names the release the redirect led to.
QString releaseTag(const QUrl &url)
{
    const QStringList segments = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.size() < 3 || segments.at(segments.size() - 3) != QLatin1String("download"))
        return {};
    const QString tag = segments.at(segments.size() - 2);
    return tag == QLatin1String("latest") ? QString() : tag;
}

// The same release's file of another name.
QUrl sibling(const QUrl &url, const QString &name)
{
    QUrl result = url;
    QString path = url.path();
    // Everything up to and including the last slash is kept and the query is cleared:
    // ".../download/T/SHA2-256SUMS?x=1" with "yt-dlp_linux" gives ".../download/T/yt-dlp_linux".
    path.truncate(path.lastIndexOf(QLatin1Char('/')) + 1);
    result.setPath(path + name);
    result.setQuery(QString());
    return result;
}
} // namespace

ReleaseSource::ReleaseSource(HttpClient &http, YtDlpChannel ytDlpChannel, QString ytDlpBase, QString denoBase,
                             QByteArray ytDlpSigningKey)
    : m_http(http), m_ytDlpChannel(ytDlpChannel), m_ytDlpBase(withoutTrailingSlash(std::move(ytDlpBase))),
      m_denoBase(withoutTrailingSlash(std::move(denoBase))), m_ytDlpSigningKey(std::move(ytDlpSigningKey))
{
}

QString ReleaseSource::ytDlpAssetName(const QString &cpuArchitecture, bool python39Available)
{
    if (cpuArchitecture == QLatin1String("x86_64"))
        return QStringLiteral("yt-dlp_linux");
    if (cpuArchitecture == QLatin1String("arm64") || cpuArchitecture == QLatin1String("aarch64"))
        return QStringLiteral("yt-dlp_linux_aarch64");
    // Any other architecture gets the zip application only when Python 3.9 or later is there;
    // otherwise the name is empty, and latestYtDlp refuses that.
    return python39Available ? QStringLiteral("yt-dlp") : QString();
}

QString ReleaseSource::denoTarget(const QString &cpuArchitecture)
{
    if (cpuArchitecture == QLatin1String("x86_64"))
        return QStringLiteral("x86_64-unknown-linux-gnu");
    if (cpuArchitecture == QLatin1String("arm64") || cpuArchitecture == QLatin1String("aarch64"))
        return QStringLiteral("aarch64-unknown-linux-gnu");
    return {};
}

QString ReleaseSource::denoArchiveName(const QString &target)
{
    return QStringLiteral("deno-") + target + QStringLiteral(".zip");
}

QCoro::Task<ReleaseSource::Fetched> ReleaseSource::fetchSmall(QString tool, QString base, QString file)
{
    const QUrl url(base + QStringLiteral("/latest/download/") + file);
    // The address is checked after the path is joined to the base, so a base with another scheme
    // is refused before any request.
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("https"))
        fail(QStringLiteral("The %1 release address must be an https link: %2").arg(tool, base));
    HttpResponse response;
    try {
        // A transport error is turned into ReleaseError naming the file and the tool.
        response = co_await m_http.get(url);
    } catch (const HttpError &error) {
        fail(QStringLiteral("Cannot fetch %1 of the newest %2 release: %3").arg(file, tool, QString::fromUtf8(error.what())));
    }
    // The message shows the address the answer came from, without its query.
    if (response.status != 200)
        fail(QStringLiteral("Cannot fetch %1 of the newest %2 release: the server answered %3 for %4")
                 .arg(file, tool)
                 .arg(response.status)
                 .arg(response.url.toString(QUrl::RemoveQuery)));
    // The size is judged only after the whole body has arrived; anything over 1 MiB is refused.
    if (response.body.size() > maxListBytes)
        fail(QStringLiteral("%1 of the newest %2 release is far too large to be a digest list").arg(file, tool));
    co_return Fetched{response.body, response.url};
}

QCoro::Task<ReleaseAsset> ReleaseSource::latestYtDlp(QString assetName)
{
    // Messages name the channel when it is not the usual one.
    const QString tool = m_ytDlpChannel == YtDlpChannel::stable
                             ? QStringLiteral("yt-dlp")
                             : QStringLiteral("yt-dlp %1").arg(YtDlpChannels::name(m_ytDlpChannel));
    // The empty name from ytDlpAssetName is refused here, before any request.
    if (assetName.isEmpty())
        fail(QStringLiteral("yt-dlp publishes no program for this machine (the zip application needs Python 3.9 or later)"));
    // Tasks are named before they are awaited: GCC 12 mishandles temporaries inside a co_await.
    auto fetchingList = fetchSmall(tool, m_ytDlpBase, QStringLiteral("SHA2-256SUMS"));
    // The list and its signature are fetched one after the other. Each goes through "latest" on
    // its own, so both could resolve to different releases.
    const Fetched list = co_await fetchingList;
    auto fetchingSignature = fetchSmall(tool, m_ytDlpBase, QStringLiteral("SHA2-256SUMS.sig"));
    const Fetched signature = co_await fetchingSignature;
    // The tags of the two final addresses must be equal. Two empty tags also compare equal and
    // pass.
    if (releaseTag(list.url) != releaseTag(signature.url))
        fail(QStringLiteral("yt-dlp's digest list and its signature came from different releases (%1, %2)")
                 .arg(releaseTag(list.url), releaseTag(signature.url)));
    try {
        // The list is checked against the configured signing key before any of its lines is read;
        // a refusal comes back as ReleaseError.
        auto verifying = SignatureVerifier::verifyDetached(list.body, signature.body, m_ytDlpSigningKey,
                                                           QStringLiteral("yt-dlp's SHA2-256SUMS"));
        co_await verifying;
    } catch (const ToolVerificationError &error) {
        fail(QString::fromUtf8(error.what()));
    }
    ReleaseAsset asset;
    asset.tool = QStringLiteral("yt-dlp");
    asset.channel = m_ytDlpChannel;
    asset.name = assetName;
    // The version is the tag of the list's final address, and the program's address is built in
    // that same release's folder.
    asset.version = releaseTag(list.url);
    asset.url = sibling(list.url, assetName);
    // The digest comes only from the verified list; a list without a line for this program fails.
    asset.sha256 = ChecksumList::sha256Of(list.body, assetName);
    if (asset.sha256.isEmpty())
        fail(QStringLiteral("yt-dlp's signed SHA2-256SUMS has no line for %1").arg(assetName));
    qCDebug(lcUpdate).noquote() << QStringLiteral("newest %1: %2 %3").arg(tool, asset.version, asset.url.toString());
    co_return asset;
}

QCoro::Task<ReleaseAsset> ReleaseSource::latestDeno(QString target)
{
    const QString tool = QStringLiteral("Deno");
    if (target.isEmpty())
        fail(QStringLiteral("Deno publishes no program for this machine"));
    const QString archive = denoArchiveName(target);
    // Deno's digest file is fetched alone, with no signature, from "deno-<target>.zip.sha256sum".
    auto fetching = fetchSmall(tool, m_denoBase, archive + QStringLiteral(".sha256sum"));
    const Fetched list = co_await fetching;
    ReleaseAsset asset;
    asset.tool = tool;
    asset.name = archive;
    asset.version = releaseTag(list.url);
    // A leading "v" is removed, so a tag "vX" gives version "X"; yt-dlp's tag is kept as it is.
    if (asset.version.startsWith(QLatin1Char('v')))
        asset.version.remove(0, 1);
    asset.url = sibling(list.url, archive);
    asset.sha256 = ChecksumList::sha256Of(list.body, archive);
    // The message uses %1 twice, and both are filled with the archive name.
    if (asset.sha256.isEmpty())
        fail(QStringLiteral("Deno's %1.sha256sum holds no digest for %1").arg(archive));
    co_return asset;
}
