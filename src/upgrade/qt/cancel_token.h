#pragma once
// A cancel request shared between the thread that runs a transfer and the one that may stop it.
// The transfer's pauses wait on it, so a cancel ends them at once.

#include <condition_variable>
#include <mutex>

namespace ipcam {

class TCancelToken {
public:
    void Cancel();
    bool Cancelled() const;
    // Waits `ms` milliseconds unless a cancel comes first; false when cancelled.
    bool Pause(int ms) const;

private:
    mutable std::mutex FMutex;
    mutable std::condition_variable FChanged;
    bool FCancelled = false;
};

} // namespace ipcam
