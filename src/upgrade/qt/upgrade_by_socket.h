#pragma once
// The TCP upgrade of a CTP device: the control phase, the transfer phase and the restart check,
// each on a connection of its own, with the device's pauses between them.
//
// Threads: `UpgradeBySocket` blocks its thread for the whole upgrade (a minute and more with the
// device's pauses), so it runs on a worker thread. It reports progress through a callback on
// that thread and stops at the next look at its cancel token (within about 20 ms): a cancel
// closes the open connection cleanly, ends every pause at once and reports a failure.
// `TUpgradeTask` (upgrade_task.h) runs it for an event-loop thread (the window, the command-line
// tool) on a thread of its own, so that thread never blocks.

#include "upgrade/socket_upgrade.h"
#include "upgrade/qt/cancel_token.h"

#include <QString>

#include <functional>
#include <memory>

namespace ipcam {

struct TSocketUpgradeRequest {
    QString PackagePath;
    QString Address; // dotted IPv4
    int Port = 80;
    QString User;
    QString Password;
};

using TProgressHandler = std::function<void(const TUpgradeProgress&)>;

// `report` called at each phase change, when everything is sent, and otherwise at most every
// `intervalMs`: for handing progress from a worker thread to an event loop.
TProgressHandler ThrottledProgress(TProgressHandler report, int intervalMs);

// True when the device took the package and was reachable again afterwards. A failure in the
// control phase carries the reason's message key; the package is checked whole, and the login
// built, before the first connection.
TSocketUpgradeResult UpgradeBySocket(const TSocketUpgradeRequest& request, const TTransferTimings& timings,
                                     const TCancelToken& cancel, const TProgressHandler& progress = {});

} // namespace ipcam
