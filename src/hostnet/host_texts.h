#pragma once
// Readers of the system texts the adapter inventory is made from: the kernel's routing table,
// the resolver configuration and the address list of `ip -o -4 addr show`; and of the kernel's
// ARP table, the neighbours.

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ipcam {

// The default gateway of each interface from the text of /proc/net/route: a route to
// destination 0 with mask 0 that is up and goes through a gateway. Addresses are written as
// eight hexadecimal digits of a little-endian word (0100A8C0 is 192.168.0.1). When an interface
// has several default routes, the one with the lowest metric counts (the first of equals).
std::map<std::string, std::string> DefaultGateways(std::string_view routeTable);

// The IPv4 name servers of a resolver configuration, in their order: the address after each
// "nameserver" keyword at the start of a line, up to a blank, ";" or "#". Other lines,
// comments and IPv6 servers are passed over.
std::vector<std::string> NameServers(std::string_view resolvConf);

// The address the local stub resolver listens on.
constexpr std::string_view kStubResolver = "127.0.0.53";

// The name servers the PC really asks: those of the resolver configuration, or, when its only
// server is the local stub resolver, those of the stub's upstream list (none when that list
// is missing; the stub's own address is never given to a device).
std::vector<std::string> ResolverNameServers(std::string_view resolvConf, std::string_view upstreamResolvConf);

struct TNameServerPair {
    std::string First;
    std::string Second;

    bool operator==(const TNameServerPair&) const = default;
};

// The first two servers of a list. A second entry shorter than 7 characters (the shortest
// dotted address, 1.1.1.1) is dropped.
TNameServerPair PickNameServers(std::span<const std::string> servers);

// A name-server text as the adapter settings keep it: entries separated by commas, blanks or
// both (", " separates once), then picked as PickNameServers does.
TNameServerPair SplitNameServers(std::string_view text);

// The addresses that the kernel holds for a limited time (given by a DHCP server or another
// agent, shown as "dynamic"), as (interface, address) pairs, from `ip -o -4 addr show`.
std::set<std::pair<std::string, std::string>> DynamicAddresses(std::string_view addressList);

// One line of the kernel's ARP table (/proc/net/arp).
struct TArpEntry {
    std::string IP;
    std::vector<std::uint8_t> HardwareAddress;
    std::string Interface;

    bool operator==(const TArpEntry&) const = default;
};

// The complete entries of /proc/net/arp: those whose flags carry "complete" (0x2) and whose
// hardware address is not all zeros. The heading and damaged lines are passed over.
std::vector<TArpEntry> ParseArpTable(std::string_view arpTable);

} // namespace ipcam
