#include "upgrade/qt/cancel_token.h"

#include <chrono>

namespace ipcam {

void TCancelToken::Cancel()
{
    {
        const std::lock_guard lock(FMutex);
        FCancelled = true;
    }
    FChanged.notify_all();
}

bool TCancelToken::Cancelled() const
{
    const std::lock_guard lock(FMutex);
    return FCancelled;
}

bool TCancelToken::Pause(int ms) const
{
    std::unique_lock lock(FMutex);
    if (ms > 0)
        FChanged.wait_for(lock, std::chrono::milliseconds(ms), [this] { return FCancelled; });
    return !FCancelled;
}

} // namespace ipcam
