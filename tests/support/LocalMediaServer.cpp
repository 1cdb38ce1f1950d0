// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalMediaServer.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <optional>

namespace {
// A request head still without its blank line past this size is answered with 431.
constexpr qsizetype kMaxHeaderBytes = 64 * 1024;
// The most bytes read from a body in one step.
constexpr qint64 kChunkBytes = 64 * 1024;
// Unthrottled bodies are fed as the socket drains, so a 50 MB file never sits in memory.
constexpr qint64 kSocketHighWater = 256 * 1024;
// While a route is throttled, pump runs on this tick as well as on bytesWritten.
constexpr int kThrottleTickMs = 20;

// Route keys and lookups both pass through here, so "clip" and "/clip" name the same route.
QString normalizedPath(const QString &path)
{
    return path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path;
}

// Codes not listed get the generic phrase "Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return QByteArrayLiteral("OK");
    case 301: return QByteArrayLiteral("Moved Permanently");
    case 302: return QByteArrayLiteral("Found");
    case 307: return QByteArrayLiteral("Temporary Redirect");
    case 206: return QByteArrayLiteral("Partial Content");
    case 400: return QByteArrayLiteral("Bad Request");
    case 401: return QByteArrayLiteral("Unauthorized");
    case 403: return QByteArrayLiteral("Forbidden");
    case 404: return QByteArrayLiteral("Not Found");
    case 405: return QByteArrayLiteral("Method Not Allowed");
    case 410: return QByteArrayLiteral("Gone");
    case 416: return QByteArrayLiteral("Range Not Satisfiable");
    case 429: return QByteArrayLiteral("Too Many Requests");
    case 431: return QByteArrayLiteral("Request Header Fields Too Large");
    case 500: return QByteArrayLiteral("Internal Server Error");
    case 502: return QByteArrayLiteral("Bad Gateway");
    case 503: return QByteArrayLiteral("Service Unavailable");
    default: return QByteArrayLiteral("Status");
    }
}

// A small HTML page for status answers; 404 gives the title and heading "404 Not Found".
QByteArray statusBody(int status)
{
    const QByteArray line = QByteArray::number(status) + ' ' + reasonPhrase(status);
    return QByteArrayLiteral("<!DOCTYPE html>\n<html><head><title>") + line
         + QByteArrayLiteral("</title></head><body><h1>") + line
         + QByteArrayLiteral("</h1></body></html>\n");
}

// 3725 gives PT1H2M5S, and 3600 gives PT1H. The seconds part is written when it is nonzero or when
// the total is 0, so 0 gives PT0S.
QString isoDuration(int seconds)
{
    const int hours = seconds / 3600;
    const int minutes = seconds % 3600 / 60;
    QString text = QStringLiteral("PT");
    if (hours > 0)
        text += QString::number(hours) + QLatin1Char('H');
    if (minutes > 0)
        text += QString::number(minutes) + QLatin1Char('M');
    if (seconds % 60 > 0 || seconds == 0)
        text += QString::number(seconds % 60) + QLatin1Char('S');
    return text;
}

// Both bounds are inclusive byte offsets.
struct ByteRange
{
    qint64 first = 0;
    qint64 last = 0;
};

enum class RangeKind { Whole, Part, Unsatisfiable };

// Single ranges only ("bytes=N-", "bytes=N-M", "bytes=-N"); anything else is ignored and
// the whole file is served, which HTTP allows.
RangeKind parseRange(const QByteArray &header, qint64 size, ByteRange *range)
{
    // With size 1000: "bytes=-200" gives 800-999, and "bytes=-2000" gives 0-999. "bytes=500-" and
    // "bytes=500-2000" both give 500-999. "bytes=1000-" is unsatisfiable, and "bytes=5-3" falls
    // back to Whole.
    const QByteArray value = header.trimmed();
    if (!value.toLower().startsWith("bytes=") || value.contains(','))
        return RangeKind::Whole;
    const QByteArray spec = value.mid(6);
    const qsizetype dash = spec.indexOf('-');
    if (dash < 0)
        return RangeKind::Whole;
    const QByteArray from = spec.left(dash).trimmed();
    const QByteArray to = spec.mid(dash + 1).trimmed();
    bool ok = false;
    if (from.isEmpty()) {
        const qint64 suffix = to.toLongLong(&ok);
        if (!ok || suffix < 0)
            return RangeKind::Whole;
        // A zero-length suffix, or any suffix of an empty file, selects no byte.
        if (suffix == 0 || size == 0)
            return RangeKind::Unsatisfiable;
        *range = {std::max<qint64>(0, size - suffix), size - 1};
        return RangeKind::Part;
    }
    const qint64 first = from.toLongLong(&ok);
    if (!ok || first < 0)
        return RangeKind::Whole;
    qint64 last = size - 1;
    if (!to.isEmpty()) {
        last = to.toLongLong(&ok);
        if (!ok || last < first)
            return RangeKind::Whole;
    }
    if (first >= size)
        return RangeKind::Unsatisfiable;
    *range = {first, std::min(last, size - 1)};
    return RangeKind::Part;
}
} // namespace

// One client: reads one request, answers it, closes. Owns its socket.
class LocalMediaConnection final : public QObject
{
public:
    // The connection is a child of the server and the socket a child of the connection, so
    // deleting the connection deletes its socket. readRequest runs once right away because data
    // may already be buffered before the signals were connected.
    LocalMediaConnection(LocalMediaServer *server, QTcpSocket *socket)
        : QObject(server), m_server(server), m_socket(socket)
    {
        m_socket->setParent(this);
        m_timer.setInterval(kThrottleTickMs);
        connect(&m_timer, &QTimer::timeout, this, &LocalMediaConnection::pump);
        connect(m_socket, &QTcpSocket::readyRead, this, &LocalMediaConnection::readRequest);
        connect(m_socket, &QTcpSocket::bytesWritten, this, &LocalMediaConnection::pump);
        connect(m_socket, &QTcpSocket::disconnected, this, &LocalMediaConnection::drop);
        connect(m_socket, &QTcpSocket::errorOccurred, this, &LocalMediaConnection::drop);
        readRequest();
    }

    ~LocalMediaConnection() override
    {
        // The socket may signal while it is torn down; this object is already half gone.
        m_socket->disconnect(this);
    }

private:
    void readRequest()
    {
        // Only one request per connection is handled. Bytes arriving after the head, or after
        // drop, are ignored.
        if (m_closed || m_answered)
            return;
        m_buffer += m_socket->readAll();
        // Both CRLF and bare LF line endings are accepted. Any request body is never read.
        qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0)
            end = m_buffer.indexOf("\n\n");
        if (end < 0) {
            if (m_buffer.size() > kMaxHeaderBytes)
                answerStatus(431, false);
            return;
        }
        // Set before parsing, so further readyRead signals do nothing even when parsing ends in
        // 400.
        m_answered = true;

        const QList<QByteArray> lines = m_buffer.left(end).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        if (requestLine.size() < 2) {
            answerStatus(400, false);
            return;
        }
        LocalMediaServer::Request request;
        request.method = requestLine.at(0);
        // The path is stored normalized and the query still encoded, as requestLog prints them.
        const QUrl target = QUrl::fromEncoded(requestLine.at(1));
        request.path = normalizedPath(target.path());
        request.query = target.query(QUrl::FullyEncoded);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray &line = lines.at(i);
            const qsizetype colon = line.indexOf(':');
            // Header names are compared in lower case and only Range and Cookie are kept. If a
            // header repeats, the last one wins.
            const QByteArray name = colon > 0 ? line.left(colon).trimmed().toLower() : QByteArray();
            if (name == "range")
                request.range = line.mid(colon + 1).trimmed();
            else if (name == "cookie")
                request.cookie = line.mid(colon + 1).trimmed();
        }
        m_path = request.path;
        // record emits requestReceived. The connection is checked again because it may have been
        // dropped while that signal was handled.
        m_server->record(request);
        if (m_closed)
            return;
        answer(request);
    }

    void answer(const LocalMediaServer::Request &request)
    {
        // Checks run in order: method, route, cookie gate, then route kind. An unknown path is 404
        // even under a gate, and a gated route is refused before any of its content is read.
        const bool head = request.method == "HEAD";
        if (!head && request.method != "GET") {
            answerStatus(405, false);
            return;
        }
        const LocalMediaServer::Route *route = m_server->route(request.path);
        if (!route) {
            answerStatus(404, head);
            return;
        }
        if (const int refusal = m_server->sessionRefusal(request)) {
            answerStatus(refusal, head);
            return;
        }
        switch (route->kind) {
        case LocalMediaServer::Route::Kind::Status:
            answerStatus(route->status, head);
            return;
        case LocalMediaServer::Route::Kind::Redirect: {
            m_answered = true;
            const QByteArray body = statusBody(route->status);
            auto buffer = std::make_unique<QBuffer>();
            buffer->setData(body);
            buffer->open(QIODevice::ReadOnly);
            sendHead(route->status,
                     {{QByteArrayLiteral("Location"), route->target.toEncoded()},
                      {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/html; charset=utf-8")}},
                     body.size());
            startBody(std::move(buffer), head ? 0 : body.size());
            return;
        }
        case LocalMediaServer::Route::Kind::Page:
            // The page is rendered per request, so its URLs carry the current port and see the
            // routes as they are now.
            answerBytes(200, QByteArrayLiteral("text/html; charset=utf-8"),
                        m_server->renderPage(route->page), head);
            return;
        case LocalMediaServer::Route::Kind::File: {
            // Files are opened per request; a file that is missing or unreadable answers 404.
            auto file = std::make_unique<QFile>(route->filePath);
            if (!file->open(QIODevice::ReadOnly)) {
                answerStatus(404, head);
                return;
            }
            answerContent(*route, std::move(file), request.range, head);
            return;
        }
        case LocalMediaServer::Route::Kind::Bytes: {
            auto buffer = std::make_unique<QBuffer>();
            buffer->setData(route->bytes);
            buffer->open(QIODevice::ReadOnly);
            answerContent(*route, std::move(buffer), request.range, head);
            return;
        }
        }
    }

    void answerStatus(int status, bool head)
    {
        answerBytes(status, QByteArrayLiteral("text/html; charset=utf-8"), statusBody(status), head);
    }

    // For HEAD the head still announces the full body length, but a body of length 0 is sent.
    void answerBytes(int status, const QByteArray &contentType, const QByteArray &body, bool head)
    {
        m_answered = true;
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(body);
        buffer->open(QIODevice::ReadOnly);
        sendHead(status, {{QByteArrayLiteral("Content-Type"), contentType}}, body.size());
        startBody(std::move(buffer), head ? 0 : body.size());
    }

    // A file or in-memory body: ranges for 200 routes, the route's own status otherwise.
    void answerContent(const LocalMediaServer::Route &route, std::unique_ptr<QIODevice> file,
                       const QByteArray &rangeHeader, bool head)
    {
        const qint64 size = file->size();
        // Bytes routes carry the status given to addBytes, and File routes always answer 200.
        // Range and Accept-Ranges apply only when the status is 200.
        const int status = route.kind == LocalMediaServer::Route::Kind::Bytes ? route.status : 200;
        QList<QPair<QByteArray, QByteArray>> headers{{QByteArrayLiteral("Content-Type"), route.contentType}};
        if (status == 200)
            headers.append({QByteArrayLiteral("Accept-Ranges"), QByteArrayLiteral("bytes")});
        ByteRange range{0, size - 1};
        const RangeKind kind =
            rangeHeader.isEmpty() || status != 200 ? RangeKind::Whole : parseRange(rangeHeader, size, &range);
        switch (kind) {
        case RangeKind::Unsatisfiable: {
            const QByteArray body = statusBody(416);
            headers = {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/html; charset=utf-8")},
                       {QByteArrayLiteral("Content-Range"), "bytes */" + QByteArray::number(size)}};
            auto buffer = std::make_unique<QBuffer>();
            buffer->setData(body);
            buffer->open(QIODevice::ReadOnly);
            sendHead(416, headers, body.size());
            startBody(std::move(buffer), head ? 0 : body.size());
            return;
        }
        case RangeKind::Part:
            headers.append({QByteArrayLiteral("Content-Range"),
                            "bytes " + QByteArray::number(range.first) + '-'
                                + QByteArray::number(range.last) + '/' + QByteArray::number(size)});
            // For 500-999 of a 1000-byte file, the file is read from offset 500 and 500 bytes are
            // announced and sent.
            file->seek(range.first);
            sendHead(206, headers, range.last - range.first + 1);
            startBody(std::move(file), head ? 0 : range.last - range.first + 1);
            return;
        case RangeKind::Whole: {
            // Without Content-Length the body ends only when the connection closes. A cut-off
            // shortens the body but leaves the announced length in place: size 1000 with cut 300
            // announces 1000, sends 300 bytes, then closes.
            const bool announce = !m_server->withoutContentLength(m_path);
            sendHead(status, headers, announce ? std::optional<qint64>(size) : std::nullopt);
            qint64 length = head ? 0 : size;
            if (const qint64 cut = m_server->cutOffAfter(m_path); cut >= 0)
                length = std::min(length, cut);
            startBody(std::move(file), length);
            return;
        }
        }
    }

    // No length: the body runs until the connection closes.
    void sendHead(int status, const QList<QPair<QByteArray, QByteArray>> &headers, std::optional<qint64> length)
    {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
        for (const auto &[name, value] : headers)
            head += name + ": " + value + "\r\n";
        if (length)
            head += "Content-Length: " + QByteArray::number(*length) + "\r\n";
        head += QByteArrayLiteral("Connection: close\r\nServer: LumoraTest\r\n\r\n");
        // Every answer carries Connection: close, which matches the one-request-per-connection
        // handling.
        m_socket->write(head);
    }

    // Pause offsets count body bytes sent on this connection (m_sent), not file positions. They
    // are sorted so pump can take them from the front.
    void startBody(std::unique_ptr<QIODevice> body, qint64 length)
    {
        m_body = std::move(body);
        m_remaining = length;
        m_pauseAt = m_server->pausesAt(m_path).first;
        m_pauseMs = m_server->pausesAt(m_path).second;
        std::sort(m_pauseAt.begin(), m_pauseAt.end());
        pump();
    }

    // Runs from startBody, bytesWritten, the throttle timer and the end of a pause. When
    // throttled, the budget is what the rate allows since the clock started, minus what was sent
    // since then: 100000 B/s after 250 ms with 20000 already sent leaves 5000. When not throttled,
    // it fills the socket's queue up to kSocketHighWater, and bytesWritten calls back for more.
    void pump()
    {
        if (m_closed || !m_body || m_paused)
            return;
        // The rate is read on every tick so a test can lift the limit mid-transfer.
        const qint64 rate = m_server->throttle(m_path);
        // m_rate starts at -1, so the first call always starts the clock. A change of rate starts
        // the count afresh, so time spent at the old rate gives no credit at the new one.
        if (rate != m_rate) {
            m_rate = rate;
            m_clock.start();
            m_sentAtRate = 0;
        }
        qint64 budget = 0;
        if (m_rate > 0) {
            budget = m_rate * m_clock.elapsed() / 1000 - m_sentAtRate;
            if (!m_timer.isActive())
                m_timer.start();
        } else {
            m_timer.stop();
            budget = kSocketHighWater - m_socket->bytesToWrite();
        }
        while (budget > 0 && m_remaining > 0) {
            qint64 limit = std::min({budget, m_remaining, kChunkBytes});
            // Offsets already passed are dropped, and an offset equal to m_sent pauses the body.
            // With pauses {0, 1000}, nothing is sent before the first pause; after it, up to 1000
            // bytes go out before the second.
            while (!m_pauseAt.isEmpty() && m_pauseAt.first() <= m_sent) {
                if (m_pauseAt.first() == m_sent) {
                    // The socket flushes what is queued while the body waits.
                    m_pauseAt.removeFirst();
                    m_paused = true;
                    QTimer::singleShot(m_pauseMs, this, [this] {
                        m_paused = false;
                        pump();
                    });
                    return;
                }
                m_pauseAt.removeFirst();
            }
            if (!m_pauseAt.isEmpty())
                limit = std::min(limit, m_pauseAt.first() - m_sent);
            const QByteArray chunk = m_body->read(limit);
            // The length was announced in the head, so a short read ends the connection at once.
            if (chunk.isEmpty()) {
                // The file shrank under us: the promised length cannot be kept.
                m_socket->abort();
                return;
            }
            m_socket->write(chunk);
            budget -= chunk.size();
            m_remaining -= chunk.size();
            m_sentAtRate += chunk.size();
            m_sent += chunk.size();
        }
        // Also reached straight away for HEAD and zero-length bodies, where the loop sends
        // nothing.
        if (m_remaining == 0) {
            m_timer.stop();
            m_body.reset();
            m_socket->disconnectFromHost(); // flushes what is queued first
        }
    }

    // Runs on disconnect and on error, possibly both; m_closed makes any second call a no-op.
    // deleteLater is used because this runs inside the socket's own signal.
    void drop()
    {
        if (m_closed)
            return;
        m_closed = true;
        m_timer.stop();
        m_body.reset();
        if (m_socket->state() != QAbstractSocket::UnconnectedState)
            m_socket->abort();
        deleteLater();
    }

    LocalMediaServer *m_server;
    QTcpSocket *m_socket;
    QByteArray m_buffer;
    QString m_path;
    std::unique_ptr<QIODevice> m_body;
    // Body bytes still to send. pump ends the answer when this reaches 0.
    qint64 m_remaining = 0;
    // Body bytes sent so far, against which the pause offsets are measured.
    qint64 m_sent = 0;
    QList<qint64> m_pauseAt;
    int m_pauseMs = 0;
    bool m_paused = false;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_rate = -1;
    // Bytes sent since m_clock last started, subtracted from the rate allowance.
    qint64 m_sentAtRate = 0;
    bool m_answered = false;
    bool m_closed = false;
};

LocalMediaServer::LocalMediaServer(QObject *parent)
    : QObject(parent)
{
    // A plain TCP server; it listens only once start is called.
    listen(new QTcpServer(this));
}

LocalMediaServer::~LocalMediaServer() = default;

void LocalMediaServer::listen(QTcpServer *server)
{
    // Replacing the server deletes the old one together with its pending connections.
    delete m_server;
    m_server = server;
    // A TLS connection is pending only once its handshake is done, after newConnection.
    connect(m_server, &QTcpServer::newConnection, this, &LocalMediaServer::acceptConnections);
    // A plain server signals newConnection, while a TLS server signals pendingConnectionAvailable
    // once the handshake is done. acceptConnections drains the queue, so handling both signals
    // accepts nothing twice.
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &LocalMediaServer::acceptConnections);
}

bool LocalMediaServer::start()
{
    // Port 0 lets the system choose a free loopback port. A second call keeps the port already in
    // use.
    return m_server->isListening() || m_server->listen(QHostAddress::LocalHost, 0);
}

// TLS has to be chosen before start. Once listening, this only reports whether the server is
// already TLS. Clients are not asked for certificates.
bool LocalMediaServer::startTls(const QSslCertificate &certificate, const QSslKey &key)
{
    if (m_server->isListening())
        return m_tls;
    if (certificate.isNull() || key.isNull() || !QSslSocket::supportsSsl())
        return false;
    auto *server = new QSslServer(this);
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate);
    configuration.setPrivateKey(key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    server->setSslConfiguration(configuration);
    listen(server);
    m_tls = true;
    return m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 LocalMediaServer::port() const
{
    return m_server->serverPort();
}

QUrl LocalMediaServer::url(const QString &path) const
{
    QUrl url;
    url.setScheme(m_tls ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port());
    url.setPath(normalizedPath(path));
    return url;
}

void LocalMediaServer::requireCookie(const QString &path, const QByteArray &name, const QByteArray &value, int refusal)
{
    // One gate per path; a later call replaces the earlier one. The stored cookie is the exact
    // "name=value" pair.
    m_cookieGates.insert(normalizedPath(path), CookieGate{name + '=' + value, refusal});
}

// Returns 0 to let the request in, or the gate's refusal status. Cookie "a=1; sid=x" passes the
// gate "sid=x", while "sid=xy" does not.
int LocalMediaServer::sessionRefusal(const Request &request) const
{
    const auto gate = m_cookieGates.constFind(request.path);
    if (gate == m_cookieGates.constEnd())
        return 0;
    const QList<QByteArray> pairs = request.cookie.split(';');
    const bool signedIn =
        std::any_of(pairs.begin(), pairs.end(), [&gate](const QByteArray &pair) { return pair.trimmed() == gate->cookie; });
    return signedIn ? 0 : gate->refusal;
}

void LocalMediaServer::addVideoPage(const QString &path, const VideoPage &page)
{
    Route route;
    route.kind = Route::Kind::Page;
    route.page = page;
    // Every add call replaces any route already at that path, whatever its kind.
    m_routes.insert(normalizedPath(path), route);
}

void LocalMediaServer::addFile(const QString &path, const QString &filePath, const QByteArray &contentType)
{
    Route route;
    route.kind = Route::Kind::File;
    route.filePath = filePath;
    route.contentType = contentType;
    m_routes.insert(normalizedPath(path), route);
}

void LocalMediaServer::addBytes(const QString &path, const QByteArray &bytes, const QByteArray &contentType,
                                int status)
{
    Route route;
    route.kind = Route::Kind::Bytes;
    route.bytes = bytes;
    route.contentType = contentType;
    route.status = status;
    m_routes.insert(normalizedPath(path), route);
}

// The options below are kept per path apart from the routes. Length and cut-off affect only whole
// file or bytes answers; throttle and pauses affect any body sent on that path, status pages
// included.
void LocalMediaServer::setWithoutContentLength(const QString &path, bool without)
{
    if (without)
        m_withoutLength.insert(normalizedPath(path), true);
    else
        m_withoutLength.remove(normalizedPath(path));
}

void LocalMediaServer::setCutOffAfter(const QString &path, qint64 bodyBytes)
{
    // A negative count removes the cut-off.
    if (bodyBytes >= 0)
        m_cutOffs.insert(normalizedPath(path), bodyBytes);
    else
        m_cutOffs.remove(normalizedPath(path));
}

void LocalMediaServer::setPausesAt(const QString &path, const QList<qint64> &offsets, int pauseMs)
{
    // An empty list removes the pauses.
    if (offsets.isEmpty())
        m_pauses.remove(normalizedPath(path));
    else
        m_pauses.insert(normalizedPath(path), {offsets, pauseMs});
}

void LocalMediaServer::addStatus(const QString &path, int status)
{
    Route route;
    route.kind = Route::Kind::Status;
    route.status = status;
    m_routes.insert(normalizedPath(path), route);
}

void LocalMediaServer::addRedirect(const QString &path, const QUrl &target, int status)
{
    Route route;
    route.kind = Route::Kind::Redirect;
    route.status = status;
    route.target = target;
    m_routes.insert(normalizedPath(path), route);
}

void LocalMediaServer::setThrottle(const QString &path, qint64 bytesPerSecond)
{
    // A rate of 0 or below removes the limit.
    if (bytesPerSecond > 0)
        m_throttles.insert(normalizedPath(path), bytesPerSecond);
    else
        m_throttles.remove(normalizedPath(path));
}

// One line per request in arrival order, such as "GET /clip" or "HEAD /feed?x=1".
QStringList LocalMediaServer::requestLog() const
{
    QStringList log;
    log.reserve(m_requests.size());
    for (const Request &request : m_requests) {
        QString line = QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path;
        if (!request.query.isEmpty())
            line += QLatin1Char('?') + request.query;
        log.append(line);
    }
    return log;
}

void LocalMediaServer::acceptConnections()
{
    // Each connection is a child of the server and deletes itself when dropped.
    while (m_server->hasPendingConnections())
        new LocalMediaConnection(this, m_server->nextPendingConnection());
}

void LocalMediaServer::record(const Request &request)
{
    m_requests.append(request);
    Q_EMIT requestReceived(request.path);
}

const LocalMediaServer::Route *LocalMediaServer::route(const QString &path) const
{
    const auto found = m_routes.constFind(path);
    // The pointer points into m_routes and is used at once, before any later add call can change
    // the map.
    return found == m_routes.cend() ? nullptr : &found.value();
}

// The channel link defaults to the feed's own URL. Every item carries the same fixed pubDate, and
// titles and links are HTML-escaped. The feed is served as a bytes route.
void LocalMediaServer::addPlaylistFeed(const QString &path, const QString &title, const QList<FeedItem> &items,
                                       const QString &channelLink)
{
    QByteArray feed = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\"><channel>\n<title>")
                    + title.toHtmlEscaped().toUtf8() + QByteArrayLiteral("</title>\n<link>")
                    + (channelLink.isEmpty() ? url(path).toString() : channelLink).toHtmlEscaped().toUtf8()
                    + QByteArrayLiteral("</link>\n<description>Test playlist served on loopback.</description>\n");
    for (const FeedItem &item : items) {
        feed += QByteArrayLiteral("<item><title>") + item.title.toHtmlEscaped().toUtf8()
              + QByteArrayLiteral("</title><link>") + item.link.toHtmlEscaped().toUtf8()
              + QByteArrayLiteral("</link><pubDate>Sat, 04 Mar 2023 12:00:00 +0000</pubDate></item>\n");
    }
    feed += QByteArrayLiteral("</channel></rss>\n");
    addBytes(path, feed, QByteArrayLiteral("application/rss+xml; charset=utf-8"));
}

// A page holding a schema.org VideoObject as JSON-LD. The description has a default built from the
// title. Duration and thumbnail are added only when the page sets them.
QByteArray LocalMediaServer::renderPage(const VideoPage &page) const
{
    const QString description = page.description.isEmpty()
        ? QStringLiteral("Test video \u201c") + page.title + QStringLiteral("\u201d served on loopback.")
        : page.description;
    nlohmann::json ld = {
        {"@context", "https://schema.org"},
        {"@type", "VideoObject"},
        {"name", page.title.toStdString()},
        {"description", description.toStdString()},
        {"uploadDate", "2023-03-04"},
        {"contentUrl", url(page.contentPath).toString().toStdString()},
    };
    if (page.durationSeconds)
        ld["duration"] = isoDuration(*page.durationSeconds).toStdString();
    if (page.thumbnailPath)
        ld["thumbnailUrl"] = url(*page.thumbnailPath).toString().toStdString();
    // With a known media type yt-dlp takes contentUrl as the format directly instead of
    // fetching it once more during extraction.
    if (const Route *media = route(normalizedPath(page.contentPath));
        media && media->kind == Route::Kind::File) {
        // Only the media type before any ';' is used: "video/mp4; codecs=x" gives "video/mp4".
        ld["encodingFormat"] = media->contentType.split(';').first().trimmed().toStdString();
    }
    // "</" inside the JSON would end the script element early; "<\/" is the same JSON string.
    QByteArray json = QByteArray::fromStdString(ld.dump(2));
    json.replace("</", "<\\/");
    const QByteArray title = page.title.toHtmlEscaped().toUtf8();
    return QByteArrayLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>") + title
         + QByteArrayLiteral("</title>\n<script type=\"application/ld+json\">\n") + json
         + QByteArrayLiteral("\n</script>\n</head><body><h1>") + title
         + QByteArrayLiteral("</h1></body></html>\n");
}
