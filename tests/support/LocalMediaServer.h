// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class QSslCertificate;
class QSslKey;
class QTcpServer;

// An HTML page whose schema.org VideoObject JSON-LD block lets yt-dlp's generic extractor
// report the title and duration and find the media on this server.
struct VideoPage
{
    QString title;
    std::optional<int> durationSeconds; // unset: the JSON-LD carries no duration
    QString contentPath;                // a route of this server, usually added with addFile
    std::optional<QString> thumbnailPath;
    QString description;                // empty: derived from the title
};

// One item of an RSS 2.0 feed: yt-dlp's generic extractor reads a feed as a playlist whose
// entries are the items' links and whose title is the channel's title.
struct FeedItem
{
    QString title;
    QString link; // absolute
};

// A tiny HTTP/1.1 server on 127.0.0.1 for end-to-end tests, plain (start) or over TLS
// (startTls). It runs on the caller's event loop, so anything that talks to it (yt-dlp,
// QNetworkAccessManager) must be awaited with the loop running. Every answer closes the
// connection.
class LocalMediaServer : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray method;
        QString path;
        QByteArray range; // value of the Range header, empty when absent
        QString query;    // the query string as sent (percent-encoded), empty when none
        QByteArray cookie; // value of the Cookie header, empty when absent
    };

    explicit LocalMediaServer(QObject *parent = nullptr);
    ~LocalMediaServer() override;

    bool start();
    // The same routes over HTTPS with this certificate (see makeLocalTlsIdentity). Decides
    // the server's kind: call it instead of start(), before anything connects.
    bool startTls(const QSslCertificate &certificate, const QSslKey &key);
    bool isTls() const { return m_tls; }
    quint16 port() const;
    // http://127.0.0.1:PORT/path, or https:// after startTls
    QUrl url(const QString &path) const;

    void addVideoPage(const QString &path, const VideoPage &page);
    // An RSS 2.0 feed, read by yt-dlp as a playlist titled `title`; `channelLink` goes into the
    // channel's <link>. Titles and links are escaped as XML text.
    void addPlaylistFeed(const QString &path, const QString &title, const QList<FeedItem> &items,
                         const QString &channelLink = {});
    // Serves a file from disk with HEAD and single byte-range support.
    void addFile(const QString &path, const QString &filePath, const QByteArray &contentType);
    // Serves bytes from memory, like addFile (HEAD and ranges too); any status, so a test can
    // give e.g. a JSON body with 500.
    void addBytes(const QString &path, const QByteArray &bytes, const QByteArray &contentType, int status = 200);
    // The route answers `refusal` (403, or 401 as sites that ask for a sign-in do) unless the
    // request carries this cookie (a signed-in session): a members-only page or its media.
    void requireCookie(const QString &path, const QByteArray &name, const QByteArray &value, int refusal = 403);
    // Canned answer with a small HTML body, e.g. 500.
    void addStatus(const QString &path, int status);
    // Sends the client on to `target` (any server, any scheme) with this 3xx status.
    void addRedirect(const QString &path, const QUrl &target, int status = 302);
    // Whole bodies of this file or bytes route go out without Content-Length; the end of the
    // body is the end of the connection.
    void setWithoutContentLength(const QString &path, bool without = true);
    // Whole bodies of this route announce their full length but the connection is closed
    // after this many body bytes; a negative count removes the cut.
    void setCutOffAfter(const QString &path, qint64 bodyBytes);
    // Bodies of this route pause for pauseMs whenever this many body bytes have gone out
    // (offsets from the start), so a client sees the parts as separate reads. Empty: no pauses.
    void setPausesAt(const QString &path, const QList<qint64> &offsets, int pauseMs = 150);
    // Bodies of this route trickle out at about this rate; 0 removes the limit. Takes effect
    // on transfers already running too, so a test can let a paused download finish quickly.
    void setThrottle(const QString &path, qint64 bytesPerSecond);

    // "GET /path" for each request, in arrival order; "GET /path?query" when it had a query.
    QStringList requestLog() const;
    QList<Request> requests() const { return m_requests; }

Q_SIGNALS:
    void requestReceived(const QString &path);

private:
    friend class LocalMediaConnection;

    struct Route
    {
        enum class Kind { Page, File, Bytes, Status, Redirect } kind = Kind::Status;
        VideoPage page;
        QString filePath;
        QByteArray bytes;
        QByteArray contentType;
        int status = 404;
        QUrl target;
    };

    void acceptConnections();
    void record(const Request &request);
    const Route *route(const QString &path) const;
    // 0 when the request may have its route, else the status that refuses it.
    int sessionRefusal(const Request &request) const;
    qint64 throttle(const QString &path) const { return m_throttles.value(path, 0); }
    bool withoutContentLength(const QString &path) const { return m_withoutLength.contains(path); }
    qint64 cutOffAfter(const QString &path) const { return m_cutOffs.value(path, -1); }
    QPair<QList<qint64>, int> pausesAt(const QString &path) const { return m_pauses.value(path); }
    void listen(QTcpServer *server);
    QByteArray renderPage(const VideoPage &page) const;

    QTcpServer *m_server = nullptr;
    QHash<QString, Route> m_routes;
    QHash<QString, qint64> m_throttles;
    struct CookieGate
    {
        QByteArray cookie; // name=value
        int refusal = 403;
    };
    QHash<QString, CookieGate> m_cookieGates;
    QHash<QString, bool> m_withoutLength;
    QHash<QString, qint64> m_cutOffs;
    QHash<QString, QPair<QList<qint64>, int>> m_pauses;
    bool m_tls = false;
    QList<Request> m_requests;
};
