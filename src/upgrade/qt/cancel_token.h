#pragma once
// A cancel request shared between the thread that runs a transfer and the one that may stop it.
// The transfer's pauses wait on it, so a cancel ends them at once.

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace ipcam {

class TCancelToken {
public:
    void Cancel();
    bool Cancelled() const { return FCancelled.load(); }
    // Waits `ms` milliseconds unless a cancel comes first; false when cancelled.
    bool Pause(int ms) const;
    // The flag itself, for the uploads' watch (TUploadWatch::Cancel).
    const std::atomic<bool>* Flag() const { return &FCancelled; }

private:
    mutable std::mutex FMutex;
    mutable std::condition_variable FChanged;
    std::atomic<bool> FCancelled{false};
};

} // namespace ipcam
