/*
 * Runs a small HTTP/1.1 server for tests on a QTcpServer. Accept gives each connection a shared
 * state record, and Read gathers the head and a body of Content-Length bytes. Read then stores the
 * request under FLock, calls OnRequest, and has Respond write the answer that Choose picked and
 * close the connection, so each connection carries one request. Requests, RequestCount and
 * ClearRequests use the same lock. HeaderParameter and ReadFormData split a multipart/form-data
 * body into parts with their headers.
 */
#include "http_peer.h"

#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace ipcam::test {

namespace {

// A head that has shown no blank line within 1 MiB makes Read abort the connection rather than
// buffer without end.
constexpr qsizetype kMaxHead = 1024 * 1024;

// Gives the phrase for the status line. Other codes get a placeholder phrase, since clients go by
// the number.
QByteArray Reason(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// Returns the value of the first case-insensitive match; a missing header and an empty one both
// give an empty array.
QByteArray FindHeader(const THeaderList& headers, const QByteArray& name)
{
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

// Lines without a colon, or starting with one, are skipped. Name and value are trimmed, so "Host :
// x" gives ("Host", "x").
THeaderList ReadHeaders(const QList<QByteArray>& lines, qsizetype from)
{
    THeaderList headers;
    for (qsizetype i = from; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
    }
    return headers;
}

} // namespace

QByteArray TPeerRequest::Header(const QByteArray& name) const { return FindHeader(Headers, name); }

// Counts duplicates too, which lets a test prove a header was sent exactly once or not at all.
int TPeerRequest::HeaderCount(const QByteArray& name) const
{
    int n = 0;
    for (const auto& h : Headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            ++n;
    return n;
}

// "/p.cgi?a=1" gives "/p.cgi" here and "a=1" from Query; without '?', Path is the whole target and
// Query is empty.
QByteArray TPeerRequest::Path() const
{
    const qsizetype q = Target.indexOf('?');
    return q < 0 ? Target : Target.left(q);
}

QByteArray TPeerRequest::Query() const
{
    const qsizetype q = Target.indexOf('?');
    return q < 0 ? QByteArray() : Target.mid(q + 1);
}

// Buffer holds bytes not yet used, HaveHead is set once the head is parsed, and Done is set after
// the one request. Length is taken from Content-Length and is 0 when that header is missing or not
// a number.
struct THttpPeer::TConnection {
    QTcpSocket* Socket = nullptr;
    QByteArray Buffer;
    bool HaveHead = false;
    bool Done = false;
    qint64 Length = 0;
    TPeerRequest Request;
};

THttpPeer::THttpPeer(QObject* parent) : QObject(parent), FServer(this)
{
    connect(&FServer, &QTcpServer::newConnection, this, &THttpPeer::Accept);
}

THttpPeer::~THttpPeer() = default;

bool THttpPeer::Listen(const QHostAddress& address, quint16 port) { return FServer.listen(address, port); }

QByteArray THttpPeer::BaseUrl() const
{
    return "http://" + FServer.serverAddress().toString().toLatin1() + ":" + QByteArray::number(Port());
}

void THttpPeer::On(const QByteArray& targetOrPath, const TPeerAnswer& answer) { FAnswers.insert(targetOrPath, answer); }

std::vector<TPeerRequest> THttpPeer::Requests() const
{
    const std::lock_guard lock(FLock);
    return FRequests;
}

std::size_t THttpPeer::RequestCount() const
{
    const std::lock_guard lock(FLock);
    return FRequests.size();
}

void THttpPeer::ClearRequests()
{
    const std::lock_guard lock(FLock);
    FRequests.clear();
}

void THttpPeer::Accept()
{
    // Drains every pending connection, since one newConnection signal can stand for several.
    while (QTcpSocket* socket = FServer.nextPendingConnection()) {
        auto connection = std::make_shared<TConnection>();
        connection->Socket = socket;
        // The lambdas hold the shared_ptr, so the state lives as long as the socket's connections.
        connect(socket, &QTcpSocket::readyRead, this, [this, connection] { Read(connection.get()); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The connection's state lives as long as its socket.
        connect(socket, &QObject::destroyed, socket, [connection] { connection->Socket = nullptr; });
    }
}

void THttpPeer::Read(TConnection* c)
{
    // A socket already destroyed leaves nothing to read.
    if (!c->Socket)
        return;
    // Bytes are still read after Done, so the socket's buffer is drained, but they are ignored.
    c->Buffer += c->Socket->readAll();
    if (c->Done)
        return;
    if (!c->HaveHead) {
        const qsizetype end = c->Buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            if (c->Buffer.size() > kMaxHead)
                c->Socket->abort();
            return;
        }
        // Lines are split on '\n', and a trailing '\r' is dropped from each, so heads that end
        // lines with a bare LF parse too.
        const QList<QByteArray> lines = c->Buffer.left(end).split('\n');
        QList<QByteArray> trimmed;
        for (const QByteArray& line : lines)
            trimmed.append(line.endsWith('\r') ? line.chopped(1) : line);
        // The request line is split on single spaces into the method and the target; missing parts
        // come back empty.
        const QList<QByteArray> requestLine = trimmed.value(0).split(' ');
        c->Request.Method = requestLine.value(0);
        c->Request.Target = requestLine.value(1);
        c->Request.Headers = ReadHeaders(trimmed, 1);
        // Removes the head and its blank line (end + 4 bytes), so the buffer starts at the body.
        c->Buffer.remove(0, end + 4);
        c->Length = c->Request.Header("Content-Length").toLongLong();
        c->Buffer.reserve(c->Length);
        c->HaveHead = true;
        // The client is sent the interim 100 answer, so that it goes on to send the body.
        if (c->Request.Header("Expect").compare("100-continue", Qt::CaseInsensitive) == 0)
            c->Socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    }
    // With Content-Length 10 and 4 bytes buffered, Read returns and waits for the next readyRead.
    if (c->Buffer.size() < c->Length)
        return;
    c->Done = true;
    c->Request.Body = c->Buffer.left(c->Length);
    c->Buffer.clear();
    {
        const std::lock_guard lock(FLock);
        FRequests.push_back(c->Request);
    }
    // The hook runs after the request is recorded and before any answer is written.
    if (OnRequest)
        OnRequest(c->Request);
    Respond(c, c->Request);
}

TPeerAnswer THttpPeer::Choose(const TPeerRequest& request) const
{
    // AnswerFor overrides everything. Otherwise the exact target wins over the path, so
    // On("/p.cgi") also answers "/p.cgi?a=1", and Fallback answers anything else.
    if (AnswerFor)
        return AnswerFor(request);
    if (const auto it = FAnswers.find(request.Target); it != FAnswers.end())
        return *it;
    if (const auto it = FAnswers.find(request.Path()); it != FAnswers.end())
        return *it;
    return Fallback;
}

void THttpPeer::Respond(TConnection* c, const TPeerRequest& request)
{
    const TPeerAnswer answer = Choose(request);
    QTcpSocket* socket = c->Socket;
    // Captures the socket pointer and a copy of the answer, so the lambda can run now or after the
    // delay.
    const auto send = [socket, answer] {
        switch (answer.Behaviour) {
        case PeerBehaviour::Silent:
            return;
        case PeerBehaviour::CloseAtOnce:
            socket->disconnectFromHost();
            return;
        case PeerBehaviour::Answer:
        case PeerBehaviour::CloseMidBody:
            break;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.Status) + " " + Reason(answer.Status) + "\r\n";
        for (const auto& h : answer.Headers)
            head += h.first + ": " + h.second + "\r\n";
        if (!answer.NoLength)
            head += "Content-Length: " + QByteArray::number(answer.Body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket->write(head);
        // CloseMidBody announces the full length but sends only half the body before closing, so
        // the client sees a short body.
        socket->write(answer.Behaviour == PeerBehaviour::CloseMidBody ? answer.Body.left(answer.Body.size() / 2)
                                                                       : answer.Body);
        socket->disconnectFromHost();
    };
    // The socket is the timer's context, so if the socket is destroyed before the delay ends, send
    // never runs.
    if (answer.DelayMs > 0)
        QTimer::singleShot(answer.DelayMs, socket, send);
    else
        send();
}

QByteArray TFormPart::Header(const QByteArray& name) const { return FindHeader(Headers, name); }

// For `multipart/form-data; boundary="ab"` and the name "boundary", returns ab without the quotes.
// The name is matched case-insensitively, and an empty array means the parameter is absent.
QByteArray HeaderParameter(const QByteArray& value, const QByteArray& name)
{
    for (const QByteArray& piece : value.split(';')) {
        const QByteArray p = piece.trimmed();
        const qsizetype eq = p.indexOf('=');
        if (eq <= 0 || p.left(eq).trimmed().compare(name, Qt::CaseInsensitive) != 0)
            continue;
        QByteArray v = p.mid(eq + 1).trimmed();
        if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
            v = v.mid(1, v.size() - 2);
        return v;
    }
    return {};
}

std::optional<std::vector<TFormPart>> ReadFormData(const QByteArray& contentType, const QByteArray& body)
{
    // Anything that is not multipart/form-data, in any letter case, gives nullopt, as does a
    // missing boundary or a body without any delimiter.
    if (!contentType.trimmed().toLower().startsWith("multipart/form-data"))
        return std::nullopt;
    const QByteArray boundary = HeaderParameter(contentType, "boundary");
    if (boundary.isEmpty())
        return std::nullopt;
    const QByteArray delimiter = "--" + boundary;
    qsizetype at = body.indexOf(delimiter);
    if (at < 0)
        return std::nullopt;
    std::vector<TFormPart> parts;
    for (;;) {
        const qsizetype after = at + delimiter.size();
        // "--" right after a delimiter ends the body and returns the parts found so far.
        if (body.mid(after, 2) == "--")
            return parts;
        // After a delimiter, only CRLF may follow if another part starts; anything else makes the
        // whole body malformed.
        if (body.mid(after, 2) != "\r\n")
            return std::nullopt;
        const qsizetype headEnd = body.indexOf("\r\n\r\n", after);
        if (headEnd < 0)
            return std::nullopt;
        TFormPart part;
        part.Headers = ReadHeaders(body.mid(after + 2, headEnd - after - 2).split('\n'), 0);
        for (auto& h : part.Headers)
            h.second = h.second.trimmed();
        const qsizetype contentStart = headEnd + 4;
        // The part ends before CRLF plus the next delimiter, so that CRLF is not part of the
        // content. For example, "--b\r\nA: 1\r\n\r\nxy\r\n--b--" gives one part with the header A:
        // 1 and the content "xy".
        const qsizetype next = body.indexOf("\r\n" + delimiter, contentStart);
        if (next < 0)
            return std::nullopt;
        part.Content = body.mid(contentStart, next - contentStart);
        parts.push_back(std::move(part));
        // Skipping the CRLF leaves at on the next delimiter for the following round.
        at = next + 2;
    }
}

} // namespace ipcam::test
