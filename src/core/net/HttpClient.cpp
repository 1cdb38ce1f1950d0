// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/HttpClient.h"

#include "LumoraVersion.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <memory>

namespace {
// Builds the HttpError text: the URL without user info or query, then a reason. A 30000 ms timeout
// reads "nothing arrived for 30 seconds; the transfer was given up", and a cancelled reply gets
// that same reason.
QString describe(QNetworkReply &reply, std::chrono::milliseconds timeout)
{
    QString why = reply.errorString();
    switch (reply.error()) {
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        why = QStringLiteral("nothing arrived for %1 seconds; the transfer was given up").arg(timeout.count() / 1000.0);
        break;
    case QNetworkReply::InsecureRedirectError:
        why = QStringLiteral("the server redirected to plain http, which is refused");
        break;
    case QNetworkReply::RemoteHostClosedError:
        why = QStringLiteral("the connection closed before the answer was complete");
        break;
    case QNetworkReply::TooManyRedirectsError:
        why = QStringLiteral("too many redirects");
        break;
    default:
        break;
    }
    return QStringLiteral("%1: %2").arg(reply.url().toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery), why);
}

// A reply goes once the event loop is back: the one waiting on it may be resumed from inside
// the reply's own signal (an abort), which must not delete it under its feet.
struct DeleteLater
{
    // Runs when a ReplyPointer goes out of scope, on co_return and on a throw alike.
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};
using ReplyPointer = std::unique_ptr<QNetworkReply, DeleteLater>;

// Network errors that only mean "the status was not 2xx" leave the answer to the caller.
bool isTransportError(QNetworkReply::NetworkError error)
{
    // Qt's codes from ContentAccessDenied to UnknownServerError are its content, protocol and
    // server groups. A 404 therefore comes back as a response with status 404, while refused
    // connections, proxy, SSL and timeout errors throw.
    return error != QNetworkReply::NoError && (error < QNetworkReply::ContentAccessDenied ||
                                               error > QNetworkReply::UnknownServerError);
}
} // namespace

HttpClient::HttpClient(QObject *parent) : QObject(parent)
{
    // Redirects are followed, except from https to http, which ends with InsecureRedirectError.
    m_manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

HttpClient::~HttpClient()
{
    // Set before aborting, so a coroutine resumed by an abort that calls get or stream again
    // throws at once instead of starting a request.
    m_ending = true;
    // The manager is the parent of the replies it creates. Each unfinished one is aborted, which
    // resumes its waiting coroutine.
    const QList<QNetworkReply *> open = m_manager.findChildren<QNetworkReply *>();
    for (QNetworkReply *reply : open) {
        if (!reply->isFinished())
            reply->abort();
    }
}

void HttpClient::addTrustedCertificates(const QList<QSslCertificate> &certificates)
{
    // Adds to what earlier calls gave, without removing duplicates; only requests built afterwards
    // carry them.
    m_extraCertificates += certificates;
}

QNetworkRequest HttpClient::request(const QUrl &url) const
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Lumora/" LUMORA_VERSION));
    request.setTransferTimeout(int(m_transferTimeout.count()));
    if (!m_extraCertificates.isEmpty()) {
        // Starts from the default configuration so the system's authorities stay trusted alongside
        // the extra ones.
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(m_extraCertificates);
        request.setSslConfiguration(ssl);
    }
    return request;
}

QCoro::Task<HttpResponse> HttpClient::get(QUrl url)
{
    if (m_ending)
        throw HttpError(QStringLiteral("%1: the program is ending").arg(url.toString(QUrl::RemoveQuery)).toStdString());
    ReplyPointer reply(m_manager.get(request(url)));
    auto waiter = qCoro(reply.get());
    co_await waiter.waitForFinished();
    if (isTransportError(reply->error()))
        throw HttpError(describe(*reply, m_transferTimeout).toStdString());
    HttpResponse response;
    // A missing status attribute gives 0; statuses such as 404 are returned, not thrown.
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.body = reply->readAll();
    response.url = reply->url();
    co_return response;
}

QCoro::Task<int> HttpClient::stream(QUrl url, StartHandler onStart, ChunkHandler onChunk, QUrl *finalUrl)
{
    if (m_ending)
        throw HttpError(QStringLiteral("%1: the program is ending").arg(url.toString(QUrl::RemoveQuery)).toStdString());
    ReplyPointer reply(m_manager.get(request(url)));
    bool started = false;
    bool stopped = false;
    int status = 0;
    qint64 received = 0;
    std::optional<qint64> announced;
    // Runs onStart once, when headers first arrive or at the latest after a finish without a
    // transport error. Returning false aborts the reply and marks it stopped, so no chunk is
    // handed on.
    const auto start = [&]() {
        if (started)
            return;
        started = true;
        status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            announced = length.toLongLong();
        if (!onStart(status, announced)) {
            stopped = true;
            reply->abort();
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), start);
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&]() {
        start();
        if (stopped)
            return;
        const QByteArray chunk = reply->readAll();
        received += chunk.size();
        onChunk(chunk);
    });
    auto waiter = qCoro(reply.get());
    co_await waiter.waitForFinished();
    // A reply stopped by onStart returns its status without the error check, since the abort
    // itself sets an error.
    if (stopped)
        co_return status;
    if (isTransportError(reply->error()))
        throw HttpError(describe(*reply, m_transferTimeout).toStdString());
    if (finalUrl)
        *finalUrl = reply->url();
    start();
    // Data that arrived without a readyRead being handled yet is passed on here, after onStart.
    const QByteArray rest = reply->readAll();
    if (!rest.isEmpty()) {
        received += rest.size();
        onChunk(rest);
    }
    // With Content-Length 1000 and 600 bytes received, this throws "ended after 600 of 1000
    // bytes". Without that header, or with a negative one, any length is accepted.
    if (announced && *announced >= 0 && received != *announced)
        throw HttpError(QStringLiteral("%1: the answer ended after %2 of %3 bytes")
                            .arg(url.toString(QUrl::RemoveQuery))
                            .arg(received)
                            .arg(*announced)
                            .toStdString());
    co_return status;
}
