#pragma once
// The exported device list: one line per row in display order, six tab-separated fields,
// CR LF after every line.

#include "discovery/device_list.h"

#include <string>
#include <string_view>

namespace ipcam {

// The MAC as the export writes it: "-" removed, blanks turned into "0", upper case; colons stay.
std::string ExportMac(std::string_view mac);

// The whole file's bytes; the device texts go out unchanged.
std::string ExportLines(const TDeviceList& list);

} // namespace ipcam
