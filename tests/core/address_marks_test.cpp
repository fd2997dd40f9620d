// Reachability, shared addresses and the sightings behind them: which rows the window marks and
// which new addresses Apply and `set` question.
#include "discovery/address_marks.h"
#include "discovery/sightings.h"

#include <gtest/gtest.h>

namespace ipcam {
namespace {

using F = DeviceFamily;

TDevInfo Device(const char* mac, const char* ip, const char* mask = "255.255.255.0")
{
    TDevInfo d;
    d.DevType = F::dfZebrin;
    d.Mac = mac;
    d.IP = ip;
    d.SubMask = mask;
    return d;
}

// One PC adapter as the reachability and clash checks see it.
TNET_CARD Card(const char* description, const char* ip, const char* mask)
{
    TNET_CARD c;
    c.Description = description;
    c.IPAddr = ip;
    c.SubnetMask = mask;
    return c;
}

// Two adapters on different subnets, a /24 and a /16, so a device can be reached through either of
// them.
const std::vector<TNET_CARD> kCards = {Card("eth0 (wired)", "192.168.1.20", "255.255.255.0"),
                                       Card("wlan0 (wireless)", "10.1.0.7", "255.255.0.0")};

// One reachability case; name becomes the test's name through the lambda at the end of the
// instantiation.
struct ReachCase {
    const char* name;
    const char* ip;
    const char* mask;
    bool reachable;
};

class Reachability : public ::testing::TestWithParam<ReachCase> {};

TEST_P(Reachability, NeedsBothSubnetsToHoldTheOther)
{
    const ReachCase& c = GetParam();
    // Every case uses the same MAC, so only the address and the mask decide the result.
    EXPECT_EQ(IsReachable(Device("02AA00000001", c.ip, c.mask), kCards), c.reachable);
}

INSTANTIATE_TEST_SUITE_P(Cases, Reachability, ::testing::Values(
    ReachCase{"sameSubnet", "192.168.1.64", "255.255.255.0", true},
    ReachCase{"secondAdapter", "10.1.200.3", "255.255.0.0", true},
    ReachCase{"otherSubnet", "192.168.0.64", "255.255.255.0", false},
    // The device's mask is narrower than the PC's: the PC lies outside the device's subnet, so
    // the device's answers to the PC would go to its gateway.
    ReachCase{"pcOutsideDevicesSubnet", "10.1.200.3", "255.255.255.0", false},
    // The device's mask is wider: both lie in each other's subnet.
    ReachCase{"wideDeviceMask", "192.168.1.64", "255.255.0.0", true},
    ReachCase{"maskUnreadable", "192.168.1.64", "", true},
    ReachCase{"maskNotContiguous", "192.168.0.64", "255.0.255.0", false},
    ReachCase{"noAddress", "0.0.0.0", "255.255.255.0", false},
    ReachCase{"addressUnreadable", "cam.local", "255.255.255.0", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Reachability, NoAdapterReachesNothingAndBrokenAdaptersAreSkipped)
{
    // With no adapter at all nothing is reachable.
    EXPECT_FALSE(IsReachable(Device("02AA00000001", "192.168.1.64"), {}));
    // An adapter with an empty address or an empty mask cannot make the device reachable, even
    // though the second one shares its subnet.
    const std::vector<TNET_CARD> broken = {Card("x", "", "255.255.255.0"), Card("y", "192.168.1.20", "")};
    EXPECT_FALSE(IsReachable(Device("02AA00000001", "192.168.1.64"), broken));
    EXPECT_EQ(SubnetText(Device("02AA00000001", "192.168.7.99", "255.255.252.0")), "192.168.4.0/22");
    // An empty mask gives the bare address instead of a subnet.
    EXPECT_EQ(SubnetText(Device("02AA00000001", "192.168.7.99", "")), "192.168.7.99");
}

TEST(RowMarks, SharedAddressesAdapterAddressesAndTickAddresses)
{
    TDeviceList list;
    list.AddOrUpdateDevice(Device("02AA00000001", "192.168.1.64"));
    list.AddOrUpdateDevice(Device("02AA00000002", "192.168.1.64"));
    list.AddOrUpdateDevice(Device("02AA00000003", "192.168.1.64"));
    list.AddOrUpdateDevice(Device("02AA00000004", "192.168.1.20")); // the PC's address
    list.AddOrUpdateDevice(Device("02AA00000005", "0.0.0.0"));
    list.AddOrUpdateDevice(Device("02AA00000006", "0.0.0.0"));
    list.AddOrUpdateDevice(Device("02AA00000007", "172.16.0.9", "255.255.0.0"));
    TSightings sightings;
    // One MAC seen at two addresses 0.2 apart, which counts as two addresses within one tick.
    sightings.Seen(Device("02AA00000007", "172.16.0.9"), 100.0);
    sightings.Seen(Device("02AA00000007", "172.16.0.10"), 100.2);

    // The sightings pointer may be null, as the next test shows; here it supplies the two tick
    // addresses for row 2.
    const std::vector<TRowMarks> marks = MarkRows(list, kCards, &sightings);
    ASSERT_EQ(marks.size(), 7u);
    // Display order is by IP: 0.0.0.0 twice, 172.16.0.9, 192.168.1.20, then the three .64.
    EXPECT_EQ(list.At(0).Mac, "02AA00000005");
    EXPECT_EQ(marks[0], (TRowMarks{false, 0, {}, "", {}})) << "0.0.0.0 shares with nothing";
    EXPECT_EQ(marks[1], (TRowMarks{false, 0, {}, "", {}}));
    EXPECT_EQ(marks[2], (TRowMarks{false, 0, {}, "", {"172.16.0.9", "172.16.0.10"}}));
    EXPECT_EQ(marks[3], (TRowMarks{true, 0, {}, "eth0 (wired)", {}}));
    EXPECT_EQ(marks[4], (TRowMarks{true, 2, {"02AA00000002", "02AA00000003"}, "", {}}));
    EXPECT_EQ(marks[6].SameIPMacs, (std::vector<std::string>{"02AA00000001", "02AA00000002"}));
    // Row 0 has no clash, yet Marked() is true for it, so Marked() covers more than shared
    // addresses.
    EXPECT_TRUE(marks[4].Clash());
    EXPECT_FALSE(marks[0].Clash());
    EXPECT_TRUE(marks[0].Marked());
}

TEST(RowMarks, NameAtMostAFewOfManySharers)
{
    TDeviceList list;
    // Six devices on one address, so each row has five sharers.
    for (int i = 0; i < 6; ++i)
        list.AddOrUpdateDevice(Device(("02AA0000000" + std::to_string(i)).c_str(), "192.168.1.64"));
    const std::vector<TRowMarks> marks = MarkRows(list, kCards, nullptr);
    EXPECT_EQ(marks[0].SameIPRows, 5u);
    // Only kNamedClashes of the five MACs are named, while SameIPRows still counts all five.
    EXPECT_EQ(marks[0].SameIPMacs.size(), kNamedClashes);
}

struct ClashCase {
    const char* name;
    const char* ip;
    const char* ownMac;
    TAddressClash expected;
};

class NewAddressClash : public ::testing::TestWithParam<ClashCase> {};

TEST_P(NewAddressClash, NamesWhoHasTheAddress)
{
    // The second MAC is padded with blanks, so the own-row case passes only if MACs are compared
    // trimmed.
    const std::vector<TListedAddress> listed = {{"02AA00000001", "door", "192.168.1.64"},
                                                {" 02AA00000002 ", "yard", "192.168.1.65"}};
    const ClashCase& c = GetParam();
    EXPECT_EQ(FindAddressClash(c.ip, c.ownMac, listed, kCards), c.expected);
}

// A free address gives an empty result, and so does 0.0.0.0. An address held by a listed device
// names its MAC and name. An address held by a PC adapter names the adapter instead.
INSTANTIATE_TEST_SUITE_P(Cases, NewAddressClash, ::testing::Values(
    ClashCase{"free", "192.168.1.66", "02AA00000009", {}},
    ClashCase{"anotherDevice", "192.168.1.64", "02AA00000009", {"02AA00000001", "door", ""}},
    ClashCase{"itsOwnRowIsNoClash", "192.168.1.65", "02AA00000002", {}},
    ClashCase{"thePc", "192.168.1.20", "02AA00000009", {"", "", "eth0 (wired)"}},
    ClashCase{"noAddress", "0.0.0.0", "02AA00000009", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Sightings, KeepFirstAndLastTimeAndTheAddressesOfOneTick)
{
    TDeviceList list;
    TSightings s;
    const TDevInfo a = Device("02AA00000001", "10.0.0.5");
    s.Seen(a, 100.0);
    s.Seen(a, 101.5);
    // The first and last times are taken from two sightings at the same address.
    EXPECT_EQ(s.Times("02AA00000001"), (TSeenTimes{100.0, 101.5}));
    EXPECT_EQ(s.Times(" 02AA00000001 "), (TSeenTimes{100.0, 101.5})) << "told apart by the trimmed MAC";
    EXPECT_FALSE(s.Times("02AA00000002"));
    // Repeated sightings at one address are no clash.
    EXPECT_TRUE(s.AddressesInOneTick("02AA00000001").empty());

    // Two addresses within one tick show at once and for kClashTicks ticks more, then go.
    const std::uint64_t before = s.Generation();
    s.Seen(Device("02AA00000001", "10.0.0.6"), 101.7);
    // A second address within the same tick raises the generation.
    EXPECT_GT(s.Generation(), before);
    const std::vector<std::string> both = {"10.0.0.5", "10.0.0.6"};
    EXPECT_EQ(s.AddressesInOneTick("02AA00000001"), both);
    double now = 102.0;
    // Ticks 1 to kClashTicks-1 keep the pair on show, although only one address is seen in each of
    // them.
    for (int tick = 1; tick < kClashTicks; ++tick) {
        s.Tick(list, now++);
        s.Seen(Device("02AA00000001", "10.0.0.6"), now - 0.5); // one address in these ticks
        EXPECT_EQ(s.AddressesInOneTick("02AA00000001"), both) << tick;
    }
    const std::uint64_t shown = s.Generation();
    // Two more ticks without a second address clear the pair, and the generation rises again.
    s.Tick(list, now++);
    s.Tick(list, now++);
    EXPECT_TRUE(s.AddressesInOneTick("02AA00000001").empty());
    EXPECT_GT(s.Generation(), shown);
    // An address change across ticks is no clash.
    s.Seen(Device("02AA00000001", "10.0.0.7"), now);
    s.Tick(list, now + 1);
    EXPECT_TRUE(s.AddressesInOneTick("02AA00000001").empty());
}

TEST(Sightings, ForgetDevicesNeitherListedNorSeenForLong)
{
    TDeviceList list;
    TSightings s;
    s.Seen(Device("02AA00000001", "10.0.0.5"), 100.0);
    const TDevInfo listed = Device("02AA00000002", "10.0.0.6");
    s.Seen(listed, 100.0);
    list.AddOrUpdateDevice(listed);
    // One second short of kForgetSeconds after its last sighting, the unlisted device is still
    // known; one second past it, it is gone, while the listed device stays.
    s.Tick(list, 100.0 + kForgetSeconds - 1);
    EXPECT_TRUE(s.Times("02AA00000001"));
    s.Tick(list, 100.0 + kForgetSeconds + 1);
    EXPECT_FALSE(s.Times("02AA00000001"));
    EXPECT_TRUE(s.Times("02AA00000002")) << "a listed device is kept";
}

} // namespace
} // namespace ipcam
