/*
 * Finds one device by MAC for the CLI. SearchFor starts the engine through StartSearchEngine, runs
 * a first cycle and starts the timer, then turns the event loop in WaitUntil until FindListed sees
 * the MAC or the time runs out. The device it returns points into the list.
 */
#include "cli/device_search.h"

#include "cli/cli_io.h"
#include "cli/search_start.h"
#include "config/set_request.h"

#include "discovery/qt/discovery_engine.h"
#include "util/text.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>

namespace ipcam {

bool WaitUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    // done is checked before the clock, so a condition that already holds returns true even with
    // ms 0.
    while (!done()) {
        const qint64 left = ms - clock.elapsed();
        if (left <= 0)
            return false;
        // Each turn waits no longer than 50 ms or the time left, so done is checked again at least
        // that often.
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

std::optional<std::string> MacArgument(const char* command, const QString& text)
{
    // When TypedMacKey gives nothing, the error is printed here and the caller exits with the
    // usage code.
    std::optional<std::string> key = TypedMacKey(text.toStdString());
    if (!key)
        PrintError(command, QStringLiteral("\"%1\" is not a MAC address (12 hexadecimal digits, pairs may be "
                                           "separated by \":\" or \"-\")").arg(text));
    return key;
}

TSearchResult SearchFor(TDiscoveryEngine& engine, const TDeviceList& list, const std::string& macKey, int ms,
                        const char* command)
{
    TSearchResult result;
    result.Exit = StartSearchEngine(engine, command, true, false);
    // StartSearchEngine's exit code is passed on unchanged, and nothing is searched.
    if (result.Exit)
        return result;
    engine.Find();
    engine.StartTimer();
    if (WaitUntil([&] { return FindListed(list, macKey) != nullptr; }, ms))
        result.Device = FindListed(list, macKey);
    return result;
}

} // namespace ipcam
