#pragma once
// A small HTTP server for tests, on addresses the test gives (loopback in the edge tests): it
// records every request whole (request line, headers, body) and answers each with a scripted
// answer: by exact target, else by path, else the fallback (404). An answer can wait, close the
// connection before answering or in the middle of its body, stay silent, or end its body with the
// close instead of a length. A request with "Expect: 100-continue" gets "100 Continue" first.
//
// Also here: an independent reader of multipart/form-data bodies, for checking uploads.

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTcpServer>

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace ipcam::test {

using THeaderList = QList<QPair<QByteArray, QByteArray>>;

struct TPeerRequest {
    QByteArray Method;
    QByteArray Target; // path and query, as sent
    THeaderList Headers;
    QByteArray Body;

    // The first header of that name (letter case ignored); empty when there is none.
    QByteArray Header(const QByteArray& name) const;
    int HeaderCount(const QByteArray& name) const;
    QByteArray Path() const;  // the target before "?"
    QByteArray Query() const; // the target after "?"
};

enum class PeerBehaviour {
    Answer = 0,       // the answer, then the connection is closed
    CloseAtOnce = 1,  // close without answering
    CloseMidBody = 2, // the status line, headers with the full length, half the body, then close
    Silent = 3,       // never answer; keep the connection open
};

struct TPeerAnswer {
    TPeerAnswer(int status = 200, QByteArray body = {}, THeaderList headers = {}, int delayMs = 0,
                PeerBehaviour behaviour = PeerBehaviour::Answer, bool noLength = false)
        : Status(status), Body(std::move(body)), Headers(std::move(headers)), DelayMs(delayMs), Behaviour(behaviour),
          NoLength(noLength)
    {
    }
    int Status;
    QByteArray Body;
    THeaderList Headers;
    int DelayMs;            // before the answer starts
    PeerBehaviour Behaviour;
    bool NoLength;          // no Content-Length: the body ends with the close
};

class THttpPeer final : public QObject {
    Q_OBJECT
public:
    explicit THttpPeer(QObject* parent = nullptr);
    ~THttpPeer() override;

    bool Listen(const QHostAddress& address = QHostAddress(QHostAddress::LocalHost), quint16 port = 0);
    quint16 Port() const { return FServer.serverPort(); }
    // "http://127.0.0.1:PORT"
    QByteArray BaseUrl() const;

    // Answers: by target ("/a.cgi?x=1"), else by path ("/a.cgi"), else Fallback. AnswerFor, when
    // set, decides instead.
    void On(const QByteArray& targetOrPath, const TPeerAnswer& answer);
    TPeerAnswer Fallback{404, "<html>not found</html>", {}, 0, PeerBehaviour::Answer, false};
    std::function<TPeerAnswer(const TPeerRequest&)> AnswerFor;

    // The requests so far, in the order their bodies were complete (any thread).
    std::vector<TPeerRequest> Requests() const;
    std::size_t RequestCount() const;
    void ClearRequests();
    // Called (on the peer's thread) for every request once it is complete.
    std::function<void(const TPeerRequest&)> OnRequest;

private:
    struct TConnection;
    void Accept();
    void Read(TConnection* connection);
    void Respond(TConnection* connection, const TPeerRequest& request);
    TPeerAnswer Choose(const TPeerRequest& request) const;

    QTcpServer FServer;
    QHash<QByteArray, TPeerAnswer> FAnswers;
    mutable std::mutex FLock;
    std::vector<TPeerRequest> FRequests;
};

// One part of a multipart/form-data body.
struct TFormPart {
    THeaderList Headers;
    QByteArray Content;
    QByteArray Header(const QByteArray& name) const;
};

// The parts of a multipart/form-data body whose Content-Type header value is `contentType`
// (its boundary quoted or not); none when the body is not well formed: a missing boundary, a
// part without its header end, or no closing delimiter.
std::optional<std::vector<TFormPart>> ReadFormData(const QByteArray& contentType, const QByteArray& body);

// The value of a parameter (name="value" or name=value) in a header value, such as the name or
// filename of Content-Disposition; empty when absent.
QByteArray HeaderParameter(const QByteArray& value, const QByteArray& name);

} // namespace ipcam::test
