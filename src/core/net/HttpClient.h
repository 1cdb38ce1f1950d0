#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSslCertificate>
#include <QUrl>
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
};

// Everything in the program that talks HTTP goes through this one client.
class HttpClient final : public QObject
{
    Q_OBJECT
public:
    explicit HttpClient(QObject *parent = nullptr);

    // Certificates trusted besides the system's (a local test service).
    void addTrustedCertificates(const QList<QSslCertificate> &certificates);

    // The whole answer. Throws HttpError on a transport failure (no connection, TLS error,
    // answer cut off); any status is returned.
    QCoro::Task<HttpResponse> get(QUrl url);

    // Streams the body to onChunk as it arrives. onStart gets the status and the announced
    // length (nullopt when none) before any chunk; returning false from it stops the transfer
    // (the body is not read). Returns the status; throws HttpError on a transport failure,
    // including a body that ends before its announced length.
    using StartHandler = std::function<bool(int status, std::optional<qint64> contentLength)>;
    using ChunkHandler = std::function<void(const QByteArray &chunk)>;
    QCoro::Task<int> stream(QUrl url, StartHandler onStart, ChunkHandler onChunk);

private:
    QNetworkRequest request(const QUrl &url) const;

    QNetworkAccessManager m_manager;
    QList<QSslCertificate> m_extraCertificates;
};
