#include "upgrade/qt/cancel_token.h"

#include <chrono>

namespace ipcam {

void TCancelToken::Cancel()
{
    {
        // Set under the lock, so that a pause that has just looked at the flag is woken.
        const std::lock_guard lock(FMutex);
        FCancelled = true;
    }
    FChanged.notify_all();
}

bool TCancelToken::Pause(int ms) const
{
    std::unique_lock lock(FMutex);
    if (ms > 0)
        FChanged.wait_for(lock, std::chrono::milliseconds(ms), [this] { return FCancelled.load(); });
    return !FCancelled;
}

} // namespace ipcam
