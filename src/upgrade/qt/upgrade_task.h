#pragma once
// The upgrade routes of every family, for the window's upgrade dialog and the command-line tool.
//
// - UploadDirect (MO_I), UploadCgiBin (6801), UploadBySeries (uiv2, camera series and any family
//   without a route of its own) and UploadBySocket (CTP): one blocking function per route, for a
//   worker thread. An HTTP route turns an event loop of its own on that thread while it uploads.
// - UpgradeDevice: the route the device's family takes, as the upgrade dialog chooses it.
// - TUpgradeTask: UpgradeDevice for an event-loop thread (the upgrade dialog, the command-line
//   tool). It runs the route on a thread of its own and signals progress and the end on the
//   thread that owns the task, which never blocks. A dialog drives it like this:
//
//       auto* task = new TUpgradeTask(request, {}, this);
//       connect(task, &TUpgradeTask::Progress, this, [this](const TUpgradeProgress& p) {
//           ... the phase's name (PhaseKey), p.Sent of p.Total on a progress bar ...
//       });
//       connect(task, &TUpgradeTask::Finished, this, [this](const TUpgradeResult& r) {
//           ... OutcomeMessage(r.Outcome), with r.DetailKey below it when there is one ...
//       });
//       connect(btnCancel, &QPushButton::clicked, task, &TUpgradeTask::Cancel);
//       task->Start();
//
// Progress: Control while the file is checked (and, for the camera series, its status page is
// read); Transfer with the request body's bytes sent of its total; Answer once the whole body is
// out and the camera's answer is awaited (it comes when the camera has stored the firmware). The
// TCP route reports its own phases, Control, Transfer and Restart (see UpgradeBySocket).
//
// Cancel: within a few tens of milliseconds the running upload or connection is closed and every
// pause ends; the route ends with a failure whose Cancelled is set. Nothing is sent once a cancel
// has come.

#include "cgi/t352_series.h"
#include "upgrade/qt/cancel_token.h"
#include "upgrade/qt/upgrade_by_socket.h"
#include "upgrade/upload_routes.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <memory>
#include <string>

namespace ipcam {

// What the upgrade dialog holds when the user presses Upgrade.
struct TUpgradeRequest {
    DeviceFamily Family = DeviceFamily::dfNone; // chooses the route
    FirmwareKind Kind = FirmwareKind::System;   // the HTTP routes' page; the TCP route ignores it
    QString FilePath;                           // as typed: leading and trailing blanks go
    QString Address;                            // the device's dotted IPv4 address
    int Port = 80;                              // the device's HTTP port (the TCP transfer's port too)
    QString User;                               // the account, trimmed by the account dialog
    QString Password;
};

struct TUpgradeSettings {
    int HttpTimeoutMs = 60000;     // the HTTP routes: connecting, and each wait for the camera
    TTransferTimings Timings;      // the TCP route's waits and pauses
    IT352Series* Series = nullptr; // the camera-series client; none: the program's one (SeriesClient)
};

struct TUpgradeResult {
    UpgradeRoute Route = UpgradeRoute::Series;
    UpgradeOutcome Outcome = UpgradeOutcome::Failure;
    bool Cancelled = false;
    // Why a failure failed, beyond the outcome's message, as a message key; empty when not known.
    // IDS_UPGHTTPSTATUS takes HttpStatus as its %1.
    std::string DetailKey;
    int HttpStatus = 0;           // the answer's status on the direct and cgi-bin routes; 0 without one
    TSocketUpgradeResult Socket;  // the TCP route's own result
};

TUpgradeResult UploadDirect(const TUpgradeRequest& request, const TUpgradeSettings& settings, const TCancelToken& cancel,
                            const TProgressHandler& progress = {});
TUpgradeResult UploadCgiBin(const TUpgradeRequest& request, const TUpgradeSettings& settings, const TCancelToken& cancel,
                            const TProgressHandler& progress = {});
TUpgradeResult UploadBySeries(const TUpgradeRequest& request, const TUpgradeSettings& settings,
                              const TCancelToken& cancel, const TProgressHandler& progress = {});
TUpgradeResult UploadBySocket(const TUpgradeRequest& request, const TUpgradeSettings& settings,
                              const TCancelToken& cancel, const TProgressHandler& progress = {});
// The route of the request's family (RouteFor).
TUpgradeResult UpgradeDevice(const TUpgradeRequest& request, const TUpgradeSettings& settings,
                             const TCancelToken& cancel, const TProgressHandler& progress = {});

class TUpgradeTask final : public QObject {
    Q_OBJECT
public:
    explicit TUpgradeTask(TUpgradeRequest request, TUpgradeSettings settings = {}, QObject* parent = nullptr);
    // Cancels a running upgrade and waits for its thread (a few tens of milliseconds).
    ~TUpgradeTask() override;

    // Starts the upgrade; one per task.
    void Start();
    void Cancel();
    bool Running() const { return FThread && FThread->isRunning(); }
    const TUpgradeResult& Result() const { return FResult; }

    static constexpr int kProgressIntervalMs = 100;

signals:
    // At each phase change, when everything is sent, and at most every kProgressIntervalMs between.
    void Progress(const ipcam::TUpgradeProgress& progress);
    void Finished(const ipcam::TUpgradeResult& result);

private:
    TUpgradeRequest FRequest;
    TUpgradeSettings FSettings;
    TCancelToken FCancel;
    std::unique_ptr<QThread> FThread;
    TUpgradeResult FResult;
};

} // namespace ipcam
