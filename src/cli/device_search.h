#pragma once
// Finding one device by its MAC address, as `set` and `upgrade` do: the search runs exactly as
// the window's, until the device is listed or the time is up.

#include "discovery/device_list.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>

namespace ipcam {

class TDiscoveryEngine;

// Turns the event loop until `done` holds or `ms` pass; true when it held.
bool WaitUntil(const std::function<bool()>& done, int ms);

// The listed device whose MAC (normalized) is `macKey`, or null.
const TDevInfo* FindListed(const TDeviceList& list, const std::string& macKey);

// The normalized MAC of a MAC argument, or none after a usage error on standard error under
// `command`'s name: twelve hexadecimal digits, pairs may be separated by ":" or "-".
std::optional<std::string> MacArgument(const char* command, const QString& text);

struct TSearchResult {
    const TDevInfo* Device = nullptr; // the listed device; null when it was not listed in time
    std::optional<int> Exit;          // the exit code when the search could not start
};

// Starts the search (listeners, library, a first cycle and the timer), with the warnings and the
// second-copy check of StartSearchEngine under `command`'s name, and waits at most `ms` for the
// device.
TSearchResult SearchFor(TDiscoveryEngine& engine, const TDeviceList& list, const std::string& macKey, int ms,
                        const char* command);

} // namespace ipcam
