// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSslCertificate>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>

class HttpError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct HttpResponse
{
    int status = 0;
    QByteArray body;
    QUrl url; // where the answer came from, after redirects
};

// Everything in the program that talks HTTP goes through this one client. Redirects are
// followed unless they lead from https to plain http; a transfer during which nothing arrives
// for the transfer timeout fails, so no request can hang for good.
class HttpClient final : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultTransferTimeout{30000};

    explicit HttpClient(QObject *parent = nullptr);
    // Ends the requests still open: whoever waits on one gets an HttpError now, while this
    // client still exists, instead of waiting for good on a reply that is gone.
    ~HttpClient() override;

    // How long a transfer may go without receiving anything (tests shorten it).
    void setTransferTimeout(std::chrono::milliseconds timeout) { m_transferTimeout = timeout; }
    std::chrono::milliseconds transferTimeout() const { return m_transferTimeout; }

    // Certificates trusted besides the system's (a local test service).
    void addTrustedCertificates(const QList<QSslCertificate> &certificates);

    // The whole answer. Throws HttpError on a transport failure (no connection, TLS error,
    // answer cut off); any status is returned.
    QCoro::Task<HttpResponse> get(QUrl url);

    // Streams the body to onChunk as it arrives. onStart gets the status and the announced
    // length (nullopt when none) before any chunk; returning false from it stops the transfer
    // (the body is not read). Returns the status; throws HttpError on a transport failure,
    // including a body that ends before its announced length. `finalUrl`, when given, receives
    // the address the body came from after redirects.
    using StartHandler = std::function<bool(int status, std::optional<qint64> contentLength)>;
    using ChunkHandler = std::function<void(const QByteArray &chunk)>;
    QCoro::Task<int> stream(QUrl url, StartHandler onStart, ChunkHandler onChunk, QUrl *finalUrl = nullptr);

private:
    QNetworkRequest request(const QUrl &url) const;

    QNetworkAccessManager m_manager;
    bool m_ending = false;
    QList<QSslCertificate> m_extraCertificates;
    std::chrono::milliseconds m_transferTimeout = defaultTransferTimeout;
};
