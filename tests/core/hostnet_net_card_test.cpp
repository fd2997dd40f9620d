/*
 * Checks how host addresses and the host's system texts become TNET_CARD records with fixed-width
 * fields: MAC formatting, cutting over-long fields, emptying a list, and building one card per
 * usable address with its interface's gateway, the resolver's servers and the address's DHCP flag.
 * The shared kPcTexts supplies the route table, both resolver files and the address list for most
 * cases.
 */
#include "hostnet/net_card.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

namespace ipcam {

// Lets gtest print a TNET_CARD in failure messages; it sits in ipcam itself, outside the unnamed
// namespace, so argument-dependent lookup finds it.
void PrintTo(const TNET_CARD& c, std::ostream* os)
{
    *os << "{" << c.Description << " | " << c.MacAddr << " | gw " << c.GatewayAddr << " | " << c.IPAddr << "/"
        << c.SubnetMask << " | dns " << c.DnsAddr1 << ", " << c.DnsAddr2 << " | " << c.ConnectionName
        << (c.DhcpEnabled ? " | dhcp}" : " | fixed}");
}

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(MacToStr, WritesUpperCaseBytePairsJoinedByDashes)
{
    const std::vector<std::uint8_t> mac = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0xf5};
    EXPECT_EQ(MacToStr(mac), "00-1A-2B-3C-4D-F5");
    // A single byte gets no dash, and an empty span gives an empty string.
    EXPECT_EQ(MacToStr(std::span(mac).first(1)), "00");
    EXPECT_EQ(MacToStr({}), "");
}

TEST(FitFixedFields, CutsTheFixedFieldsOnly)
{
    const std::string long300(300, 'x');
    TNET_CARD card{.Description = long300, .MacAddr = long300, .GatewayAddr = long300, .IPAddr = long300,
                   .SubnetMask = long300, .DnsAddr1 = long300, .DnsAddr2 = long300, .ConnectionName = long300,
                   .DhcpEnabled = true};
    const std::string cut255(255, 'x');
    const std::string cut127(127, 'x');
    // Description is cut to 255 characters and the gateway, address, mask and DNS fields to 127,
    // while MacAddr and ConnectionName keep all 300.
    EXPECT_EQ(FitFixedFields(card),
              (TNET_CARD{.Description = cut255, .MacAddr = long300, .GatewayAddr = cut127, .IPAddr = cut127,
                         .SubnetMask = cut127, .DnsAddr1 = cut127, .DnsAddr2 = cut127, .ConnectionName = long300,
                         .DhcpEnabled = true}));
    TNET_CARD fits;
    fits.Description = std::string(255, 'd');
    fits.IPAddr = std::string(127, '1');
    // Values already at their limits come back unchanged.
    EXPECT_EQ(FitFixedFields(fits), fits);
}

TEST(FreeNetCards, EmptiesTheList)
{
    std::vector<TNET_CARD> list(3);
    FreeNetCards(list);
    EXPECT_THAT(list, IsEmpty());
}

// A PC with a wired adapter on DHCP (and a second, fixed address on it), a wireless adapter
// with its own default route, a virtual bridge without one, and the stub resolver in use.
const THostTexts kPcTexts{
    .RouteTable = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
                  "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
                  "wlan0\t00000000\t0100000A\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
                  "eth0\t0001A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
                  "docker0\t000011AC\t00000000\t0001\t0\t0\t0\t0000FFFF\t0\t0\t0\n",
    .ResolvConf = "nameserver 127.0.0.53\noptions edns0 trust-ad\nsearch lan\n",
    .UpstreamResolvConf = "nameserver 192.168.1.1\nnameserver 9.9.9.9\n",
    .AddressList =
        "2: eth0    inet 192.168.1.20/24 brd 192.168.1.255 scope global dynamic noprefixroute eth0\\       "
        "valid_lft 85792sec preferred_lft 85792sec\n"
        "2: eth0    inet 192.168.7.9/24 scope global eth0\\       valid_lft forever preferred_lft forever\n"
        "3: wlan0    inet 10.0.0.7/8 scope global wlan0\\       valid_lft forever preferred_lft forever\n"
        "4: docker0    inet 172.17.0.1/16 scope global docker0\\       valid_lft forever preferred_lft forever\n",
};
const std::vector<std::uint8_t> kEthMac = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
const std::vector<std::uint8_t> kWlanMac = {0xa4, 0xb1, 0xc2, 0xd3, 0xe4, 0xf5};

TEST(BuildNetCards, GivesEachAddressItsInterfacesGatewayTheResolversServersAndItsDhcpFlag)
{
    const std::vector<THostAddress> addresses = {
        {"eth0", TAdapterKind::Wired, kEthMac, "192.168.1.20", "255.255.255.0"},
        {"eth0", TAdapterKind::Wired, kEthMac, "192.168.7.9", "255.255.255.0"},
        {"wlan0", TAdapterKind::Wireless, kWlanMac, "10.0.0.7", "255.0.0.0"},
        {"tun0", TAdapterKind::Virtual, {}, "0.0.0.0", "0.0.0.0"},
        {"docker0", TAdapterKind::Virtual, {0x02, 0x42, 0, 0, 0, 1}, "172.17.0.1", "255.255.0.0"},
        {"eth1", TAdapterKind::Wired, kEthMac, "", ""},
    };
    EXPECT_THAT(BuildNetCards(addresses, kPcTexts),
                ElementsAre(TNET_CARD{"eth0 (wired)", "00-1A-2B-3C-4D-5E", "192.168.1.1", "192.168.1.20",
                                      "255.255.255.0", "192.168.1.1", "9.9.9.9", "eth0", true},
                            TNET_CARD{"eth0 (wired)", "00-1A-2B-3C-4D-5E", "192.168.1.1", "192.168.7.9",
                                      "255.255.255.0", "192.168.1.1", "9.9.9.9", "eth0", false},
                            TNET_CARD{"wlan0 (wireless)", "A4-B1-C2-D3-E4-F5", "10.0.0.1", "10.0.0.7", "255.0.0.0",
                                      "192.168.1.1", "9.9.9.9", "wlan0", false},
                            TNET_CARD{"docker0 (virtual)", "02-42-00-00-00-01", "", "172.17.0.1", "255.255.0.0",
                                      "192.168.1.1", "9.9.9.9", "docker0", false}));
}

TEST(BuildNetCards, ListsEveryAddressHoweverManyThereAre)
{
    // A fixed answer buffer once held eight adapters, and more gave no list at all.
    std::vector<THostAddress> addresses;
    // Forty adapters, each with its own address; all must come back, in input order, checked
    // through the last one.
    for (int i = 1; i <= 40; ++i)
        addresses.push_back({"eth" + std::to_string(i), TAdapterKind::Wired, kEthMac,
                             "10.1." + std::to_string(i) + ".1", "255.255.255.0"});
    const std::vector<TNET_CARD> cards = BuildNetCards(addresses, kPcTexts);
    ASSERT_EQ(cards.size(), 40u);
    EXPECT_EQ(cards.back().IPAddr, "10.1.40.1");
    EXPECT_EQ(cards.back().Description, "eth40 (wired)");
}

TEST(BuildNetCards, MissingSystemTextsLeaveTheirFieldsEmpty)
{
    const std::vector<THostAddress> addresses = {{"eth0", TAdapterKind::Wired, {}, "192.168.1.20", "255.255.255.0"}};
    // With no system texts the gateway, both servers and the DHCP flag stay empty or false, and an
    // empty MAC formats as an empty string.
    EXPECT_THAT(BuildNetCards(addresses, THostTexts{}),
                ElementsAre(TNET_CARD{"eth0 (wired)", "", "", "192.168.1.20", "255.255.255.0", "", "", "eth0", false}));
    // No addresses give an empty list, whatever texts are given.
    EXPECT_THAT(BuildNetCards({}, kPcTexts), IsEmpty());
}

TEST(BuildNetCards, CutsALongDescriptionToItsField)
{
    const std::vector<THostAddress> addresses = {{std::string(300, 'n'), TAdapterKind::Virtual, {}, "10.0.0.1", ""}};
    // The Description comes out as the first 255 characters, all 'n', so the kind suffix is cut
    // away, while ConnectionName keeps the full 300; an empty mask still yields a card.
    const std::vector<TNET_CARD> cards = BuildNetCards(addresses, THostTexts{});
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].Description, std::string(255, 'n'));
    EXPECT_EQ(cards[0].ConnectionName, std::string(300, 'n'));
}

} // namespace
} // namespace ipcam
