#pragma once
// Fetching a short text with one HTTP GET, for the remote-access check and the camera series'
// CGI pages. The request names the user agent "RoZA", asks for a fresh copy (no cache), goes
// through the system's proxy settings (the environment's http_proxy and no_proxy on Linux) and
// carries HTTP Basic credentials when an account or password is given. The answer's status is
// not examined: an error page is an answer too. A redirect is followed on the same host and port
// only (the credentials must not go elsewhere); one to elsewhere is an answer without text. The
// body is read whole, up to kHttpTextLimit bytes, and cut at its first zero byte.
//
// THttpGet runs asynchronously on the thread that starts it (the window's thread never waits);
// HttpGet is its blocking form for worker threads and the command-line tool.

#include "config/http_request.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace ipcam {

constexpr qsizetype kHttpTextLimit = 512000;
inline constexpr char kHttpUserAgent[] = "RoZA";

// An answer: Ok is false when no answer came (no connection, a name that cannot be resolved, a
// time-out, an address that is not one, a body cut off by the server); Text is then empty.
struct THttpText {
    bool Ok = false;
    QByteArray Text;
};

// Base64 (RFC 4648 alphabet) in lines of 76 characters separated by CR LF.
QByteArray Base64Encode(const QByteArray& bytes);
// The value of an "Authorization" header for HTTP Basic: "Basic " and the Base64 of
// account ":" password on one line; empty when both are empty.
QByteArray BasicAuthorization(const QByteArray& account, const QByteArray& password);

// The address of a request, every query value percent-encoded (RFC 3986's unreserved
// characters kept).
QByteArray RequestUrl(const TGetRequest& request);

class THttpGet final : public QObject {
    Q_OBJECT
public:
    // `timeoutMs` bounds connecting and each wait for the answer or more of its data.
    THttpGet(QByteArray url, int timeoutMs, QByteArray account = {}, QByteArray password = {},
             QObject* parent = nullptr);
    explicit THttpGet(const TGetRequest& request, QObject* parent = nullptr);
    ~THttpGet() override;

    // Sends the request; Finished follows exactly once, never before Start returns. A receiver
    // that ends the object does so with deleteLater.
    void Start();
    // Stops a running request: Finished follows with no answer.
    void Abort();

signals:
    void Finished(const ipcam::THttpText& answer);

private:
    void ReadBody();
    void Done();
    void Finish(THttpText answer);

    QByteArray FUrl;
    int FTimeoutMs;
    QByteArray FAccount;
    QByteArray FPassword;
    QNetworkAccessManager* FManager = nullptr;
    QPointer<QNetworkReply> FReply;
    QByteArray FBody;
    bool FFull = false;     // the limit was reached and the rest is not read
    bool FFinished = false;
};

// Runs one GET and calls `done` on `context`'s thread with the answer; nothing is called when
// `context` is destroyed first (the request then runs to its end on its own).
void HttpGetAsync(const TGetRequest& request, QObject* context, std::function<void(const THttpText&)> done);

// The blocking forms: they turn an event loop of their own on the calling thread until the
// answer is read or a time-out passes.
THttpText HttpGet(const QByteArray& url, int timeoutMs, const QByteArray& account = {},
                  const QByteArray& password = {});
THttpText HttpGet(const TGetRequest& request);
// The same, stopped (no answer) soon after `cancel` is set from any thread.
THttpText HttpGet(const TGetRequest& request, const std::atomic<bool>* cancel);

} // namespace ipcam
