#pragma once
// The PC's own adapters as the system reports them. Everything that depends on the operating
// system is behind GetNetCards.

#include "hostnet/net_card.h"

#include <QString>

#include <vector>

namespace ipcam {

// Where the inventory reads the system's texts; tests point these at their own files.
struct THostNetPaths {
    QString RouteTable = QStringLiteral("/proc/net/route");
    QString ResolvConf = QStringLiteral("/etc/resolv.conf");
    QString UpstreamResolvConf = QStringLiteral("/run/systemd/resolve/resolv.conf");
    QString SysClassNet = QStringLiteral("/sys/class/net");
    QString IpProgram; // the `ip` tool; empty: found on the search path
};

// One record per IPv4 address of every adapter that is up and is not the loopback, in the
// order the system lists the adapters. Empty where the system is not supported.
std::vector<TNET_CARD> GetNetCards(const THostNetPaths& paths = {});

// Appends the inventory to `list`; false when the system is not supported.
bool GetNetCards(std::vector<TNET_CARD>& list);

} // namespace ipcam
