// The Windows readers on structure lists built here, as GetAdaptersAddresses and GetIpNetTable2
// hand them over, and the adapter reader once against the system's own answer (under wine, the
// loopback of a network namespace without any other adapter).

#include "hostnet/qt/platform.h"
#include "hostnet/qt/platform_windows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <ostream>
#include <string>
#include <vector>

namespace ipcam {

// Found by argument-dependent lookup, so gtest prints a differing TAdapterInfo field by field; the
// hardware address is shown only as a byte count.
void PrintTo(const TAdapterInfo& a, std::ostream* os)
{
    *os << "{#" << a.Index << " " << a.Name << " | " << a.Description << " | " << a.ConnectionName << " | kind "
        << static_cast<int>(a.Kind) << " | up " << a.Up << " running " << a.Running << " loopback " << a.Loopback
        << " broadcast " << a.CanBroadcast << " | gw " << a.Gateway << " | dns";
    for (const std::string& d : a.DnsServers)
        *os << " " << d;
    for (const TAdapterAddress& address : a.Addresses)
        *os << " | " << address.IP << "/" << address.Mask << " brd " << address.Broadcast
            << (address.Dynamic ? " dynamic" : "");
    *os << " | hw " << a.HardwareAddress.size() << " bytes}";
}

namespace platform {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A text that does not parse records a failure and leaves a zero address with the family set.
sockaddr_in V4(const char* text)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    EXPECT_EQ(::inet_pton(AF_INET, text, &a.sin_addr), 1) << text;
    return a;
}

// A GetAdaptersAddresses answer put together by hand: every structure and text stays where it
// was made, as the linked lists point into each other.
class TAdapterList {
public:
    // Each adapter is appended to FAdapters and linked from the previous one through Next, so
    // First() walks them in the order they were added.
    IP_ADAPTER_ADDRESSES& Add(const char* name, const wchar_t* description, const wchar_t* friendlyName, IFTYPE type,
                              IF_OPER_STATUS status, DWORD flags, std::vector<std::uint8_t> mac, IF_INDEX index)
    {
        IP_ADAPTER_ADDRESSES& a = FAdapters.emplace_back();
        a.Length = sizeof a;
        a.IfIndex = index;
        // The strings sit in deques, which never relocate their elements on emplace_back, so the
        // data() pointers stay valid.
        a.AdapterName = FNames.emplace_back(name).data();
        a.Description = FTexts.emplace_back(description).data();
        a.FriendlyName = FTexts.emplace_back(friendlyName).data();
        a.IfType = type;
        a.OperStatus = status;
        a.Flags = flags;
        a.PhysicalAddressLength = static_cast<DWORD>(mac.size());
        std::copy(mac.begin(), mac.end(), a.PhysicalAddress);
        // Linking after the emplace is sound because the earlier deque element has not moved.
        if (FAdapters.size() > 1)
            FAdapters[FAdapters.size() - 2].Next = &a;
        return a;
    }

    void AddUnicast(IP_ADAPTER_ADDRESSES& a, const char* ip, UINT8 prefixLength)
    {
        IP_ADAPTER_UNICAST_ADDRESS& u = FUnicast.emplace_back();
        u.Length = sizeof u;
        u.Address = Socket(ip);
        u.OnLinkPrefixLength = prefixLength;
        // Appended at the end of the chain, so the reader meets addresses in the order they were
        // added.
        Append(a.FirstUnicastAddress, &u);
    }

    void AddUnicastV6(IP_ADAPTER_ADDRESSES& a)
    {
        IP_ADAPTER_UNICAST_ADDRESS& u = FUnicast.emplace_back();
        u.Length = sizeof u;
        sockaddr_in6& v6 = FV6.emplace_back();
        v6.sin6_family = AF_INET6;
        // These first two bytes make a link-local IPv6 address. The expected results list only
        // IPv4 addresses, so the reader must skip this one.
        v6.sin6_addr.s6_addr[0] = 0xfe;
        v6.sin6_addr.s6_addr[1] = 0x80;
        u.Address = {reinterpret_cast<sockaddr*>(&v6), sizeof v6};
        u.OnLinkPrefixLength = 64;
        Append(a.FirstUnicastAddress, &u);
    }

    void AddGateway(IP_ADAPTER_ADDRESSES& a, const char* ip)
    {
        IP_ADAPTER_GATEWAY_ADDRESS& g = FGateways.emplace_back();
        g.Length = sizeof g;
        g.Address = Socket(ip);
        Append(a.FirstGatewayAddress, &g);
    }

    void AddDns(IP_ADAPTER_ADDRESSES& a, const char* ip)
    {
        IP_ADAPTER_DNS_SERVER_ADDRESS& d = FDns.emplace_back();
        d.Length = sizeof d;
        d.Address = Socket(ip);
        Append(a.FirstDnsServerAddress, &d);
    }

    // nullptr for an empty list, the same input as the AdaptersFromList(nullptr) case.
    const IP_ADAPTER_ADDRESSES* First() const { return FAdapters.empty() ? nullptr : &FAdapters.front(); }

private:
    SOCKET_ADDRESS Socket(const char* ip)
    {
        sockaddr_in& v4 = FV4.emplace_back(V4(ip));
        return {reinterpret_cast<sockaddr*>(&v4), sizeof v4};
    }

    // Walks the Next pointers to the null at the end and stores the item there; the structure
    // types differ, but each has a Next field.
    template <typename T>
    static void Append(T*& first, T* item)
    {
        T** at = &first;
        while (*at)
            at = &(*at)->Next;
        *at = item;
    }

    std::deque<IP_ADAPTER_ADDRESSES> FAdapters;
    std::deque<IP_ADAPTER_UNICAST_ADDRESS> FUnicast;
    std::deque<IP_ADAPTER_GATEWAY_ADDRESS> FGateways;
    std::deque<IP_ADAPTER_DNS_SERVER_ADDRESS> FDns;
    std::deque<sockaddr_in> FV4;
    std::deque<sockaddr_in6> FV6;
    std::deque<std::wstring> FTexts;
    std::deque<std::string> FNames;
};

const std::vector<std::uint8_t> kWiredMac = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
const std::vector<std::uint8_t> kWirelessMac = {0xa4, 0xb1, 0xc2, 0xd3, 0xe4, 0xf5};

// A PC with a wired adapter on DHCP (two IPv4 addresses and an IPv6 one, an IPv6 gateway listed
// first), a wireless adapter that is down, the loopback, and a dial-up (PPP) connection whose
// name is not plain ASCII.
TAdapterList OfficePc()
{
    TAdapterList list;
    IP_ADAPTER_ADDRESSES& wired = list.Add("{4D36E972-0001}", L"Intel(R) Ethernet Connection I219-LM", L"Ethernet",
                                           IF_TYPE_ETHERNET_CSMACD, IfOperStatusUp, IP_ADAPTER_DHCP_ENABLED, kWiredMac, 12);
    // Added before the IPv4 addresses, so the reader has to pass over a non-IPv4 entry to find
    // them.
    list.AddUnicastV6(wired);
    list.AddUnicast(wired, "192.168.1.20", 24);
    list.AddUnicast(wired, "10.7.0.9", 16);
    list.AddGateway(wired, "0.0.0.0");
    list.AddGateway(wired, "192.168.1.1");
    list.AddGateway(wired, "192.168.1.254");
    // All three servers appear in TAdapterInfo, but only the first two reach TNET_CARD.
    list.AddDns(wired, "192.168.1.1");
    list.AddDns(wired, "9.9.9.9");
    list.AddDns(wired, "1.1.1.1");
    IP_ADAPTER_ADDRESSES& wireless = list.Add("{4D36E972-0002}", L"Wireless-AC 9560", L"Wi-Fi", IF_TYPE_IEEE80211,
                                              IfOperStatusDown, IP_ADAPTER_DHCP_ENABLED, kWirelessMac, 7);
    // The adapter is down, yet it still appears in the adapter list; it is left out only of the
    // net-card inventory.
    list.AddUnicast(wireless, "169.254.3.4", 16);
    IP_ADAPTER_ADDRESSES& loopback = list.Add("{4D36E972-0003}", L"Software Loopback Interface 1",
                                              L"Loopback Pseudo-Interface 1", IF_TYPE_SOFTWARE_LOOPBACK, IfOperStatusUp,
                                              0, {}, 1);
    // A prefix length of 8 gives the mask 255.0.0.0. No broadcast is expected, because the
    // loopback cannot broadcast.
    list.AddUnicast(loopback, "127.0.0.1", 8);
    IP_ADAPTER_ADDRESSES& dialUp = list.Add("{4D36E972-0004}", L"WAN Miniport (PPPOE)", L"Verbindung \u00dcber DSL",
                                            IF_TYPE_PPP, IfOperStatusUp, 0, {}, 23);
    list.AddUnicast(dialUp, "100.64.1.2", 32);
    return list;
}

TEST(AdaptersFromList, ReadsEveryAdapterWithItsIPv4AddressesGatewayAndServers)
{
    const TAdapterList list = OfficePc();
    TAdapterInfo wired{.Index = 12, .Name = "{4D36E972-0001}", .Description = "Intel(R) Ethernet Connection I219-LM",
                       .ConnectionName = "Ethernet", .Kind = TAdapterKind::Wired, .HardwareAddress = kWiredMac,
                       .Up = true, .Running = true, .Loopback = false, .CanBroadcast = true,
                       .Addresses = {{"192.168.1.20", "255.255.255.0", "192.168.1.255", true},
                                     {"10.7.0.9", "255.255.0.0", "10.7.255.255", true}},
                       .Gateway = "192.168.1.1", .DnsServers = {"192.168.1.1", "9.9.9.9", "1.1.1.1"}};
    // OperStatus down gives both Up and Running false; no gateway and no servers give empty
    // fields.
    TAdapterInfo wireless{.Index = 7, .Name = "{4D36E972-0002}", .Description = "Wireless-AC 9560",
                          .ConnectionName = "Wi-Fi", .Kind = TAdapterKind::Wireless, .HardwareAddress = kWirelessMac,
                          .Up = false, .Running = false, .Loopback = false, .CanBroadcast = true,
                          .Addresses = {{"169.254.3.4", "255.255.0.0", "169.254.255.255", true}}, .Gateway = "",
                          .DnsServers = {}};
    // The software-loopback type maps to Virtual with Loopback set, and the missing MAC gives an
    // empty hardware address.
    TAdapterInfo loopback{.Index = 1, .Name = "{4D36E972-0003}", .Description = "Software Loopback Interface 1",
                          .ConnectionName = "Loopback Pseudo-Interface 1", .Kind = TAdapterKind::Virtual,
                          .HardwareAddress = {}, .Up = true, .Running = true, .Loopback = true, .CanBroadcast = false,
                          .Addresses = {{"127.0.0.1", "255.0.0.0", "", false}}, .Gateway = "", .DnsServers = {}};
    // The literal is split after the hex escape because 'b' is a hex digit and would otherwise be
    // read as part of the escape.
    TAdapterInfo dialUp{.Index = 23, .Name = "{4D36E972-0004}", .Description = "WAN Miniport (PPPOE)",
                        .ConnectionName = "Verbindung \xC3\x9C" "ber DSL", .Kind = TAdapterKind::Virtual,
                        .HardwareAddress = {}, .Up = true, .Running = true, .Loopback = false, .CanBroadcast = false,
                        .Addresses = {{"100.64.1.2", "255.255.255.255", "", false}}, .Gateway = "", .DnsServers = {}};
    // The order follows the linked list.
    EXPECT_THAT(AdaptersFromList(list.First()), ElementsAre(wired, wireless, loopback, dialUp));
    // A null list gives no adapters.
    EXPECT_THAT(AdaptersFromList(nullptr), IsEmpty());
}

// The chooser lists the driver's description; the connection's name, the DHCP flag and the
// first two name servers go with each address of an adapter that is up.
TEST(AdaptersFromList, GiveTheInventoryOfTheUpAdaptersAddresses)
{
    const TAdapterList list = OfficePc();
    const std::vector<TAdapterInfo> adapters = AdaptersFromList(list.First());
    // The MAC appears as upper-case hex pairs joined by dashes. Each IPv4 address of an adapter
    // that is up gets its own card; the wireless adapter (down) and the loopback have none.
    const TNET_CARD first{.Description = "Intel(R) Ethernet Connection I219-LM", .MacAddr = "00-1A-2B-3C-4D-5E",
                          .GatewayAddr = "192.168.1.1", .IPAddr = "192.168.1.20", .SubnetMask = "255.255.255.0",
                          .DnsAddr1 = "192.168.1.1", .DnsAddr2 = "9.9.9.9", .ConnectionName = "Ethernet",
                          .DhcpEnabled = true};
    // The second card repeats the adapter's fields and differs only in address and mask.
    TNET_CARD second = first;
    second.IPAddr = "10.7.0.9";
    second.SubnetMask = "255.255.0.0";
    // Positional initialisers in member order; the PPP adapter has no MAC, gateway or servers, and
    // DHCP is off.
    const TNET_CARD dialUp{"WAN Miniport (PPPOE)", "", "", "100.64.1.2", "255.255.255.255", "", "",
                           "Verbindung \xC3\x9C" "ber DSL", false};
    EXPECT_THAT(NetCardsOf(adapters), ElementsAre(first, second, dialUp));
}

// Builds a neighbour row; si_family shares storage with the sin_family that V4 already set, so the
// two agree.
MIB_IPNET_ROW2 Row(const char* ip, std::vector<std::uint8_t> mac, NL_NEIGHBOR_STATE state, NET_IFINDEX index)
{
    MIB_IPNET_ROW2 row{};
    row.Address.Ipv4 = V4(ip);
    row.Address.si_family = AF_INET;
    std::copy(mac.begin(), mac.end(), row.PhysicalAddress);
    row.PhysicalAddressLength = static_cast<ULONG>(mac.size());
    row.State = state;
    row.InterfaceIndex = index;
    return row;
}

TEST(NeighboursFromRows, KeepsTheNeighboursWhoseHardwareAddressIsKnown)
{
    const std::vector<std::uint8_t> camera = {0x00, 0x12, 0x34, 0x56, 0x78, 0x9a};
    const std::vector<std::uint8_t> router = {0x00, 0x0c, 0x29, 0xaa, 0xbb, 0xcc};
    // The expected result keeps the rows in the reachable, stale, delay, probe and permanent
    // states, in their order. It drops the incomplete row without a MAC, the unreachable one, the
    // all-zero MAC, the multicast address, and both broadcast addresses.
    std::vector<MIB_IPNET_ROW2> rows = {
        Row("192.168.1.64", camera, NlnsReachable, 12),
        Row("192.168.1.1", router, NlnsStale, 12),
        Row("192.168.1.65", camera, NlnsDelay, 12),
        Row("192.168.1.66", camera, NlnsProbe, 12),
        Row("10.0.0.1", router, NlnsPermanent, 7),
        Row("192.168.1.70", {}, NlnsIncomplete, 12),
        Row("192.168.1.71", camera, NlnsUnreachable, 12),
        Row("192.168.1.72", {0, 0, 0, 0, 0, 0}, NlnsStale, 12),
        Row("224.0.0.22", {0x01, 0x00, 0x5e, 0x00, 0x00, 0x16}, NlnsPermanent, 12),
        Row("255.255.255.255", {0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, NlnsPermanent, 12),
        Row("192.168.1.255", {0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, NlnsPermanent, 12),
    };
    // An IPv6 row with a nonzero MAC in the reachable state must still be left out.
    MIB_IPNET_ROW2 v6{};
    v6.Address.si_family = AF_INET6;
    v6.PhysicalAddressLength = 6;
    v6.PhysicalAddress[0] = 1;
    v6.State = NlnsReachable;
    rows.push_back(v6);
    EXPECT_THAT(NeighboursFromRows(rows),
                ElementsAre(TNeighbour{"192.168.1.64", camera, 12}, TNeighbour{"192.168.1.1", router, 12},
                            TNeighbour{"192.168.1.65", camera, 12}, TNeighbour{"192.168.1.66", camera, 12},
                            TNeighbour{"10.0.0.1", router, 7}));
}

TEST(Utf8, RoundTripsThroughWideTexts)
{
    const std::string mixed = "\xD0\xBA\xD0\xB0\xD0\xBC \xE7\x9B\xB8\xE6\x9C\xBA \xF0\x9F\x93\xB7"; // Cyrillic, CJK, an emoji
    // The empty text is included, so a zero-length conversion must round-trip too.
    for (const std::string& text : {std::string(), std::string("plain"), mixed}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Utf8FromWide(WideFromUtf8(text)), text);
    }
    // Checks that a two-byte UTF-8 sequence becomes a single wide character.
    EXPECT_EQ(WideFromUtf8("\xC3\x9C"), std::wstring(L"\u00dc"));
}

// The address is already in network byte order, as MIB_IPADDRROW holds it; a failed conversion
// gives an empty string.
std::string Dotted(DWORD networkOrder)
{
    in_addr a{};
    a.s_addr = networkOrder;
    char text[INET_ADDRSTRLEN] = {};
    return ::inet_ntop(AF_INET, &a, text, sizeof text) ? text : "";
}

// The system's own answer: every IPv4 address of the older address table is in the adapter
// list, on the adapter of the same index and with the same mask, and the list has no other.
TEST(AdapterInventory, AgreesWithTheSystemsAddressTable)
{
    // The first call, with a null buffer, only reports the size it needs; the second fills a
    // buffer of that size.
    ULONG size = 0;
    ASSERT_EQ(::GetIpAddrTable(nullptr, &size, FALSE), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    std::vector<std::uint8_t> buffer(size);
    auto* table = reinterpret_cast<MIB_IPADDRTABLE*>(buffer.data());
    ASSERT_EQ(::GetIpAddrTable(table, &size, FALSE), static_cast<DWORD>(NO_ERROR));
    ASSERT_GT(table->dwNumEntries, 0u);

    const std::vector<TAdapterInfo> adapters = AdapterInventory();
    std::size_t listed = 0;
    for (const TAdapterInfo& a : adapters)
        listed += a.Addresses.size();
    // Equal counts rule out addresses in the adapter list that the table does not hold.
    EXPECT_EQ(listed, table->dwNumEntries);
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
        const MIB_IPADDRROW& row = table->table[i];
        const std::string ip = Dotted(row.dwAddr);
        SCOPED_TRACE(ip);
        bool found = false;
        // Not stopped at the first match, so an address listed on two adapters is checked against
        // both.
        for (const TAdapterInfo& a : adapters)
            for (const TAdapterAddress& address : a.Addresses)
                if (address.IP == ip) {
                    found = true;
                    EXPECT_EQ(a.Index, static_cast<int>(row.dwIndex));
                    EXPECT_EQ(address.Mask, Dotted(row.dwMask));
                }
        EXPECT_TRUE(found);
    }
    // Interfaces() must report the same number of adapters as AdapterInventory().
    EXPECT_EQ(Interfaces().size(), adapters.size());
}

} // namespace
} // namespace platform
} // namespace ipcam
