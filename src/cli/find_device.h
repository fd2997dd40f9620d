#pragma once
// Finding the one device a command works on, as `set` does: the engine searches as the window
// does (every family at once, then once a second, the library asked too) until the device whose
// MAC matches is listed.

#include "discovery/device_list.h"
#include "discovery/qt/discovery_engine.h"

#include <functional>
#include <optional>
#include <string>

namespace ipcam {

// Turns the event loop until `done` holds or `ms` pass; true when it held.
bool WaitUntil(const std::function<bool()>& done, int ms);

// The listed device whose MAC, normalized, is `macKey`; null when none is.
const TDevInfo* FindListed(const TDeviceList& list, const std::string& macKey);

// Starts `engine` and waits at most `ms` for the device; a copy of its record, since the row may
// change while the command works.
std::optional<TDevInfo> SearchForDevice(TDiscoveryEngine& engine, TDeviceList& list, const std::string& macKey, int ms);

} // namespace ipcam
