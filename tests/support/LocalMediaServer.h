#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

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

// A tiny HTTP/1.1 server on 127.0.0.1 for end-to-end tests. It runs on the caller's event
// loop, so anything that talks to it (yt-dlp, QNetworkAccessManager) must be awaited with
// the loop running. Every answer closes the connection.
class LocalMediaServer : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray method;
        QString path;
        QByteArray range; // value of the Range header, empty when absent
    };

    explicit LocalMediaServer(QObject *parent = nullptr);
    ~LocalMediaServer() override;

    bool start();
    quint16 port() const;
    // http://127.0.0.1:PORT/path
    QUrl url(const QString &path) const;

    void addVideoPage(const QString &path, const VideoPage &page);
    // Serves a file from disk with HEAD and single byte-range support.
    void addFile(const QString &path, const QString &filePath, const QByteArray &contentType);
    // Canned answer with a small HTML body, e.g. 500.
    void addStatus(const QString &path, int status);
    // Bodies of this route trickle out at about this rate; 0 removes the limit. Takes effect
    // on transfers already running too, so a test can let a paused download finish quickly.
    void setThrottle(const QString &path, qint64 bytesPerSecond);

    // "GET /path" for each request, in arrival order.
    QStringList requestLog() const;
    QList<Request> requests() const { return m_requests; }

Q_SIGNALS:
    void requestReceived(const QString &path);

private:
    friend class LocalMediaConnection;

    struct Route
    {
        enum class Kind { Page, File, Status } kind = Kind::Status;
        VideoPage page;
        QString filePath;
        QByteArray contentType;
        int status = 404;
    };

    void acceptConnections();
    void record(const Request &request);
    const Route *route(const QString &path) const;
    qint64 throttle(const QString &path) const { return m_throttles.value(path, 0); }
    QByteArray renderPage(const VideoPage &page) const;

    QTcpServer *m_server = nullptr;
    QHash<QString, Route> m_routes;
    QHash<QString, qint64> m_throttles;
    QList<Request> m_requests;
};
