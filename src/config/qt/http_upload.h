#pragma once
// Uploading a file with one HTTP POST of a multipart/form-data body: one part, named by the
// request, holding the file's bytes. The body is streamed from the file as the connection takes
// it (a 16 MiB firmware file is never held in memory), with progress as bytes sent of the body's
// total, and the upload can be cancelled at any time.
//
// THttpUpload runs asynchronously on the thread that starts it; UploadFile is its blocking form
// for worker threads and the command-line tool, with progress and cancellation through a
// TUploadWatch. Typical use from a worker thread:
//
//     TUploadRequest request;
//     request.Url = "http://10.0.0.5:81/upgrade_firmware.cgi?loginuse=admin&loginpas=";
//     request.FilePath = path;
//     request.User = "admin";
//     TUploadWatch watch;
//     watch.Progress = [](std::int64_t sent, std::int64_t total) { ... };
//     watch.Cancel = &cancelFlag; // a std::atomic<bool> the window sets
//     const TUploadResult result = UploadFile(request, watch);
//
// The answer's body is kept (up to kUploadAnswerLimit bytes) but not judged: an upload is Done
// when the server answered with a status below 400.

#include "config/http_request.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

#include <cstdint>

class QFile;
class QHttpMultiPart;
class QNetworkAccessManager;
class QNetworkReply;

namespace ipcam {

constexpr qsizetype kUploadAnswerLimit = 512000;

struct TUploadRequest {
    QByteArray Url;      // a complete http:// address, its query values percent-encoded already
    QString FilePath;
    QByteArray FieldName = "file";
    QByteArray FileName; // the file name the part carries; empty: the file's own name
    QByteArray ContentType = "application/octet-stream"; // of the part
    QList<QPair<QByteArray, QByteArray>> Headers; // added to the request as they are
    // HTTP credentials: sent as Basic with the first request when either is given, and offered
    // once more when the server asks for them.
    QByteArray User;
    QByteArray Password;
    int TimeoutMs = 60000; // connecting, and each wait for the server to take or send data
    bool SystemProxy = false; // false: straight to the server
};

enum class UploadOutcome : std::int32_t {
    Done = 0,
    FileUnreadable = 1, // the file cannot be opened
    BadAddress = 2,     // the address is not an http:// address
    NoConnection = 3,   // refused, unknown host, cut off, or no answer within the time-out
    HttpError = 4,      // the server answered with status 400 or above
    Cancelled = 5,
};

struct TUploadResult {
    UploadOutcome Outcome = UploadOutcome::NoConnection;
    int Status = 0;     // the HTTP status of the answer, 0 without one
    QByteArray Answer;  // the answer's body, up to kUploadAnswerLimit bytes

    bool Ok() const { return Outcome == UploadOutcome::Done; }
};

class THttpUpload final : public QObject {
    Q_OBJECT
public:
    explicit THttpUpload(TUploadRequest request, QObject* parent = nullptr);
    ~THttpUpload() override;

    // Opens the file and starts the POST. Finished follows exactly once, never before Start
    // returns; a receiver that ends the object does so with deleteLater.
    void Start();
    // Stops the upload: Finished follows with Cancelled.
    void Cancel();

    // The body's total size in bytes (the multipart frame included), known from the first
    // progress report on; 0 before it.
    qint64 Total() const { return FTotal; }

signals:
    void Progress(qint64 sent, qint64 total);
    void Finished(const ipcam::TUploadResult& result);

private:
    void ReadAnswer();
    void Done();
    void Finish(TUploadResult result);

    TUploadRequest FRequest;
    QNetworkAccessManager* FManager = nullptr;
    QPointer<QNetworkReply> FReply;
    QByteArray FAnswer;
    qint64 FTotal = 0;
    bool FCancelled = false;
    bool FAnsweredChallenge = false;
    bool FFinished = false;
};

// The blocking form: turns an event loop of its own on the calling thread until the upload ends.
// `watch.Progress` runs on the calling thread; `watch.Cancel` is looked at every 50 ms.
TUploadResult UploadFile(const TUploadRequest& request, const TUploadWatch& watch = {});

} // namespace ipcam
