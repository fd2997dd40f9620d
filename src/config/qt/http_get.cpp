/*
 * Runs one HTTP GET through Qt's network stack and turns the reply into a THttpText. Start builds
 * the request on a manager the object owns. ReadBody collects the body up to kHttpTextLimit, and
 * Done decides whether an answer came before Finish emits Finished once. HttpGetAsync ties one
 * object to a callback and deletes it afterwards; the blocking HttpGet forms drive it from their
 * own event loop in Wait.
 */
#include "config/qt/http_get.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace ipcam {

namespace {

constexpr qsizetype kBase64LineLength = 76;

// The proxy the system's settings name for each request.
class TSystemProxies final : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override { return systemProxyForQuery(query); }
};

// An HTTP answer came, whatever its status: the server's error pages are answers too, and so is
// a redirect to another host, which is not followed.
bool IsAnswer(QNetworkReply::NetworkError error)
{
    // Qt numbers its error codes in blocks: content errors from 201, server errors from 401. So
    // the blocks are tested on the integer value. Example: a 404 page arrives as
    // ContentNotFoundError, which is inside 201 to 299, and counts as an answer.
    const int code = static_cast<int>(error);
    return error == QNetworkReply::NoError || (code >= 201 && code <= 299) // 4xx content errors
        || error == QNetworkReply::ProtocolInvalidOperationError          // 400
        || (code >= 401 && code <= 499)                                  // 5xx server errors
        || error == QNetworkReply::InsecureRedirectError;
}

} // namespace

QByteArray Base64Encode(const QByteArray& bytes)
{
    // Example: 100 Base64 characters reserve 100 + 1 × 2 = 102 bytes and come out as 76
    // characters, CR LF, then the last 24. Empty input gives an empty result.
    const QByteArray plain = bytes.toBase64();
    QByteArray lines;
    lines.reserve(plain.size() + plain.size() / kBase64LineLength * 2);
    for (qsizetype at = 0; at < plain.size(); at += kBase64LineLength) {
        if (at > 0)
            lines += "\r\n";
        lines += plain.mid(at, kBase64LineLength);
    }
    return lines;
}

QByteArray BasicAuthorization(const QByteArray& account, const QByteArray& password)
{
    // An empty result makes Start add no Authorization header; a password without an account still
    // gives ":password".
    if (account.isEmpty() && password.isEmpty())
        return {};
    // One line whatever the length, so that the credentials cannot break or add header lines.
    return "Basic " + (account + ':' + password).toBase64();
}

QByteArray RequestUrl(const TGetRequest& request)
{
    const std::string address = RequestAddress(request, [](std::string_view value) {
        return QUrl::toPercentEncoding(QByteArray(value.data(), static_cast<qsizetype>(value.size()))).toStdString();
    });
    return QByteArray::fromStdString(address);
}

THttpGet::THttpGet(QByteArray url, int timeoutMs, QByteArray account, QByteArray password, QObject* parent)
    : QObject(parent), FUrl(std::move(url)), FTimeoutMs(timeoutMs), FAccount(std::move(account)),
      FPassword(std::move(password))
{
}

THttpGet::THttpGet(const TGetRequest& request, QObject* parent)
    : THttpGet(RequestUrl(request), request.TimeoutMs, QByteArray::fromStdString(request.User),
               QByteArray::fromStdString(request.Password), parent)
{
}

THttpGet::~THttpGet()
{
    // Disconnecting first keeps the finished signal that abort raises from reaching Done on an
    // object that is being destroyed.
    if (FReply) {
        FReply->disconnect(this);
        FReply->abort();
    }
}

void THttpGet::Start()
{
    const QUrl url = QUrl::fromEncoded(FUrl, QUrl::StrictMode);
    // A failed check still finishes through a queued call, so Finished never comes before Start
    // returns; the answer is then not Ok.
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host().isEmpty()) {
        QMetaObject::invokeMethod(this, [this] { Finish({}); }, Qt::QueuedConnection);
        return;
    }
    FManager = new QNetworkAccessManager(this);
    FManager->setProxyFactory(new TSystemProxies);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(kHttpUserAgent));
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("Pragma", "no-cache");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Credentials travel in the header: a redirect is followed only on the same host and port.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setTransferTimeout(FTimeoutMs);
    if (const QByteArray authorization = BasicAuthorization(FAccount, FPassword); !authorization.isEmpty())
        request.setRawHeader("Authorization", authorization);
    FReply = FManager->get(request);
    // The body is read as it arrives rather than once at the end, so the limit in ReadBody can cut
    // a long body short.
    connect(FReply, &QNetworkReply::readyRead, this, &THttpGet::ReadBody);
    connect(FReply, &QNetworkReply::finished, this, &THttpGet::Done);
}

void THttpGet::Abort()
{
    // Before Finished, abort makes the reply finish and Done reports no answer, because the cancel
    // error is not one IsAnswer accepts.
    if (FFinished)
        return;
    if (FReply)
        FReply->abort();
}

void THttpGet::ReadBody()
{
    if (!FReply || FFull || !FReply->isOpen())
        return;
    // Reading at most the room left keeps FBody at or under the limit. Example: with 511,900 bytes
    // held, at most 100 more are read.
    const qsizetype room = kHttpTextLimit - FBody.size();
    if (room > 0)
        FBody += FReply->read(room);
    if (FBody.size() >= kHttpTextLimit) {
        FFull = true; // the text is complete at the limit; the rest of the body is not wanted
        // The abort makes the reply finish and leads to Done, where FFull makes the cut text count
        // as an answer.
        FReply->abort();
    }
}

void THttpGet::Done()
{
    if (FFinished || !FReply)
        return;
    ReadBody();
    // The status attribute shows that an HTTP response arrived; without it (refused, unresolved,
    // timed out), Ok stays false and Text stays empty.
    const bool answered = FFull
        || (FReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() && IsAnswer(FReply->error()));
    THttpText answer;
    if (answered) {
        answer.Ok = true;
        const qsizetype zero = FBody.indexOf('\0');
        // Example: the body a, zero byte, b gives the text "a".
        answer.Text = zero < 0 ? FBody : FBody.left(zero);
    }
    // The reply is released and FReply cleared, so Abort and the destructor leave it alone from
    // here on.
    FReply->disconnect(this);
    FReply->deleteLater();
    FReply = nullptr;
    Finish(answer);
}

void THttpGet::Finish(THttpText answer)
{
    if (FFinished)
        return;
    FFinished = true;
    emit Finished(answer);
}

void HttpGetAsync(const TGetRequest& request, QObject* context, std::function<void(const THttpText&)> done)
{
    // The object has no parent. The second connection deletes it after Finished, so it frees
    // itself even when `context` was destroyed and the first connection dropped.
    auto* get = new THttpGet(request);
    QObject::connect(get, &THttpGet::Finished, context, [done = std::move(done)](const THttpText& answer) {
        if (done)
            done(answer);
    });
    QObject::connect(get, &THttpGet::Finished, get, &QObject::deleteLater);
    get->Start();
}

namespace {

// How often a blocking request looks at its cancel flag.
constexpr int kCancelPollMs = 50;

THttpText Wait(THttpGet& get, const std::atomic<bool>* cancel = nullptr)
{
    THttpText result;
    bool finished = false;
    QEventLoop loop;
    QObject::connect(&get, &THttpGet::Finished, &loop, [&](const THttpText& answer) {
        result = answer;
        finished = true;
        loop.quit();
    });
    QTimer poll;
    if (cancel) {
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (cancel->load())
                get.Abort();
        });
        poll.start(kCancelPollMs);
    }
    get.Start();
    // A flag that is already set stops the request at once instead of waiting for the first 50 ms
    // tick.
    if (cancel && cancel->load())
        get.Abort();
    // Abort can make Finished come synchronously, and a QEventLoop quit before exec does not stop
    // a later exec. So the loop is entered only while no answer is in.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return result;
}

} // namespace

THttpText HttpGet(const QByteArray& url, int timeoutMs, const QByteArray& account, const QByteArray& password)
{
    THttpGet get(url, timeoutMs, account, password);
    return Wait(get);
}

THttpText HttpGet(const TGetRequest& request)
{
    THttpGet get(request);
    return Wait(get);
}

THttpText HttpGet(const TGetRequest& request, const std::atomic<bool>* cancel)
{
    THttpGet get(request);
    return Wait(get, cancel);
}

} // namespace ipcam
