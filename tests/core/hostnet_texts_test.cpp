#include "hostnet/host_texts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ipcam {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;

// Two interfaces, each with its own default route; eth0 has two, the better one listed second.
// Addresses are little-endian words: 0101A8C0 is 192.168.1.1.
constexpr std::string_view kTwoDefaultRoutes =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
    "eth0\t00000000\tFE01A8C0\t0003\t0\t0\t200\t00000000\t0\t0\t0                \n"
    "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0                \n"
    "wlan0\t00000000\t281E140A\t0003\t0\t0\t600\t00000000\t0\t0\t0               \n"
    "eth0\t0001A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0                \n"
    "wlan0\t0000000A\t00000000\t0001\t0\t0\t600\t000000FF\t0\t0\t0               \n";

TEST(DefaultGateways, TakesEachInterfacesDefaultRouteWithTheLowestMetric)
{
    EXPECT_THAT(DefaultGateways(kTwoDefaultRoutes),
                ElementsAre(Pair("eth0", "192.168.1.1"), Pair("wlan0", "10.20.30.40")));
}

TEST(DefaultGateways, OnlyUpRoutesToEverywhereThroughAGatewayCount)
{
    struct Case { const char* name; const char* line; };
    for (const Case& c : {
             Case{"a route on the link, no gateway", "tun0\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0"},
             Case{"a route that is down", "tun0\t00000000\t0100000A\t0002\t0\t0\t0\t00000000\t0\t0\t0"},
             Case{"a network, not everywhere", "tun0\t0000000A\t0100000A\t0003\t0\t0\t0\t000000FF\t0\t0\t0"},
             Case{"destination 0 with a host mask", "tun0\t00000000\t0100000A\t0003\t0\t0\t0\tFFFFFFFF\t0\t0\t0"},
             Case{"a gateway of zero", "tun0\t00000000\t00000000\t0003\t0\t0\t0\t00000000\t0\t0\t0"},
             Case{"a damaged address", "tun0\t00000000\t01Z0000A\t0003\t0\t0\t0\t00000000\t0\t0\t0"},
             Case{"cut before the mask", "tun0\t00000000\t0100000A\t0003\t0\t0\t0"},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT(DefaultGateways(c.line), IsEmpty());
    }
    EXPECT_THAT(DefaultGateways(""), IsEmpty());
    // A later route of equal metric does not replace the first.
    EXPECT_THAT(DefaultGateways("eth0 00000000 0100000A 0003 0 0 5 00000000 0 0 0\r\n"
                                "eth0 00000000 0200000A 0003 0 0 5 00000000 0 0 0\r\n"),
                ElementsAre(Pair("eth0", "10.0.0.1")));
}

// /etc/resolv.conf when the local stub resolver is in use, and the stub's upstream list.
constexpr std::string_view kStubResolvConf =
    "# This is /run/systemd/resolve/stub-resolv.conf managed by man:systemd-resolved(8).\n"
    "# Do not edit.\n"
    "nameserver 127.0.0.53\n"
    "options edns0 trust-ad\n"
    "search lan\n";
constexpr std::string_view kUpstreamResolvConf =
    "# This is /run/systemd/resolve/resolv.conf managed by man:systemd-resolved(8).\n"
    "nameserver 192.168.1.1\n"
    "nameserver 2620:fe::fe\n"
    "nameserver 9.9.9.9\n"
    "nameserver 149.112.112.112\n"
    "search lan\n";

TEST(ResolverNameServers, ReadsTheUpstreamListBehindTheStubResolver)
{
    EXPECT_THAT(ResolverNameServers(kStubResolvConf, kUpstreamResolvConf),
                ElementsAre("192.168.1.1", "9.9.9.9", "149.112.112.112"));
    // Without its upstream list the stub gives no server: a device cannot ask the PC's loopback.
    EXPECT_THAT(ResolverNameServers(kStubResolvConf, ""), IsEmpty());
    // A configuration that names real servers is read as it stands.
    EXPECT_THAT(ResolverNameServers("nameserver 10.1.1.1\nnameserver 10.1.1.2\n", kUpstreamResolvConf),
                ElementsAre("10.1.1.1", "10.1.1.2"));
    EXPECT_THAT(ResolverNameServers("nameserver 127.0.0.53\nnameserver 10.1.1.2\n", kUpstreamResolvConf),
                ElementsAre("127.0.0.53", "10.1.1.2"));
}

TEST(NameServers, ReadsTheIPv4AddressOfEveryNameserverLine)
{
    EXPECT_THAT(NameServers("; a comment\n"
                            "# nameserver 1.1.1.1\n"
                            "nameserver\t8.8.4.4  # the office's\r\n"
                            "nameserver 8.8.8.8;the second\n"
                            "nameserver 8.8.8.9,\n"
                            " nameserver 1.2.3.4\n"     // the keyword must start the line
                            "nameservers 1.2.3.5\n"     // another keyword
                            "nameserver\n"
                            "nameserver fe80::1%eth0\n" // IPv6
                            "nameserver 1.2.3\n"
                            "nameserver 1.2.3.256\n"
                            "nameserver 1.2.3.4.5\n"
                            "domain example.org\n"
                            "nameserver   10.0.0.53"), // the last line without its line end
                ElementsAre("8.8.4.4", "8.8.8.8", "10.0.0.53"));
    EXPECT_THAT(NameServers(""), IsEmpty());
}

TEST(SplitNameServers, CommasBlanksAndBothSeparateTheEntries)
{
    struct Case { const char* text; TNameServerPair expected; };
    for (const Case& c : {
             Case{"192.168.1.1,8.8.8.8", {"192.168.1.1", "8.8.8.8"}},
             Case{"192.168.1.1 8.8.8.8", {"192.168.1.1", "8.8.8.8"}},
             Case{"192.168.1.1, 8.8.8.8", {"192.168.1.1", "8.8.8.8"}}, // used to give only the first
             Case{"192.168.1.1 ,  8.8.8.8,", {"192.168.1.1", "8.8.8.8"}},
             Case{"192.168.1.1,8.8.8.8,9.9.9.9", {"192.168.1.1", "8.8.8.8"}},
             Case{"192.168.1.1,1.1.1.1", {"192.168.1.1", "1.1.1.1"}}, // seven characters are enough
             Case{"192.168.1.1,1.1.1.", {"192.168.1.1", ""}},        // six are not
             Case{"192.168.1.1,x", {"192.168.1.1", ""}},
             Case{"192.168.1.1", {"192.168.1.1", ""}},
             Case{", 192.168.1.1", {"192.168.1.1", ""}},
             Case{"", {"", ""}},
             Case{" , ", {"", ""}},
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SplitNameServers(c.text), c.expected);
    }
}

TEST(PickNameServers, DropsASecondEntryShorterThanADottedAddress)
{
    const std::vector<std::string> servers = {"10.0.0.1", "1.1.1", "8.8.8.8"};
    EXPECT_EQ(PickNameServers(servers), (TNameServerPair{"10.0.0.1", ""}));
    EXPECT_EQ(PickNameServers(std::span(servers).subspan(1)), (TNameServerPair{"1.1.1", "8.8.8.8"}));
    EXPECT_EQ(PickNameServers({}), TNameServerPair{});
}

// As `ip -o -4 addr show` prints it: the flags end at the label, which carries the "\" that
// joins the lifetimes' line.
constexpr std::string_view kAddressList =
    "1: lo    inet 127.0.0.1/8 scope host lo\\       valid_lft forever preferred_lft forever\n"
    "2: eth0    inet 192.168.1.20/24 brd 192.168.1.255 scope global dynamic noprefixroute eth0\\       "
    "valid_lft 85792sec preferred_lft 85792sec\n"
    "2: eth0    inet 192.168.7.9/24 scope global secondary eth0:fixed\\       valid_lft forever preferred_lft forever\n"
    "3: wlan0    inet 10.0.0.7/8 brd 10.255.255.255 scope global wlan0\\       valid_lft forever preferred_lft forever\n"
    "4: ppp0    inet 100.64.0.9 peer 100.64.0.1/32 scope global dynamic ppp0\\       valid_lft 300sec preferred_lft 300sec\n"
    "5: v0@if4    inet 10.5.0.9/24 scope global dynamic v0\\       valid_lft 300sec preferred_lft 200sec\n"
    "6: dyn0    inet 10.6.0.1/24 scope global dyn0:dynamic\\       valid_lft forever preferred_lft forever\n"
    "7: eth1    inet6 fe80::1/64 scope link dynamic\\       valid_lft forever preferred_lft forever\n"
    "8: cut0    inet\n";

TEST(DynamicAddresses, AreTheAddressesTheKernelMarksDynamicOnTheirInterface)
{
    EXPECT_THAT(DynamicAddresses(kAddressList),
                UnorderedElementsAre(Pair("eth0", "192.168.1.20"), Pair("ppp0", "100.64.0.9"), Pair("v0", "10.5.0.9")));
    EXPECT_THAT(DynamicAddresses(""), IsEmpty());
}

} // namespace
} // namespace ipcam
