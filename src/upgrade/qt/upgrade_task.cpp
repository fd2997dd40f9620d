/*
 * Implements the four upgrade routes, the choice between them, and TUpgradeTask, which runs that
 * choice on its own QThread. The two HTTP routes share one shape: report Control, check the file's
 * start, stop on an early cancel, build the route's plan and post it through Post. Post maps the
 * upload's outcome to a result and a message key. The camera-series route hands the file to the
 * IT352Series client instead. The TCP route only checks that the file exists and wraps
 * UpgradeBySocket's result. TUpgradeTask forwards progress and the final result to its own thread
 * with queued calls, so the owner receives the signals only there.
 */
#include "upgrade/qt/upgrade_task.h"

#include "cgi/qt/t352_series.h"
#include "config/qt/http_upload.h"
#include "upgrade/qt/package_file.h"

#include <QFileInfo>

namespace ipcam {

namespace {

// Sets only the route and outcome; every other field keeps its default.
TUpgradeResult Ended(UpgradeRoute route, UpgradeOutcome outcome)
{
    TUpgradeResult result;
    result.Route = route;
    result.Outcome = outcome;
    return result;
}

TUpgradeResult CancelledOn(UpgradeRoute route)
{
    TUpgradeResult result = Ended(route, UpgradeOutcome::Failure);
    result.Cancelled = true;
    result.DetailKey = "IDS_UPGRADECANCELLED";
    return result;
}

// These reports carry 0 of 0 and mark only the phase.
void Report(const TProgressHandler& progress, UpgradePhase phase)
{
    if (progress)
        progress(TUpgradeProgress{phase, 0, 0});
}

// The HTTP routes read the file's first four bytes before anything is sent; the direct route
// also compares them with the kind's magic. An empty path or a folder is no file.
bool FileTaken(UpgradeRoute route, const TUpgradeRequest& request)
{
    // The path is trimmed here as in every route, so blanks around the typed path are ignored.
    const QString path = request.FilePath.trimmed();
    if (path.isEmpty() || QFileInfo(path).isDir())
        return false;
    // If the start of the file cannot be read, the file is unusable. Otherwise HttpRouteTakesFile
    // judges the bytes that were read, using their actual count.
    const std::optional<QByteArray> head = ReadFileStart(path, static_cast<qint64>(kFileCheckBytes));
    if (!head)
        return false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(head->constData());
    return HttpRouteTakesFile(route, request.Kind, std::span(bytes, static_cast<std::size_t>(head->size())));
}

TUploadWatch Watch(const TCancelToken& cancel, const TProgressHandler& progress)
{
    TUploadWatch watch;
    // The upload watches the token's flag directly, so a cancel reaches it while the upload runs.
    watch.Cancel = cancel.Flag();
    if (progress)
        watch.Progress = [&progress](std::int64_t sent, std::int64_t total) { progress(HttpUploadProgress(sent, total)); };
    return watch;
}

std::string BaseOf(const TUpgradeRequest& request)
{
    return UpgradeBaseAddress(request.Address.toStdString(), request.Port);
}

// Sends the file as the route's plan says and reads how the camera answered.
TUpgradeResult Post(UpgradeRoute route, const THttpUploadPlan& plan, const TUpgradeRequest& request,
                    const TUpgradeSettings& settings, const TCancelToken& cancel, const TProgressHandler& progress)
{
    TUploadRequest upload;
    upload.Url = QByteArray::fromStdString(plan.Url);
    upload.FilePath = request.FilePath.trimmed();
    upload.FieldName = QByteArray::fromStdString(plan.FieldName);
    upload.ContentType = QByteArray::fromStdString(plan.ContentType);
    for (const auto& [name, value] : plan.Headers)
        upload.Headers.append({QByteArray::fromStdString(name), QByteArray::fromStdString(value)});
    upload.User = QByteArray::fromStdString(plan.User);
    upload.Password = QByteArray::fromStdString(plan.Password);
    upload.TimeoutMs = settings.HttpTimeoutMs;
    upload.SystemProxy = false; // uploads go straight to the camera

    const TUploadResult answer = UploadFile(upload, Watch(cancel, progress));
    // A failed upload with the token set is reported as cancelled, whatever its outcome.
    if (answer.Outcome == UploadOutcome::Cancelled || (!answer.Ok() && cancel.Cancelled()))
        return CancelledOn(route);
    // HttpStatus is copied from the answer for success and failure alike.
    TUpgradeResult result = Ended(route, answer.Ok() ? UpgradeOutcome::Success : UpgradeOutcome::Failure);
    result.HttpStatus = answer.Status;
    switch (answer.Outcome) {
    case UploadOutcome::Done:
    case UploadOutcome::Cancelled: break;
    case UploadOutcome::FileUnreadable: result.DetailKey = "IDS_ERRFILE"; break;
    case UploadOutcome::BadAddress: result.DetailKey = "IDS_CANTCONNECT"; break;
    // A missing connection has no status, so the key for status 0 is used.
    case UploadOutcome::NoConnection: result.DetailKey = std::string(HttpFailureKey(0)); break; // or cut off
    case UploadOutcome::HttpError: result.DetailKey = std::string(HttpFailureKey(answer.Status)); break;
    }
    return result;
}

} // namespace

TUpgradeResult UploadDirect(const TUpgradeRequest& request, const TUpgradeSettings& settings, const TCancelToken& cancel,
                            const TProgressHandler& progress)
{
    Report(progress, UpgradePhase::Control);
    // An unusable file ends the route before any network work, with no detail key.
    if (!FileTaken(UpgradeRoute::Direct, request))
        return Ended(UpgradeRoute::Direct, UpgradeOutcome::UnusableFile);
    // A cancel that came during the file check stops the route before anything is sent.
    if (cancel.Cancelled())
        return CancelledOn(UpgradeRoute::Direct);
    const THttpUploadPlan plan =
        DirectUpload(BaseOf(request), request.Kind, request.User.toStdString(), request.Password.toStdString());
    return Post(UpgradeRoute::Direct, plan, request, settings, cancel, progress);
}

TUpgradeResult UploadCgiBin(const TUpgradeRequest& request, const TUpgradeSettings& settings, const TCancelToken& cancel,
                            const TProgressHandler& progress)
{
    Report(progress, UpgradePhase::Control);
    if (!FileTaken(UpgradeRoute::CgiBin, request))
        return Ended(UpgradeRoute::CgiBin, UpgradeOutcome::UnusableFile);
    if (cancel.Cancelled())
        return CancelledOn(UpgradeRoute::CgiBin);
    const THttpUploadPlan plan =
        CgiBinUpload(BaseOf(request), request.Kind, request.User.toStdString(), request.Password.toStdString());
    return Post(UpgradeRoute::CgiBin, plan, request, settings, cancel, progress);
}

TUpgradeResult UploadBySeries(const TUpgradeRequest& request, const TUpgradeSettings& settings,
                              const TCancelToken& cancel, const TProgressHandler& progress)
{
    Report(progress, UpgradePhase::Control);
    if (!FileTaken(UpgradeRoute::Series, request))
        return Ended(UpgradeRoute::Series, UpgradeOutcome::UnusableFile);
    if (cancel.Cancelled())
        return CancelledOn(UpgradeRoute::Series);
    // A client given in the settings is used; without one, the program's own client is used.
    IT352Series& series = settings.Series ? *settings.Series : SeriesClient();
    const std::string base = BaseOf(request);
    const std::string user = request.User.toStdString();
    const std::string password = request.Password.toStdString();
    const std::string path = request.FilePath.trimmed().toStdString();
    const TUploadWatch watch = Watch(cancel, progress);
    // The System kind goes to the firmware upload, and every other kind goes to the web UI upload.
    const bool uploaded = request.Kind == FirmwareKind::System ? series.UpgradeFirmware(base, user, password, path, watch)
                                                               : series.UpgradeWebUI(base, user, password, path, watch);
    if (uploaded)
        return Ended(UpgradeRoute::Series, UpgradeOutcome::Success);
    // A failure here gives no detail key; with the token set it is reported as cancelled.
    return cancel.Cancelled() ? CancelledOn(UpgradeRoute::Series) : Ended(UpgradeRoute::Series, UpgradeOutcome::Failure);
}

TUpgradeResult UploadBySocket(const TUpgradeRequest& request, const TUpgradeSettings& settings,
                              const TCancelToken& cancel, const TProgressHandler& progress)
{
    const QString path = request.FilePath.trimmed();
    // Only existence is checked here, because UpgradeBySocket's control phase checks the package
    // whole. A blank or missing path returns Nothing, not UnusableFile.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return Ended(UpgradeRoute::Socket, UpgradeOutcome::Nothing); // as the dialog has always done: nothing
    const TSocketUpgradeRequest transfer{path, request.Address, request.Port, request.User, request.Password};
    TUpgradeResult result = Ended(UpgradeRoute::Socket, UpgradeOutcome::Failure);
    // The TCP transfer's connections use the request's port.
    result.Socket = UpgradeBySocket(transfer, settings.Timings, cancel, progress);
    result.Cancelled = result.Socket.Cancelled;
    if (result.Socket.Ok)
        result.Outcome = UpgradeOutcome::Success;
    else
        result.DetailKey = std::string(FailureDetailKey(result.Socket));
    return result;
}

TUpgradeResult UpgradeDevice(const TUpgradeRequest& request, const TUpgradeSettings& settings,
                             const TCancelToken& cancel, const TProgressHandler& progress)
{
    // Series, and any route outside the listed ones, fall through to UploadBySeries.
    switch (RouteFor(request.Family)) {
    case UpgradeRoute::Direct: return UploadDirect(request, settings, cancel, progress);
    case UpgradeRoute::CgiBin: return UploadCgiBin(request, settings, cancel, progress);
    case UpgradeRoute::Socket: return UploadBySocket(request, settings, cancel, progress);
    case UpgradeRoute::Series: break;
    }
    return UploadBySeries(request, settings, cancel, progress);
}

TUpgradeTask::TUpgradeTask(TUpgradeRequest request, TUpgradeSettings settings, QObject* parent)
    : QObject(parent), FRequest(std::move(request)), FSettings(settings)
{
}

TUpgradeTask::~TUpgradeTask()
{
    // Cancel comes first so the worker ends soon. The wait then keeps this object alive while the
    // thread still uses it.
    FCancel.Cancel();
    if (FThread)
        FThread->wait();
}

void TUpgradeTask::Cancel() { FCancel.Cancel(); }

void TUpgradeTask::Start()
{
    // FThread stays set after a run, so a task that ran once never starts again, even after it
    // finished.
    if (FThread)
        return; // one upgrade per task
    // The worker reads FRequest and FSettings on its own thread, so they must not change while it
    // runs.
    FThread.reset(QThread::create([this] {
        const TProgressHandler progress = ThrottledProgress(
            [this](const TUpgradeProgress& p) {
                // Each progress value is captured by copy and emitted on the task's own thread
                // through the queued call.
                QMetaObject::invokeMethod(this, [this, p] { emit Progress(p); }, Qt::QueuedConnection);
            },
            kProgressIntervalMs);
        const TUpgradeResult result = UpgradeDevice(FRequest, FSettings, FCancel, progress);
        QMetaObject::invokeMethod(
            this,
            [this, result] {
                // FResult is set on the owner's thread just before Finished is emitted, so
                // Result() read in a Finished slot already holds it.
                FResult = result;
                emit Finished(result);
            },
            Qt::QueuedConnection);
    }));
    FThread->start();
}

} // namespace ipcam
