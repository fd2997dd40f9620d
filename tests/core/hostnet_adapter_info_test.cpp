/*
 * Checks how adapter records become the net-card list, how the host's route table, resolver file
 * and address list fill those records in, and two helpers: the broadcast address of a subnet and
 * the reader of the kernel's ARP table. Each test builds its inputs by hand and compares whole
 * results, so any change in filtering, order or field format shows as a mismatch.
 */
#include "hostnet/adapter_info.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ipcam {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Connection name equals the name and the running flag follows the up flag; tests override single
// fields to reach their case.
TAdapterInfo Adapter(int index, const std::string& name, bool up, std::vector<TAdapterAddress> addresses)
{
    TAdapterInfo a;
    a.Index = index;
    a.Name = name;
    a.ConnectionName = name;
    a.Up = up;
    a.Running = up;
    a.Addresses = std::move(addresses);
    return a;
}

// Only adapters that are up and are not the loopback are listed; an adapter that names its
// driver is listed by that description, and each adapter keeps its own gateway and servers.
TEST(NetCardsOf, ListsTheAddressesOfTheAdaptersThatAreUp)
{
    TAdapterInfo loopback = Adapter(1, "lo", true, {{"127.0.0.1", "255.0.0.0", "", false}});
    loopback.Loopback = true;
    TAdapterInfo wired = Adapter(2, "{GUID-2}", true,
                                 {{"192.168.1.20", "255.255.255.0", "192.168.1.255", true}, {"0.0.0.0", "0.0.0.0", "", false}});
    wired.Description = "Intel(R) Ethernet";
    wired.ConnectionName = "Ethernet 2";
    wired.HardwareAddress = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
    wired.Running = false; // a cable pulled out does not hide the adapter
    wired.Gateway = "192.168.1.1";
    // "8.8.8" is too short for a dotted address, so the second DNS field comes out empty instead
    // of taking 9.9.9.9.
    wired.DnsServers = {"192.168.1.1", "8.8.8", "9.9.9.9"};
    TAdapterInfo down = Adapter(3, "wlan0", false, {{"10.0.0.7", "255.0.0.0", "10.255.255.255", false}});
    down.Kind = TAdapterKind::Wireless;
    // With no description the card is named by the adapter name and its kind, giving "tun0
    // (virtual)".
    TAdapterInfo tunnel = Adapter(4, "tun0", true, {{"10.8.0.2", "255.255.255.255", "", false}});
    tunnel.Kind = TAdapterKind::Virtual;
    tunnel.DnsServers = {"10.8.0.1", "10.8.0.53"};
    const std::vector<TAdapterInfo> adapters = {loopback, wired, down, tunnel};
    EXPECT_THAT(NetCardsOf(adapters),
                ElementsAre(TNET_CARD{"Intel(R) Ethernet", "00-1A-2B-3C-4D-5E", "192.168.1.1", "192.168.1.20",
                                      "255.255.255.0", "192.168.1.1", "", "Ethernet 2", true},
                            TNET_CARD{"tun0 (virtual)", "", "", "10.8.0.2", "255.255.255.255", "10.8.0.1",
                                      "10.8.0.53", "tun0", false}));
    EXPECT_THAT(NetCardsOf({}), IsEmpty());
}

TEST(ApplyHostTexts, GivesEachAdapterItsGatewayTheResolversServersAndTheLeases)
{
    std::vector<TAdapterInfo> adapters = {
        Adapter(2, "eth0", true, {{"192.168.1.20", "255.255.255.0", "", false}, {"192.168.7.9", "", "", false}}),
        Adapter(3, "wlan0", true, {{"10.0.0.7", "255.0.0.0", "", false}}),
    };
    THostTexts texts;
    texts.RouteTable = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\n"
                       "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\n";
    // The resolver's servers go to every adapter, and all three are kept.
    texts.ResolvConf = "nameserver 192.168.1.1\nnameserver 9.9.9.9\nnameserver 1.1.1.1\n";
    texts.AddressList = "2: eth0    inet 192.168.1.20/24 brd 192.168.1.255 scope global dynamic eth0\\ valid_lft 1sec\n"
                        "3: wlan0    inet 10.0.0.7/8 scope global wlan0\\       valid_lft forever\n";
    ApplyHostTexts(adapters, texts);
    EXPECT_EQ(adapters[0].Gateway, "192.168.1.1");
    EXPECT_EQ(adapters[1].Gateway, "");
    EXPECT_THAT(adapters[1].DnsServers, ElementsAre("192.168.1.1", "9.9.9.9", "1.1.1.1"));
    EXPECT_TRUE(adapters[0].Addresses[0].Dynamic);
    EXPECT_FALSE(adapters[0].Addresses[1].Dynamic);
    EXPECT_FALSE(adapters[1].Addresses[0].Dynamic);
}

TEST(SubnetBroadcast, SetsEveryBitOutsideTheMask)
{
    struct Case { const char* ip; const char* mask; const char* broadcast; };
    for (const Case& c : {Case{"192.168.1.20", "255.255.255.0", "192.168.1.255"},
                          Case{"10.77.0.1", "255.255.0.0", "10.77.255.255"},
                          Case{"10.79.0.1", "255.255.255.255", "10.79.0.1"},
                          Case{"172.16.5.4", "255.255.240.0", "172.16.15.255"},
                          Case{"1.2.3.4", "0.0.0.0", "255.255.255.255"},
                          Case{"1.2.3", "255.255.255.0", ""},
                          Case{"1.2.3.4", "", ""}}) {
        SCOPED_TRACE(std::string(c.ip) + "/" + c.mask);
        EXPECT_EQ(SubnetBroadcast(c.ip, c.mask), c.broadcast);
    }
}

TEST(ParseArpTable, ReadsTheCompleteEntries)
{
    const std::string_view table =
        "IP address       HW type     Flags       HW address            Mask     Device\n"
        "192.168.1.1      0x1         0x2         00:0c:29:aa:bb:cc     *        eth0\n"
        "192.168.1.64     0x1         0x6         00:12:34:56:78:9A     *        eth0\n"
        "192.168.1.70     0x1         0x0         00:00:00:00:00:00     *        eth0\n"
        "192.168.1.71     0x1         0x2         00:00:00:00:00:00     *        eth0\n"
        "192.168.1.72     0x1         0x2         00:12:34:56:78        *\n"
        "192.168.1.73     0x1         0x2         00:12:3g:56:78:9a     *        eth0\n"
        "192.168.1.74     0x1         2           00:12:34:56:78:9a     *        eth0\n"
        "10.0.0.9         0x1         0x2         a4:b1:c2:d3:e4:f5     *        wlan0";
    // Kept entries have the 0x2 flag bit (0x2 or 0x6), six hex pairs of either case and a device;
    // the header and the lines with flags 0x0, an all-zero MAC, five pairs and no device, a
    // non-hex digit, or flags without 0x are dropped, and the last line needs no line end.
    EXPECT_THAT(ParseArpTable(table),
                ElementsAre(TArpEntry{"192.168.1.1", {0x00, 0x0c, 0x29, 0xaa, 0xbb, 0xcc}, "eth0"},
                            TArpEntry{"192.168.1.64", {0x00, 0x12, 0x34, 0x56, 0x78, 0x9a}, "eth0"},
                            TArpEntry{"10.0.0.9", {0xa4, 0xb1, 0xc2, 0xd3, 0xe4, 0xf5}, "wlan0"}));
    EXPECT_THAT(ParseArpTable(""), IsEmpty());
}

} // namespace
} // namespace ipcam
