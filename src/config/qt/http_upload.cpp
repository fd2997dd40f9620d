/*
 * Runs one multipart POST of a file through Qt's network stack. Start checks the address and the
 * file, builds a one-part body that reads the file on demand, and posts it with optional Basic
 * credentials. Progress reports pass through as Progress, ReadAnswer keeps the start of the
 * answer, and Done sorts the reply into an UploadOutcome before Finish emits Finished once.
 * UploadFile drives one object from its own event loop and polls the caller's cancel flag.
 */
#include "config/qt/http_upload.h"

#include "config/qt/http_get.h"

#include <QAuthenticator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace ipcam {

namespace {

constexpr int kCancelPollMs = 50;

class TSystemProxies final : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override { return systemProxyForQuery(query); }
};

// A name inside the part's quoted header values: quotes, backslashes and line breaks would end
// the value or the header, so they go.
QByteArray QuotedValue(const QByteArray& name)
{
    // Example: the name my"file.bin becomes myfile.bin.
    QByteArray out;
    for (const char c : name)
        if (c != '"' && c != '\\' && c != '\r' && c != '\n')
            out.push_back(c);
    return out;
}

} // namespace

THttpUpload::THttpUpload(TUploadRequest request, QObject* parent) : QObject(parent), FRequest(std::move(request)) {}

THttpUpload::~THttpUpload()
{
    if (FReply) {
        FReply->disconnect(this);
        FReply->abort();
    }
}

void THttpUpload::Start()
{
    // Every early outcome goes through a queued call, so Finished never comes before Start
    // returns.
    const auto finishLater = [this](UploadOutcome outcome) {
        QMetaObject::invokeMethod(this, [this, outcome] { Finish({outcome, 0, {}}); }, Qt::QueuedConnection);
    };
    // A Cancel made before Start, as UploadFile does when the flag is already set, ends here
    // without touching the network.
    if (FCancelled) {
        finishLater(UploadOutcome::Cancelled);
        return;
    }
    const QUrl url = QUrl::fromEncoded(FRequest.Url, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host().isEmpty()) {
        finishLater(UploadOutcome::BadAddress);
        return;
    }
    auto file = std::make_unique<QFile>(FRequest.FilePath);
    if (!file->open(QIODevice::ReadOnly)) {
        finishLater(UploadOutcome::FileUnreadable);
        return;
    }

    auto* body = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    const QByteArray fileName = FRequest.FileName.isEmpty() ? QFileInfo(FRequest.FilePath).fileName().toUtf8()
                                                            : FRequest.FileName;
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentTypeHeader, FRequest.ContentType);
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QByteArray("form-data; name=\"") + QuotedValue(FRequest.FieldName) + "\"; filename=\""
                       + QuotedValue(fileName) + "\"");
    part.setBodyDevice(file.get()); // read as the connection takes the body, never held whole
    // From here the body owns the file, and after the post the reply owns the body, so all three
    // are freed together.
    file.release()->setParent(body);
    body->append(part);

    FManager = new QNetworkAccessManager(this);
    if (FRequest.SystemProxy)
        FManager->setProxyFactory(new TSystemProxies);
    else
        FManager->setProxy(QNetworkProxy::NoProxy);
    // A 401 challenge is answered at most once and only when credentials exist; otherwise the 401
    // ends the request and Done reports HttpError.
    connect(FManager, &QNetworkAccessManager::authenticationRequired, this,
            [this](QNetworkReply*, QAuthenticator* authenticator) {
                // Offered once: a server that refuses them again gets its answer as the result.
                if (FAnsweredChallenge || (FRequest.User.isEmpty() && FRequest.Password.isEmpty()))
                    return;
                FAnsweredChallenge = true;
                authenticator->setUser(QString::fromUtf8(FRequest.User));
                authenticator->setPassword(QString::fromUtf8(FRequest.Password));
            });

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // Redirects are not followed: the 3xx status itself reaches Done and is judged there.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(FRequest.TimeoutMs);
    // Caller headers go first, so the Authorization built from User and Password replaces any such
    // header given among them.
    for (const auto& header : FRequest.Headers)
        request.setRawHeader(header.first, header.second);
    if (const QByteArray authorization = BasicAuthorization(FRequest.User, FRequest.Password); !authorization.isEmpty())
        request.setRawHeader("Authorization", authorization);

    FReply = FManager->post(request, body);
    body->setParent(FReply);
    connect(FReply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
        if (total <= 0)
            return; // Qt's closing report carries no figures
        FTotal = total;
        emit Progress(sent, total);
    });
    connect(FReply, &QNetworkReply::readyRead, this, &THttpUpload::ReadAnswer);
    connect(FReply, &QNetworkReply::finished, this, &THttpUpload::Done);
}

void THttpUpload::Cancel()
{
    if (FFinished)
        return;
    // The flag is set before abort because abort makes the reply finish at once, and Done must see
    // the flag to report Cancelled rather than NoConnection.
    FCancelled = true;
    if (FReply)
        FReply->abort();
}

void THttpUpload::ReadAnswer()
{
    if (!FReply || !FReply->isOpen())
        return;
    // All pending data is read so the reply's buffer drains, but only the room left is kept.
    // Example: with 511,990 bytes held and 100 arriving, 10 are kept.
    const qsizetype room = kUploadAnswerLimit - FAnswer.size();
    const QByteArray data = FReply->readAll();
    if (room > 0)
        FAnswer += data.left(room);
}

void THttpUpload::Done()
{
    if (FFinished || !FReply)
        return;
    ReadAnswer();
    TUploadResult result;
    const QVariant status = FReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    result.Status = status.isValid() ? status.toInt() : 0;
    result.Answer = FAnswer;
    // Order matters. A cancel wins over any status. A status of 400 or more is HttpError even
    // though Qt also reports an error. Done needs a status and no error. Example: a 200 cut off
    // mid-body is NoConnection.
    if (FCancelled)
        result.Outcome = UploadOutcome::Cancelled;
    else if (result.Status >= 400)
        result.Outcome = UploadOutcome::HttpError;
    else if (result.Status > 0 && FReply->error() == QNetworkReply::NoError)
        result.Outcome = UploadOutcome::Done;
    else
        result.Outcome = UploadOutcome::NoConnection;
    // Released and cleared, so Cancel and the destructor leave the reply alone.
    FReply->disconnect(this);
    FReply->deleteLater();
    FReply = nullptr;
    Finish(result);
}

void THttpUpload::Finish(TUploadResult result)
{
    if (FFinished)
        return;
    FFinished = true;
    emit Finished(result);
}

TUploadResult UploadFile(const TUploadRequest& request, const TUploadWatch& watch)
{
    THttpUpload upload(request);
    TUploadResult result;
    bool finished = false;
    QEventLoop loop;
    QObject::connect(&upload, &THttpUpload::Finished, &loop, [&](const TUploadResult& r) {
        result = r;
        finished = true;
        loop.quit();
    });
    if (watch.Progress)
        QObject::connect(&upload, &THttpUpload::Progress, &loop,
                         [&watch](qint64 sent, qint64 total) { watch.Progress(sent, total); });
    QTimer poll;
    if (watch.Cancel) {
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (watch.Cancel->load())
                upload.Cancel();
        });
        poll.start(kCancelPollMs);
        // Reading the flag once before Start lets a flag that is already set end the upload
        // through Start's Cancelled path, with nothing sent.
        if (watch.Cancel->load())
            upload.Cancel();
    }
    upload.Start();
    // Input events stay queued during the wait; the request's time-out bounds how long the loop
    // turns.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return result;
}

} // namespace ipcam
