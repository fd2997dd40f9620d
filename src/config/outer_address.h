#pragma once
// The addresses of a device's web page: the inner one on the local network, and the outer one
// through its dynamic-DNS registration.

#include "discovery/dev_info.h"

#include <string>
#include <string_view>

namespace ipcam {

// "http://" and the device's address, with ":" and the HTTP port when that is not 80.
std::string InnerAddress(const TDevInfo& device);

// The outer address built from the device's DDNS account and server, or empty when the device
// has none (no account or no server). `suffix` is the domain of devices that name their DDNS
// service only by account type (a server text holding "user" and no "."); it begins with ".".
std::string OuterAddress(const TDevInfo& device, std::string_view suffix);

} // namespace ipcam
