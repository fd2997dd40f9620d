#pragma once
// The PC's own adapters as the system reports them, through the platform layer.

#include "hostnet/net_card.h"

#include <QString>

#include <vector>

namespace ipcam {

// Where the inventory reads the system's texts on Linux; tests point these at their own files.
// Windows reads none of them.
struct THostNetPaths {
    QString RouteTable = QStringLiteral("/proc/net/route");
    QString ResolvConf = QStringLiteral("/etc/resolv.conf");
    QString UpstreamResolvConf = QStringLiteral("/run/systemd/resolve/resolv.conf");
    QString SysClassNet = QStringLiteral("/sys/class/net");
    QString IpProgram; // the `ip` tool; empty: found on the search path
};

// One record per IPv4 address of every adapter that is up and is not the loopback, in the
// order the system lists the adapters.
std::vector<TNET_CARD> GetNetCards(const THostNetPaths& paths = {});

// Appends the inventory to `list`; always true.
bool GetNetCards(std::vector<TNET_CARD>& list);

} // namespace ipcam
