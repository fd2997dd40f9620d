#pragma once
// The Windows platform layer's readers of the system's structures, apart so that tests can give
// them lists they build themselves.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <netioapi.h>

#include "hostnet/adapter_info.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ipcam::platform {

// The adapters of a GetAdaptersAddresses answer, in its order, with their IPv4 addresses (the
// mask from the prefix length), first IPv4 gateway and IPv4 name servers. An adapter with DHCP
// switched on has all its addresses marked leased.
std::vector<TAdapterInfo> AdaptersFromList(const IP_ADAPTER_ADDRESSES* first);

// The IPv4 rows of a GetIpNetTable2 answer whose hardware address is known: reachable, stale,
// delayed, probed or permanent, with a hardware address that is neither all zeros nor all ones
// (a subnet's broadcast), and neither a group nor the limited broadcast.
std::vector<TNeighbour> NeighboursFromRows(std::span<const MIB_IPNET_ROW2> rows);

std::string Utf8FromWide(std::wstring_view text);
std::wstring WideFromUtf8(std::string_view text);

} // namespace ipcam::platform
