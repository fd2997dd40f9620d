#pragma once
// The few things that differ between operating systems, behind one small interface of native
// handles and standard types: the adapters, a datagram sent through one chosen adapter, the
// receive buffer, the neighbour table, a library loaded at run time and the per-user folders.
// platform_posix.cpp and platform_windows.cpp implement it without Qt, so that they build and
// are tested without it; the Qt edge wraps them.
//
// Texts are bytes: paths are UTF-8 on Windows and the file system's own bytes elsewhere.

#include "hostnet/adapter_info.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ipcam::platform {

// A socket: a file descriptor, or a SOCKET on Windows (Qt's socketDescriptor()).
using TNativeSocket = std::intptr_t;

// Where the POSIX inventory reads the system's texts; tests point these at their own files.
// Windows reads none of them.
struct TInventorySources {
    std::string RouteTable = "/proc/net/route";
    std::string ResolvConf = "/etc/resolv.conf";
    std::string UpstreamResolvConf = "/run/systemd/resolve/resolv.conf";
    std::string SysClassNet = "/sys/class/net";
    std::string IpProgram; // the `ip` tool; empty: found on the search path
};

// Every adapter with its flags, hardware address and IPv4 addresses, in the system's order;
// quick enough for every search cycle. Gateways, name servers and leases are not read.
std::vector<TAdapterInfo> Interfaces();

// The same adapters with each one's default gateway, name servers and leased addresses.
std::vector<TAdapterInfo> AdapterInventory(const TInventorySources& sources = {});

// Sends `bytes` to `address` (dotted IPv4) and `port` from `socket`, leaving through the
// adapter with `interfaceIndex` (the system chooses when it is 0). A limited broadcast leaves
// through the chosen adapter instead of the default route's. True when the whole datagram left.
bool SendThrough(TNativeSocket socket, std::span<const std::uint8_t> bytes, const std::string& address,
                 std::uint16_t port, int interfaceIndex);

// Asks for a kernel receive buffer of `bytes` (beyond the system's cap where this process may);
// returns the size obtained, 0 when unknown.
int SetReceiveBuffer(TNativeSocket socket, int bytes);

// The IPv4 neighbours whose hardware address is known, from the system's neighbour (ARP) table.
// Entries being resolved or found unreachable, and group and broadcast addresses, are left out.
std::vector<TNeighbour> NeighbourTable();

// A shared library loaded at run time (dlopen, LoadLibraryExW); unloaded when the object goes.
// A library whose dependencies are missing does not load. On Windows the library's own folder
// and the system's folders are searched for its dependencies, never the current folder.
class TNativeLibrary {
public:
    TNativeLibrary() = default;
    explicit TNativeLibrary(const std::string& path);
    ~TNativeLibrary();
    TNativeLibrary(TNativeLibrary&& other) noexcept;
    TNativeLibrary& operator=(TNativeLibrary&& other) noexcept;
    TNativeLibrary(const TNativeLibrary&) = delete;
    TNativeLibrary& operator=(const TNativeLibrary&) = delete;

    bool IsLoaded() const { return FHandle != nullptr; }
    // The address of an exported function or object; nullptr when the library lacks it.
    void* Symbol(const char* name) const;
    void Unload();

private:
    void* FHandle = nullptr;
};

// The per-user configuration folder: $XDG_CONFIG_HOME (when absolute) or ~/.config; the
// roaming application-data folder on Windows. Empty when there is none.
std::string UserConfigHome();

// The system's temporary folder, without a trailing separator.
std::string TempDir();

// A per-user folder named after `appName` for files that no other user may read or replace:
// on POSIX $XDG_RUNTIME_DIR/<appName> (when that folder is the user's own and closed to
// others), else <temporary folder>/<appName>-<user id>, made with mode 0700; a folder there
// that is not a real folder of this user closed to others is refused. On Windows
// <temporary folder>\<appName>, inside the user's own temporary folder. Empty when refused or
// when it cannot be made.
std::string PrivateRuntimeBase(std::string_view appName);

} // namespace ipcam::platform
