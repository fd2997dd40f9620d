#pragma once
// The PC's adapters and neighbours as the operating system reports them, in plain values: what
// the platform layer reads, before the adapter inventory and the search make their own lists.

#include "hostnet/host_texts.h"
#include "hostnet/net_card.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ipcam {

// One IPv4 address of an adapter.
struct TAdapterAddress {
    std::string IP;
    std::string Mask;
    std::string Broadcast; // the subnet's broadcast address; empty where the adapter cannot broadcast
    bool Dynamic = false;  // leased for a limited time (DHCP)

    bool operator==(const TAdapterAddress&) const = default;
};

// One network adapter.
struct TAdapterInfo {
    int Index = 0;               // the system's interface index
    std::string Name;            // the system's name: eth0; on Windows the adapter's GUID name
    std::string Description;     // the driver's description where the system keeps one (Windows)
    std::string ConnectionName;  // the name people see: eth0, "Ethernet 2"
    TAdapterKind Kind = TAdapterKind::Wired;
    std::vector<std::uint8_t> HardwareAddress;
    bool Up = false;             // switched on
    bool Running = false;        // and has a link
    bool Loopback = false;
    bool CanBroadcast = false;
    std::vector<TAdapterAddress> Addresses; // IPv4 only, in the system's order
    std::string Gateway;                    // the default gateway; empty when there is none
    std::vector<std::string> DnsServers;    // IPv4 name servers, in their order

    bool operator==(const TAdapterInfo&) const = default;
};

// A neighbour on one of the PC's segments whose hardware address is known (the ARP table).
struct TNeighbour {
    std::string IP;
    std::vector<std::uint8_t> HardwareAddress;
    int InterfaceIndex = 0;

    bool operator==(const TNeighbour&) const = default;
};

// What Linux keeps outside its interface list: each adapter's default gateway from the routing
// table, the resolver's name servers (the same for every adapter), and which addresses are
// leased from the address list (THostTexts).
void ApplyHostTexts(std::vector<TAdapterInfo>& adapters, const THostTexts& texts);

// The adapter inventory: one record per IPv4 address of every adapter that is up and is not the
// loopback, in the order given. Addresses that are empty or "0.0.0.0" are not listed. The
// chooser's entry is the driver's description, or the name and kind where there is none.
std::vector<TNET_CARD> NetCardsOf(std::span<const TAdapterInfo> adapters);

// The broadcast address of a subnet: the address with every bit outside the mask set. Empty
// when either text is not a dotted address.
std::string SubnetBroadcast(std::string_view ip, std::string_view mask);

} // namespace ipcam
