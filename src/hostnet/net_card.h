#pragma once
// The record of one of the PC's own adapters (one IPv4 address of it), and the assembly of the
// inventory from what the system reports.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ipcam {

// Longest text the fixed fields hold: the description 255 characters, the address fields 127
// (their terminator takes the last byte). A longer value is cut to fit.
constexpr std::size_t kDescriptionChars = 255;
constexpr std::size_t kAddressFieldChars = 127;

struct TNET_CARD {
    std::string Description;    // fixed field: at most kDescriptionChars
    std::string MacAddr;        // upper-case byte pairs joined by "-"
    std::string GatewayAddr;    // fixed field: at most kAddressFieldChars
    std::string IPAddr;         // fixed field
    std::string SubnetMask;     // fixed field
    std::string DnsAddr1;       // fixed field
    std::string DnsAddr2;       // fixed field
    std::string ConnectionName;
    bool DhcpEnabled = false;

    bool operator==(const TNET_CARD&) const = default;
};

// The record with every fixed field cut to its width.
TNET_CARD FitFixedFields(TNET_CARD card);

// Each byte as two upper-case hexadecimal digits, joined by "-"; no bytes give the empty text.
std::string MacToStr(std::span<const std::uint8_t> bytes);

// Releases the records; the list stays usable, empty.
void FreeNetCards(std::vector<TNET_CARD>& list);

enum class TAdapterKind { Wired = 1, Wireless = 2, Virtual = 3 };

// The adapter's entry in the chooser: its name and kind, such as "eth0 (wired)".
std::string NetCardDescription(std::string_view interfaceName, TAdapterKind kind);

// One IPv4 address of an interface that is up and is not the loopback, as the interface list
// reports it.
struct THostAddress {
    std::string Interface; // the system's name of the interface, such as eth0
    TAdapterKind Kind = TAdapterKind::Wired;
    std::vector<std::uint8_t> HardwareAddress;
    std::string IP;
    std::string Mask;
};

// The system's own texts the inventory reads, as read; a missing source is an empty text.
struct THostTexts {
    std::string RouteTable;         // the kernel's IPv4 routing table (/proc/net/route)
    std::string ResolvConf;         // the resolver configuration
    std::string UpstreamResolvConf; // the upstream list of the local stub resolver
    std::string AddressList;        // `ip -o -4 addr show`
};

// One record per address, in the order given: the interface's default gateway, the resolver's
// first two name servers, the dynamic flag of the address. Addresses that are empty or
// "0.0.0.0" are not listed.
std::vector<TNET_CARD> BuildNetCards(std::span<const THostAddress> addresses, const THostTexts& texts);

} // namespace ipcam
