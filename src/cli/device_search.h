#pragma once
// Finding one device by its MAC address, as `set` and `upgrade` do: the search runs exactly as
// the window's, until the device is listed or the time is up.

#include "discovery/device_list.h"

#include <functional>
#include <string>

namespace ipcam {

class TDiscoveryEngine;

// Turns the event loop until `done` holds or `ms` pass; true when it held.
bool WaitUntil(const std::function<bool()>& done, int ms);

// The listed device whose MAC (normalized) is `macKey`, or null.
const TDevInfo* FindListed(const TDeviceList& list, const std::string& macKey);

// Starts the search (listeners, library, a first cycle and the timer) and waits at most `ms`
// for the device; null when it was not listed in time.
const TDevInfo* SearchFor(TDiscoveryEngine& engine, const TDeviceList& list, const std::string& macKey, int ms);

} // namespace ipcam
