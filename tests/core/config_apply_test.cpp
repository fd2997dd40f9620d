/*
 * Tests the apply flow that turns an edited panel into device commands. CollectEdits validates the
 * panel into an edited copy of the found record, and PlanApply chooses a route and account dialog
 * from the device family. BuildApplySend then turns the plan, both records and the account into
 * datagrams, each call taking the previous call's result. A refusal at any step carries its
 * ApplyOutcome forward and nothing is sent. Device and Moved build fixture records of one family
 * before and after an address change.
 */
#include "config/apply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ipcam {
namespace {

// Builds a complete fixed-address record of the given family. ZEBRIN gets sub-type 2 because
// PlanApply refuses sub-type 0. uiv2 gets a saved raw answer whose byte 52 is 54, the offset the
// uisp builder uses to find its texts.
TDevInfo Device(DeviceFamily family)
{
    TDevInfo d;
    d.DevType = family;
    d.SubType = family == DeviceFamily::dfZebrin ? 2 : 0;
    d.Mac = "0011AABBCCDD";
    d.MacKey = d.Mac;
    d.DevId = "0102030405FEFF";
    d.Name = "cam";
    d.IP = "10.0.0.35";
    d.SubMask = "255.0.0.0";
    d.Gateway = "10.0.0.1";
    d.Dns1 = "10.0.0.2";
    d.Dns2 = "10.0.0.3";
    d.HttpPort = 80;
    d.IPMode = kModeFixed;
    d.AuthUser = "reported";
    d.AuthPassword = "reported-pw";
    if (family == DeviceFamily::dfUiv2) {
        TRawReply raw{};
        raw[52] = 54;
        d.RawReply = raw;
    }
    return d;
}

// Only address, mask and gateway change, so the edit is a real change and the builders have
// something to send.
TDevInfo Moved(TDevInfo d)
{
    d.IP = "192.168.1.35";
    d.SubMask = "255.255.255.0";
    d.Gateway = "192.168.1.1";
    return d;
}

// Name and port text are trimmed of spaces and tabs. Fields the panel does not hold, such as
// DdnsServer, keep the found record's values.
TEST(CollectEdits, CopiesThePanelIntoACopyOfTheFoundRecord)
{
    TDevInfo found = Device(DeviceFamily::dfZebrin);
    found.DdnsServer = "kept";
    TEdits edits;
    edits.Name = "  hall \t";
    edits.PortText = " 8080 ";
    edits.DataPort = 9000;
    edits.Mode = kModeDynamic;
    edits.IP = "192.168.1.35";
    edits.SubMask = "255.255.255.0";
    edits.Gateway = "192.168.1.1";
    edits.DnsAuto = true;
    edits.Dns1 = "8.8.8.8";
    edits.Dns2 = "8.8.4.4";

    TDevInfo expected = found;
    expected.Name = "hall";
    expected.HttpPort = 8080;
    expected.DataPort = 9000;
    expected.IPMode = kModeDynamic;
    expected.IP = "192.168.1.35";
    expected.SubMask = "255.255.255.0";
    expected.Gateway = "192.168.1.1";
    expected.DnsAuto = true;
    expected.Dns1 = "8.8.8.8";
    expected.Dns2 = "8.8.4.4";
    EXPECT_EQ(CollectEdits(found, edits), (TCollected{ApplyOutcome::Ok, expected}));
}

// Blank port text gives NoPort. Text that is not all digits or lies outside 1..65535 gives
// BadPort. A missing mode, or an unknown mode value such as 3, gives NoAddressMode.
TEST(CollectEdits, RefusesWhatCannotBeSent)
{
    const TDevInfo found = Device(DeviceFamily::dfSQ610);
    struct Case { const char* port; std::optional<std::uint8_t> mode; ApplyOutcome expected; };
    const Case cases[] = {
        {"", kModeFixed, ApplyOutcome::NoPort},
        {" \t", kModeFixed, ApplyOutcome::NoPort},
        {"", std::nullopt, ApplyOutcome::NoPort}, // the port is checked first
        {"0", kModeFixed, ApplyOutcome::BadPort},
        {"65536", kModeFixed, ApplyOutcome::BadPort},
        {"80a", kModeFixed, ApplyOutcome::BadPort},
        {"80", std::nullopt, ApplyOutcome::NoAddressMode},
        {"80", std::uint8_t{3}, ApplyOutcome::NoAddressMode},
        {"1", kModePppoe, ApplyOutcome::Ok},
        {"65535", kModeFixed, ApplyOutcome::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.port) + (c.mode ? "" : " no mode"));
        // Starting from the record's own panel values isolates the field under test.
        TEdits edits = EditsFromRecord(found);
        edits.PortText = c.port;
        edits.Mode = c.mode;
        EXPECT_EQ(CollectEdits(found, edits).Outcome, c.expected);
    }
}

// For a plain record, EditsFromRecord followed by CollectEdits returns the found record unchanged.
TEST(CollectEdits, UntouchedPanelGivesTheFoundRecord)
{
    const TDevInfo found = Device(DeviceFamily::dfHDS);
    EXPECT_EQ(CollectEdits(found, EditsFromRecord(found)), (TCollected{ApplyOutcome::Ok, found}));
}

// One row of the decision table: how each family is configured.
struct PlanRow {
    DeviceFamily family;
    SettingsRoute route;
    // Whether the account dialog is shown; when it is, the user is prefilled from the defaults.
    bool ask;
    const char* password; // offered in the dialog
    // Whether the typed account is written into the edited record.
    bool store;
    bool hourglass;
    // Expected wait in milliseconds before the datagram goes out.
    int pause;
    // Empty in the Hisi and T352 rows, which name no endpoint.
    std::optional<TEndpoint> endpoint;
    TDestination destination;
    std::uint16_t port;
    // Non-zero only in the multicast rows.
    int ttl;
};

// Each family maps to one route, endpoint, destination and port. Only SQ610 and uiv2 skip the
// dialog. Only Hisi, CTP, HDS and HDSQV prefill the default password. Only SQ610, ZEBRIN and
// Tolvenix pause 10 ms. HDS and HDSQV are the only families sent to a multicast group, with a time
// to live of 2; all others broadcast.
TEST(PlanApply, DecisionTable)
{
    const TAccountDefaults defaults{"root", "s3cret"};
    const auto B = TDestination::Broadcast;
    const PlanRow rows[] = {
        {DeviceFamily::dfSQ610, SettingsRoute::Sq610, false, "", false, false, 10, TEndpoint::IdUDPServer1, B, 4000, 0},
        {DeviceFamily::dfZebrin, SettingsRoute::Zebrin, true, "", false, false, 10, TEndpoint::IdUDPServer1, B, 10000, 0},
        {DeviceFamily::dfTolvenix, SettingsRoute::Tolvenix, true, "", false, false, 10, TEndpoint::IdUDPServer1, B, 10000, 0},
        {DeviceFamily::dfMOI, SettingsRoute::Moi, true, "", false, false, 0, TEndpoint::IdUDPServer2, B, 10000, 0},
        {DeviceFamily::dfUiv2, SettingsRoute::Uisp, false, "", false, false, 0, TEndpoint::IdUDPServer3, B, 10139, 0},
        {DeviceFamily::dfHisi, SettingsRoute::VideoServerLibrary, true, "s3cret", true, false, 0, std::nullopt, B, 0, 0},
        {DeviceFamily::dfCTP, SettingsRoute::Ctp, true, "s3cret", true, true, 0, TEndpoint::IdUDPServer4, B, 7999, 0},
        {DeviceFamily::dfHDS, SettingsRoute::Hds, true, "s3cret", true, true, 0, TEndpoint::IdIPMCastServer,
         TDestination::MulticastGroup, 8002, 2},
        {DeviceFamily::dfBin6801, SettingsRoute::Bin6801, true, "", true, true, 0, TEndpoint::IdUDPServer5, B, 6801, 0},
        {DeviceFamily::dfT352, SettingsRoute::SeriesSetNetwork, true, "", false, false, 0, std::nullopt, B, 8600, 0},
        {DeviceFamily::dfHDSQV, SettingsRoute::Hds, true, "s3cret", true, true, 0, TEndpoint::IdIPMCastServer,
         TDestination::MulticastGroup, 8002, 2},
    };
    for (const PlanRow& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.family));
        const TDevInfo found = Device(r.family);
        TApplyPlan expected;
        expected.Route = r.route;
        expected.AskAccount = r.ask;
        // The user is prefilled only when the dialog is shown.
        expected.PrefillUser = r.ask ? "root" : "";
        expected.PrefillPassword = r.password;
        expected.StoreAccount = r.store;
        expected.Hourglass = r.hourglass;
        expected.PauseBeforeSendMs = r.pause;
        expected.Endpoint = r.endpoint;
        expected.Destination = r.destination;
        expected.Port = r.port;
        expected.TimeToLive = r.ttl;
        // Moved(found) makes every row a real change, so none stops at NothingChanged.
        EXPECT_EQ(PlanApply(found, Moved(found), defaults), expected);
    }
}

// Family checks are made before the record checks. ZEBRIN needs a non-zero sub-type. HDS refuses
// an edit that clears the gateway but not one that adds it, while HDSQV has no such rule. PRAXO,
// dfNone and any value outside the enumeration are not configurable.
TEST(PlanApply, FamilyConditionsComeFirst)
{
    TDevInfo zebrin0 = Device(DeviceFamily::dfZebrin);
    zebrin0.SubType = 0;
    TDevInfo hds = Device(DeviceFamily::dfHDS);
    TDevInfo hdsNoGateway = hds;
    hdsNoGateway.Gateway = "0.0.0.0";
    TDevInfo hdsqv = Device(DeviceFamily::dfHDSQV);
    TDevInfo hdsqvNoGateway = hdsqv;
    hdsqvNoGateway.Gateway = "0.0.0.0";
    TDevInfo unknown = Device(DeviceFamily::dfSQ610);
    // A value outside the enumeration exercises the fall-through case.
    unknown.DevType = static_cast<DeviceFamily>(42);

    struct Case { const char* what; TDevInfo found; TDevInfo edited; ApplyOutcome expected; };
    const Case cases[] = {
        {"ZEBRIN of sub-type 0", zebrin0, Moved(zebrin0), ApplyOutcome::WrongSubType},
        {"HDS without gateway", hds, hdsNoGateway, ApplyOutcome::NoGateway},
        {"HDS whose found gateway was 0.0.0.0", hdsNoGateway, hds, ApplyOutcome::Ok},
        {"HDSQV without gateway", hdsqv, hdsqvNoGateway, ApplyOutcome::Ok},
        {"PRAXO", Device(DeviceFamily::dfPraxo), Moved(Device(DeviceFamily::dfPraxo)), ApplyOutcome::NotConfigurable},
        {"not recognised", Device(DeviceFamily::dfNone), Moved(Device(DeviceFamily::dfNone)),
         ApplyOutcome::NotConfigurable},
        {"unknown value", unknown, Moved(unknown), ApplyOutcome::NotConfigurable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TApplyPlan plan = PlanApply(c.found, c.edited, TAccountDefaults{});
        EXPECT_EQ(plan.Outcome, c.expected);
        // A refused plan never asks for an account.
        if (c.expected != ApplyOutcome::Ok) {
            EXPECT_FALSE(plan.AskAccount);
        }
    }
}

// A default-constructed TAccountDefaults holds the admin user and a fixed password. CTP gets both
// prefilled, while ZEBRIN's password prefill stays empty.
TEST(PlanApply, DefaultAccountIsAdminAndTheFamiliesPassword)
{
    const TAccountDefaults defaults;
    EXPECT_EQ(defaults.User, "admin");
    EXPECT_EQ(defaults.Password, "kepru");
    const TDevInfo ctp = Device(DeviceFamily::dfCTP);
    const TApplyPlan plan = PlanApply(ctp, Moved(ctp), defaults);
    EXPECT_EQ(plan.PrefillUser, "admin");
    EXPECT_EQ(plan.PrefillPassword, "kepru");
    const TDevInfo zebrin = Device(DeviceFamily::dfZebrin);
    EXPECT_EQ(PlanApply(zebrin, Moved(zebrin), defaults).PrefillPassword, "");
}

// These refusals depend on the records alone, so PlanApply reports them before any dialog.
// BuildApplySend repeats the same outcome with no datagram, whatever account it is given.
TEST(PlanApply, RecordRefusalsComeBeforeTheDialog)
{
    TDevInfo zebrinName = Device(DeviceFamily::dfZebrin);
    zebrinName.Name = "a,b";
    TDevInfo ctpName = Device(DeviceFamily::dfCTP);
    ctpName.Name = "a\nb";
    TDevInfo sq610Port = Device(DeviceFamily::dfSQ610);
    sq610Port.HttpPort = 10080;
    TDevInfo moiAddress = Device(DeviceFamily::dfMOI);
    moiAddress.Gateway = "10.0.0";
    TDevInfo uiv2 = Device(DeviceFamily::dfUiv2);
    // Without the saved answer the uisp builder has nothing to rewrite.
    uiv2.RawReply = std::nullopt;

    struct Case { const char* what; TDevInfo found; TDevInfo edited; ApplyOutcome expected; };
    const Case cases[] = {
        {"ZEBRIN typed comma", Device(DeviceFamily::dfZebrin), zebrinName, ApplyOutcome::CommaInText},
        {"CTP typed line break", Device(DeviceFamily::dfCTP), ctpName, ApplyOutcome::LineBreakInText},
        {"SQ610 unchanged", Device(DeviceFamily::dfSQ610), Device(DeviceFamily::dfSQ610), ApplyOutcome::NothingChanged},
        {"SQ610 five-digit port", Device(DeviceFamily::dfSQ610), sq610Port, ApplyOutcome::PortTooLong},
        {"MO_I short address", Device(DeviceFamily::dfMOI), moiAddress, ApplyOutcome::BadAddress},
        {"uiv2 without saved answer", uiv2, Moved(uiv2), ApplyOutcome::NoSavedAnswer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TApplyPlan plan = PlanApply(c.found, c.edited, TAccountDefaults{});
        EXPECT_EQ(plan.Outcome, c.expected);
        // Whatever the dialog would answer, nothing is sent.
        const TApplySend send = BuildApplySend(plan, c.found, c.edited, TAccount{"admin", ""}, "");
        EXPECT_EQ(send.Outcome, c.expected);
        EXPECT_TRUE(send.Datagrams.empty());
    }
}

// When the plan asks for an account, a nullopt account stands for a cancelled dialog.
TEST(BuildApplySend, CancelledDialogSendsNothing)
{
    const TDevInfo found = Device(DeviceFamily::dfCTP);
    const TApplyPlan plan = PlanApply(found, Moved(found), TAccountDefaults{});
    const TApplySend send = BuildApplySend(plan, found, Moved(found), std::nullopt, "");
    EXPECT_EQ(send.Outcome, ApplyOutcome::Cancelled);
    EXPECT_TRUE(send.Datagrams.empty());
}

// Both account fields are trimmed. Families whose plan stores the account write it into the edited
// record; the others keep the reported account. Hisi produces no datagram because its route goes
// through the library.
TEST(BuildApplySend, AccountIsTrimmedAndStoredWhereTheFamilyKeepsIt)
{
    struct Case { DeviceFamily family; bool stored; std::size_t datagrams; };
    const Case cases[] = {
        {DeviceFamily::dfCTP, true, 1},
        {DeviceFamily::dfHDS, true, 1},
        {DeviceFamily::dfBin6801, true, 1},
        {DeviceFamily::dfHisi, true, 0}, // the library is called with the edited record
        {DeviceFamily::dfZebrin, false, 1},
        {DeviceFamily::dfMOI, false, 1},
        {DeviceFamily::dfT352, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.family));
        const TDevInfo found = Device(c.family);
        const TDevInfo edited = Moved(found);
        const TApplyPlan plan = PlanApply(found, edited, TAccountDefaults{});
        // The surrounding tab and spaces check the trimming.
        const TApplySend send = BuildApplySend(plan, found, edited, TAccount{" admin\t", " pw "}, "");
        EXPECT_EQ(send.Outcome, ApplyOutcome::Ok);
        EXPECT_EQ(send.Datagrams.size(), c.datagrams);
        EXPECT_EQ(send.Edited.AuthUser, c.stored ? "admin" : "reported");
        EXPECT_EQ(send.Edited.AuthPassword, c.stored ? "pw" : "reported-pw");
        EXPECT_EQ(send.Edited.IP, "192.168.1.35");
    }
}

// The ZEBRIN command is one comma-separated text that ends with the trimmed user and the password.
TEST(BuildApplySend, SendsTheFamilysCommandWithTheAccount)
{
    const TDevInfo zebrin = Device(DeviceFamily::dfZebrin);
    const TApplyPlan plan = PlanApply(zebrin, Moved(zebrin), TAccountDefaults{});
    const TApplySend send = BuildApplySend(plan, zebrin, Moved(zebrin), TAccount{" admin ", "pw"}, "");
    ASSERT_EQ(send.Datagrams.size(), 1u);
    EXPECT_EQ(std::string(send.Datagrams[0].begin(), send.Datagrams[0].end()),
              "ZEBRINQUERY,1,0011AABBCCDD,0011AABBCCDD,192.168.1.35,80,255.255.255.0,192.168.1.1,cam,,,,0,0,0,"
              "10.0.0.2,10.0.0.3,admin,pw");

    // Families without a dialog send an empty account, whatever is passed.
    const TDevInfo uiv2 = Device(DeviceFamily::dfUiv2);
    // uiv2 shows no dialog, so a nullopt account is not a cancel. Its datagram is the 520-byte
    // rewritten saved answer.
    const TApplyPlan uispPlan = PlanApply(uiv2, Moved(uiv2), TAccountDefaults{});
    const TApplySend uisp = BuildApplySend(uispPlan, uiv2, Moved(uiv2), std::nullopt, "");
    EXPECT_EQ(uisp.Outcome, ApplyOutcome::Ok);
    ASSERT_EQ(uisp.Datagrams.size(), 1u);
    EXPECT_EQ(uisp.Datagrams[0].size(), 520u);
}

// The typed account is checked only for characters that structure the family's command. ZEBRIN and
// Tolvenix refuse commas. HDS refuses line breaks. CTP refuses a line break in the password but
// not in the user, which its command does not carry. MO_I checks neither.
TEST(BuildApplySend, TypedAccountWithAStructureCharacterIsRefused)
{
    struct Case { DeviceFamily family; TAccount account; ApplyOutcome expected; };
    const Case cases[] = {
        {DeviceFamily::dfZebrin, {"ad,min", ""}, ApplyOutcome::CommaInText},
        {DeviceFamily::dfTolvenix, {"admin", "p,w"}, ApplyOutcome::CommaInText},
        {DeviceFamily::dfCTP, {"admin", "p\rw"}, ApplyOutcome::LineBreakInText},
        {DeviceFamily::dfCTP, {"ad\nmin", "pw"}, ApplyOutcome::Ok}, // CTP does not send the account
        {DeviceFamily::dfHDS, {"ad\nmin", "pw"}, ApplyOutcome::LineBreakInText},
        {DeviceFamily::dfMOI, {"ad,min", "p\nw"}, ApplyOutcome::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.family));
        const TDevInfo found = Device(c.family);
        const TApplyPlan plan = PlanApply(found, Moved(found), TAccountDefaults{});
        ASSERT_EQ(plan.Outcome, ApplyOutcome::Ok);
        const TApplySend send = BuildApplySend(plan, found, Moved(found), c.account, "");
        EXPECT_EQ(send.Outcome, c.expected);
        // A datagram goes out exactly when the outcome is Ok.
        EXPECT_EQ(send.Datagrams.empty(), c.expected != ApplyOutcome::Ok);
    }
}

// For HDS an unchanged record ends as Ok with nothing sent, rather than NothingChanged.
TEST(BuildApplySend, UnchangedHdsDeviceIsDoneWithoutSending)
{
    const TDevInfo found = Device(DeviceFamily::dfHDS);
    const TApplyPlan plan = PlanApply(found, found, TAccountDefaults{});
    const TApplySend send = BuildApplySend(plan, found, found, TAccount{"admin", "kepru"}, "");
    EXPECT_EQ(send.Outcome, ApplyOutcome::Ok);
    EXPECT_TRUE(send.Datagrams.empty());
}

// An SQ610 record whose Mac and MacKey are both the given text, so each row has a known key.
TDevInfo Listed(const char* mac, const char* ip)
{
    TDevInfo d = Device(DeviceFamily::dfSQ610);
    d.Mac = mac;
    d.MacKey = mac;
    d.IP = ip;
    return d;
}

// Row MACs in list order, for comparing whole lists.
std::vector<std::string> Macs(const TDeviceList& list)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < list.Count(); ++i)
        out.push_back(list.At(i).Mac);
    return out;
}

// The row is found again by MAC, not by the index saved when Apply was pressed. Updating AA moves
// its row to the end, so index 1 no longer holds BB. A second removal finds nothing and returns
// false.
TEST(RemoveConfiguredDevice, FindsTheRowAgainByItsMac)
{
    TDeviceList list;
    list.AddOrUpdateDevice(Listed("AA", "10.0.0.1"));
    list.AddOrUpdateDevice(Listed("BB", "10.0.0.2"));
    list.AddOrUpdateDevice(Listed("CC", "10.0.0.3"));
    list.Select(1);
    const TDevInfo found = list.At(1); // BB, taken when Apply was pressed

    // While the account is asked, another device's answer moves BB's row.
    list.AddOrUpdateDevice(Listed("AA", "10.0.0.9"));
    ASSERT_EQ(Macs(list), (std::vector<std::string>{"BB", "CC", "AA"}));

    EXPECT_TRUE(RemoveConfiguredDevice(list, found));
    EXPECT_EQ(Macs(list), (std::vector<std::string>{"CC", "AA"}));
    // Gone already: nothing else is removed.
    EXPECT_FALSE(RemoveConfiguredDevice(list, found));
    EXPECT_EQ(Macs(list), (std::vector<std::string>{"CC", "AA"}));
}

// AddOrUpdateDevice treats " DD " and "DD" as one device. RemoveConfiguredDevice still finds that
// row from the record taken before the replacement. After ClearDeviceList nothing matches.
TEST(RemoveConfiguredDevice, RowReplacedByANewerAnswerIsStillTheDevice)
{
    TDeviceList list;
    list.AddOrUpdateDevice(Listed(" DD ", "10.0.0.4"));
    const TDevInfo found = list.At(0);
    list.AddOrUpdateDevice(Listed("DD", "10.0.0.5")); // same device, its record replaced
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_TRUE(RemoveConfiguredDevice(list, found));
    EXPECT_EQ(list.Count(), 0u);

    list.AddOrUpdateDevice(Listed("EE", "10.0.0.6"));
    list.ClearDeviceList();
    EXPECT_FALSE(RemoveConfiguredDevice(list, Listed("EE", "10.0.0.6")));
}

// Only ZEBRIN has the hidden-key command: its query text with operation 3 and the MAC. Every other
// family gets nullopt.
TEST(HiddenKeyCommand, OnlyForZebrinDevices)
{
    const std::optional<TBytes> zebrin = HiddenKeyCommand(Device(DeviceFamily::dfZebrin));
    ASSERT_TRUE(zebrin);
    EXPECT_EQ(std::string(zebrin->begin(), zebrin->end()), "ZEBRINQUERY,3,0011AABBCCDD");
    for (const DeviceFamily other : {DeviceFamily::dfPraxo, DeviceFamily::dfTolvenix, DeviceFamily::dfSQ610})
        EXPECT_FALSE(HiddenKeyCommand(Device(other)));
}

TEdits FixedDeviceEdits()
{
    TEdits e;
    e.Name = "cam";
    e.PortText = "80";
    e.Mode = kModeFixed;
    e.IP = "10.0.0.35";
    e.SubMask = "255.0.0.0";
    e.Gateway = "10.0.0.1";
    e.DnsAuto = false;
    e.Dns1 = "10.0.0.2";
    e.Dns2 = "10.0.0.3";
    return e;
}

TEST(DeriveOneKeyEdits, DeviceJoinsThePcsNetwork)
{
    const TEdits current = FixedDeviceEdits();
    struct Case { const char* what; TPcAdapter pc; bool dnsAuto; TEdits expected; };
    // The expected panel is the current one with only the address and DNS fields replaced.
    const auto with = [&current](const char* ip, const char* mask, const char* gw, const char* dns1, const char* dns2) {
        TEdits e = current;
        e.IP = ip;
        e.SubMask = mask;
        e.Gateway = gw;
        e.Dns1 = dns1;
        e.Dns2 = dns2;
        return e;
    };
    // With DnsAuto set, the address moves but the panel's DNS values stay.
    TEdits autoDns = with("192.168.1.35", "255.255.255.0", "192.168.1.1", "10.0.0.2", "10.0.0.3");
    autoDns.DnsAuto = true;
    const Case cases[] = {
        {"PC's DNS servers", {"192.168.1.20", "255.255.255.0", "192.168.1.1", "192.168.1.1", "8.8.8.8"}, false,
         with("192.168.1.35", "255.255.255.0", "192.168.1.1", "192.168.1.1", "8.8.8.8")},
        {"no DNS on the PC: its gateway twice", {"192.168.1.20", "255.255.255.0", "192.168.1.1", " ", ""}, false,
         with("192.168.1.35", "255.255.255.0", "192.168.1.1", "192.168.1.1", "192.168.1.1")},
        {"automatic DNS stays", {"192.168.1.20", "255.255.255.0", "192.168.1.1", "1.1.1.1", "1.0.0.1"}, true, autoDns},
        {"first three numbers whatever the mask", {"172.16.5.7", "255.255.0.0", "172.16.0.1", "172.16.0.1", ""}, false,
         with("172.16.5.35", "255.255.0.0", "172.16.0.1", "172.16.0.1", "0.0.0.0")},
        {"PC without gateway", {"192.168.1.20", "255.255.255.0", "", "", ""}, false,
         with("192.168.1.35", "255.255.255.0", "0.0.0.0", "0.0.0.0", "0.0.0.0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TEdits edits = current;
        edits.DnsAuto = c.dnsAuto;
        EXPECT_EQ(DeriveOneKeyEdits(c.pc, edits), (TOneKey{ApplyOutcome::Ok, c.expected}));
    }
}

// One-key needs the fixed mode: other modes give NotFixedMode and no mode gives NoAddressMode.
// Both the device and PC addresses must be dotted. Every refusal returns the panel unchanged.
TEST(DeriveOneKeyEdits, NeedsTheFixedModeAndDottedAddresses)
{
    const TPcAdapter pc{"192.168.1.20", "255.255.255.0", "192.168.1.1", "", ""};
    struct Case { const char* what; std::optional<std::uint8_t> mode; const char* deviceIP; const char* pcIP; ApplyOutcome expected; };
    const Case cases[] = {
        {"dynamic", kModeDynamic, "10.0.0.35", "192.168.1.20", ApplyOutcome::NotFixedMode},
        {"PPPoE", kModePppoe, "10.0.0.35", "192.168.1.20", ApplyOutcome::NotFixedMode},
        {"no mode", std::nullopt, "10.0.0.35", "192.168.1.20", ApplyOutcome::NoAddressMode},
        {"device address", kModeFixed, "10.0.0", "192.168.1.20", ApplyOutcome::BadAddress},
        {"PC address", kModeFixed, "10.0.0.35", "fe80::1", ApplyOutcome::BadAddress},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TEdits edits = FixedDeviceEdits();
        edits.Mode = c.mode;
        edits.IP = c.deviceIP;
        TPcAdapter adapter = pc;
        adapter.IP = c.pcIP;
        // A refusal leaves the panel as it was.
        EXPECT_EQ(DeriveOneKeyEdits(adapter, edits), (TOneKey{c.expected, edits}));
    }
}

// One-key edits pass through CollectEdits, PlanApply and BuildApplySend. The CTP text names the
// old address with -interface, then the new address, mask and gateway. With no PC DNS, the gateway
// appears as both DNS servers, each setting on its own CRLF-ended line.
TEST(OneKeyThenApply, DerivedSettingsReachTheCommand)
{
    const TDevInfo found = Device(DeviceFamily::dfCTP);
    const TOneKey oneKey = DeriveOneKeyEdits({"192.168.1.20", "255.255.255.0", "192.168.1.1", "", ""},
                                             EditsFromRecord(found));
    ASSERT_EQ(oneKey.Outcome, ApplyOutcome::Ok);
    const TCollected collected = CollectEdits(found, oneKey.Edits);
    ASSERT_EQ(collected.Outcome, ApplyOutcome::Ok);
    const TApplyPlan plan = PlanApply(found, collected.Edited, TAccountDefaults{});
    const TApplySend send = BuildApplySend(plan, found, collected.Edited, TAccount{"admin", "kepru"}, "");
    ASSERT_EQ(send.Datagrams.size(), 1u);
    const std::string text(send.Datagrams[0].begin(), send.Datagrams[0].end());
    EXPECT_NE(text.find("\r\n-interface 10.0.0.35\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n-ip 192.168.1.35\r\n-netmask 255.255.255.0\r\n-defgw 192.168.1.1\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n-mdns 192.168.1.1\r\n-sdns 192.168.1.1\r\n"), std::string::npos);
}

} // namespace
} // namespace ipcam
