/*
 * Provides the same WaitUntil and FindListed as the device search. SearchForDevice starts the
 * listeners and the library directly, without StartSearchEngine's checks, runs a first cycle and
 * starts the timer. It then returns a copy of the listed device, or nothing once ms have passed.
 */
#include "cli/find_device.h"

#include "util/text.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>

namespace ipcam {

bool WaitUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        const qint64 left = ms - clock.elapsed();
        if (left <= 0)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, static_cast<int>(std::min<qint64>(left, 50)));
    }
    return true;
}

const TDevInfo* FindListed(const TDeviceList& list, const std::string& macKey)
{
    for (std::size_t i = 0; i < list.Count(); ++i)
        if (NormalizeMac(TrimView(list.At(i).Mac)) == macKey)
            return &list.At(i);
    return nullptr;
}

std::optional<TDevInfo> SearchForDevice(TDiscoveryEngine& engine, TDeviceList& list, const std::string& macKey, int ms)
{
    // The listeners and the library start before the first cycle, so its answers are received; the
    // timer then runs the later cycles.
    engine.StartListeners();
    engine.StartLibrary();
    engine.Find();
    engine.StartTimer();
    if (!WaitUntil([&] { return FindListed(list, macKey) != nullptr; }, ms))
        return std::nullopt;
    // A copy is returned, so the result stays valid after the list changes or ends.
    return *FindListed(list, macKey);
}

} // namespace ipcam
