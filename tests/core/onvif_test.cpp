/*
 * Covers WS-Discovery for ONVIF devices: the Probe text, the helpers that read announcement
 * fields, OnvifRecord, which turns one announcement into a device row, and ReceiveOnvif, which
 * applies announcements to a TDeviceList. Rows are keyed by the endpoint reference, so they live
 * beside rows of other families rather than merging with them. The last test follows such a row
 * through the settings, upgrade, panel and export code to show that it is only listed and
 * exported.
 */
#include "discovery/onvif.h"

#include "config/apply.h"
#include "ui/export.h"
#include "ui/panel_rules.h"
#include "upgrade/upload_routes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ipcam {
namespace {

// Builds an announcement with metadata version "1"; Kind defaults to a probe match.
TOnvifAnnouncement Match(std::string reference, std::vector<std::string> xaddrs, std::vector<std::string> scopes,
                         TOnvifKind kind = TOnvifKind::ProbeMatch)
{
    TOnvifAnnouncement a;
    a.Kind = kind;
    a.EndpointReference = std::move(reference);
    a.XAddrs = std::move(xaddrs);
    a.Scopes = std::move(scopes);
    a.MetadataVersion = "1";
    return a;
}

TEST(OnvifProbe, IsASoap12ProbeForVideoTransmittersWithItsMessageId)
{
    const std::string probe = OnvifProbe("urn:uuid:0a1b2c3d-0000-4000-8000-000000000001");
    // rfind from position 0 can only match at the start, so the XML declaration must open the
    // text.
    EXPECT_EQ(probe.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    EXPECT_NE(probe.find("xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\""), std::string::npos);
    EXPECT_NE(probe.find("<a:MessageID>urn:uuid:0a1b2c3d-0000-4000-8000-000000000001</a:MessageID>"),
              std::string::npos);
    EXPECT_NE(probe.find(">http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe</a:Action>"), std::string::npos);
    EXPECT_NE(probe.find("<d:Probe><d:Types>dn:NetworkVideoTransmitter</d:Types></d:Probe>"), std::string::npos);
    EXPECT_NE(probe.find("xmlns:dn=\"http://www.onvif.org/ver10/network/wsdl\""), std::string::npos);
    // The message ID is written into the probe, so different IDs give different texts.
    EXPECT_NE(OnvifProbe("urn:uuid:1"), OnvifProbe("urn:uuid:2"));
}

TEST(OnvifFields, PercentDecodingAndScopes)
{
    struct Case {
        const char* In;
        const char* Out;
    } const cases[] = {
        {"Front%20Door", "Front Door"}, {"%E5%89%8D", "\xE5\x89\x8D"}, {"100%", "100%"}, {"%4", "%4"},
        {"%zz1", "%zz1"},              {"a%2Fb", "a/b"},               {"", ""},
    };
    // Only "%" followed by two hex digits is decoded; a truncated or non-hex escape is kept
    // literally.
    for (const Case& c : cases)
        EXPECT_EQ(PercentDecode(c.In), c.Out) << c.In;

    const std::vector<std::string> scopes = {"onvif://www.onvif.org/type/video_encoder",
                                             "onvif://www.onvif.org/hardware/IPC%2D42",
                                             "onvif://www.onvif.org/name/Gate%20Cam",
                                             "onvif://www.onvif.org/location/country/china",
                                             "onvif://www.onvif.org/name/second"};
    EXPECT_EQ(OnvifScope(scopes, "name"), "Gate Cam");
    EXPECT_EQ(OnvifScope(scopes, "hardware"), "IPC-42");
    EXPECT_EQ(OnvifScope(scopes, "location"), "country/china");
    // The name must match a whole path segment.
    EXPECT_EQ(OnvifScope(scopes, "nam"), "");
    // Another scheme, or a scope ending at the name without a value, gives nothing.
    EXPECT_EQ(OnvifScope({"http://www.onvif.org/name/x", "onvif://www.onvif.org/name"}, "name"), "");
}

TEST(OnvifFields, TheFirstHttpAddressWithAnIPv4HostGivesAddressAndPort)
{
    struct Case {
        const char* Name;
        std::vector<std::string> XAddrs;
        std::optional<std::string> IP;
        std::uint16_t Port;
    } const cases[] = {
        {"plain", {"http://192.168.1.20/onvif/device_service"}, "192.168.1.20", 80},
        {"withPort", {"http://192.168.1.20:8080/onvif/device_service"}, "192.168.1.20", 8080},
        {"noPath", {"http://10.0.0.1:81"}, "10.0.0.1", 81},
        {"httpsSkipped", {"https://10.0.0.2/x", "http://10.0.0.3/x"}, "10.0.0.3", 80},
        {"ipv6Skipped", {"http://[fe80::1]/x", "http://10.0.0.4/x"}, "10.0.0.4", 80},
        {"hostNameSkipped", {"http://cam.local/x", "http://10.0.0.5:8000/x"}, "10.0.0.5", 8000},
        {"upperScheme", {"HTTP://10.0.0.6/x"}, "10.0.0.6", 80},
        {"accountRefused", {"http://u:p@10.0.0.7/x"}, std::nullopt, 0},
        {"portZero", {"http://10.0.0.8:0/x"}, std::nullopt, 0},
        {"portTooLarge", {"http://10.0.0.8:65536/x"}, std::nullopt, 0},
        {"portNotNumber", {"http://10.0.0.8:8a/x"}, std::nullopt, 0},
        {"emptyPort", {"http://10.0.0.8:/x"}, std::nullopt, 0},
        {"badAddress", {"http://10.0.0.256/x"}, std::nullopt, 0},
        {"none", {}, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        // Addresses that are not http, or whose host is not an IPv4 literal, are passed over for
        // the next one. The scheme matches in any case, a missing port means 80, and a port must
        // be digits in 1..65535. User info, a bad port or an octet over 255 gives no result.
        const std::optional<TOnvifAddress> a = OnvifHttpAddress(c.XAddrs);
        // Asserting presence first means *c.IP is read only when both sides hold a value.
        ASSERT_EQ(a.has_value(), c.IP.has_value()) << c.Name;
        if (a) {
            EXPECT_EQ(a->IP, *c.IP) << c.Name;
            EXPECT_EQ(a->Port, c.Port) << c.Name;
        }
    }
}

TEST(OnvifRecord, MakesARowKeyedByTheEndpointReference)
{
    // The surrounding blanks are trimmed before the reference becomes the row key.
    const TOnvifAnnouncement a = Match(" urn:uuid:cafe ", {"http://10.1.2.3:8080/onvif/device_service"},
                                       {"onvif://www.onvif.org/name/Lobby", "onvif://www.onvif.org/hardware/X1"});
    // The second argument, a neighbour-table MAC, becomes MacKey as twelve upper-case hex digits;
    // the third is kept as SeenOn.
    const std::optional<TDevInfo> d = OnvifRecord(a, "02-ab-00-00-00-09", "10.1.2.1");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->DevType, DeviceFamily::dfOnvif);
    EXPECT_EQ(FamilyCaption(d->DevType), "ONVIF");
    // Mac, the list's row key, is "onvif:" plus the trimmed reference, not the hardware MAC.
    EXPECT_EQ(d->Mac, "onvif:urn:uuid:cafe");
    EXPECT_EQ(d->MacKey, "02AB00000009");
    EXPECT_EQ(d->Name, "Lobby");
    EXPECT_EQ(d->IP, "10.1.2.3");
    EXPECT_EQ(d->HttpPort, 8080);
    EXPECT_EQ(d->Version, "");
    EXPECT_EQ(d->SeenOn, "10.1.2.1");
    ASSERT_TRUE(d->Onvif);
    EXPECT_EQ(d->Onvif->EndpointReference, "urn:uuid:cafe");
    EXPECT_EQ(d->Onvif->Scopes, a.Scopes);
    EXPECT_EQ(d->Onvif->MetadataVersion, "1");

    // The hardware scope names a device without a name scope; a MAC that is not twelve
    // hexadecimal digits is not shown.
    const std::optional<TDevInfo> hw = OnvifRecord(
        Match("urn:uuid:1", {"http://10.1.2.4/"}, {"onvif://www.onvif.org/hardware/X%202"}), "zz:zz", "");
    // Without a name scope the hardware scope gives the name. A MAC that cannot be read leaves
    // MacKey empty instead of refusing the row.
    ASSERT_TRUE(hw);
    EXPECT_EQ(hw->Name, "X 2");
    EXPECT_EQ(hw->MacKey, "");

    // Control characters in a decoded name become blanks.
    const std::optional<TDevInfo> ctl = OnvifRecord(
        Match("urn:uuid:1", {"http://10.1.2.4/"}, {"onvif://www.onvif.org/name/a%09b%0D%0Ac%00"}), "", "");
    ASSERT_TRUE(ctl);
    // Tab, CR, LF and NUL each become one blank.
    EXPECT_EQ(ctl->Name, "a b  c ");
}

TEST(OnvifRecord, RefusesWhatCannotBeARow)
{
    const std::vector<std::string> ok = {"http://10.0.0.9/"};
    // These go one past each limit; the final check uses exactly the limits.
    std::vector<std::string> manyScopes(kOnvifMaxScopes + 1, "onvif://www.onvif.org/name/x");
    std::vector<std::string> manyXAddrs(kOnvifMaxXAddrs + 1, "http://10.0.0.9/");
    struct Case {
        const char* Name;
        TOnvifAnnouncement A;
    } const cases[] = {
        {"bye", Match("urn:uuid:1", ok, {}, TOnvifKind::Bye)},
        {"noReference", Match("  ", ok, {})},
        {"noHttpAddress", Match("urn:uuid:1", {"https://10.0.0.9/"}, {})},
        {"tooManyScopes", Match("urn:uuid:1", ok, manyScopes)},
        {"tooManyXAddrs", Match("urn:uuid:1", manyXAddrs, {})},
        {"longReference", Match(std::string(kOnvifMaxText + 1, 'r'), ok, {})},
        {"longScope", Match("urn:uuid:1", ok, {std::string(kOnvifMaxText + 1, 's')})},
    };
    // A Bye never makes a row, a reference of only blanks is empty after trimming, and an
    // announcement with no usable http address has nothing to show.
    for (const Case& c : cases)
        EXPECT_FALSE(OnvifRecord(c.A, "", "")) << c.Name;
    // At the limits a row is still made.
    EXPECT_TRUE(OnvifRecord(Match(std::string(kOnvifMaxText, 'r'), std::vector<std::string>(kOnvifMaxXAddrs, ok[0]),
                                  std::vector<std::string>(kOnvifMaxScopes, "onvif://www.onvif.org/name/x")),
                            "", ""));
}

TEST(OnvifList, RowsNeverMergeWithOtherFamiliesAndByeRemovesOnlyItsOwn)
{
    TDeviceList list;
    TDevInfo camera;
    camera.DevType = DeviceFamily::dfZebrin;
    camera.Mac = "02AB00000001";
    camera.IP = "10.0.0.5";
    // A row of another family with the same MAC and address as the ONVIF device below.
    list.AddOrUpdateDevice(camera);

    // The same device found by WS-Discovery too: a second row, not a merge.
    const TOnvifAnnouncement match = Match("urn:uuid:1", {"http://10.0.0.5/"}, {"onvif://www.onvif.org/name/A"});
    TOnvifResult r = ReceiveOnvif(list, match, "02AB00000001", "10.0.0.1");
    EXPECT_TRUE(r.Merged);
    EXPECT_TRUE(r.Inserted);
    // The neighbour table supplied a MAC, so no direct probe is asked for.
    EXPECT_FALSE(r.ProbeSender);
    // Two rows prove the announcement did not join the camera's row.
    ASSERT_EQ(list.Count(), 2u);

    // The same announcement again refreshes its row; a changed scope or a MAC learnt later
    // rewrites it.
    EXPECT_FALSE(ReceiveOnvif(list, match, "02AB00000001", "10.0.0.1").Inserted);
    EXPECT_EQ(list.Count(), 2u);
    TOnvifAnnouncement renamed = match;
    renamed.Scopes = {"onvif://www.onvif.org/name/B"};
    // The rewrite takes this call's MAC, so an empty one leaves MacKey empty although an earlier
    // call supplied one.
    ReceiveOnvif(list, renamed, "", "10.0.0.1");
    const std::size_t row = *list.IndexOfMac("onvif:urn:uuid:1");
    EXPECT_EQ(list.At(row).Name, "B");
    EXPECT_EQ(list.At(row).MacKey, "");
    // A colon-separated MAC is brought to the same twelve-digit form.
    ReceiveOnvif(list, renamed, "02:ab:00:00:00:01", "10.0.0.1");
    EXPECT_EQ(list.At(*list.IndexOfMac("onvif:urn:uuid:1")).MacKey, "02AB00000001");

    // A Hello (or a match) from a sender the neighbour table does not know asks for a direct
    // probe; a Bye never does.
    const TOnvifAnnouncement hello =
        Match("urn:uuid:2", {"http://10.0.0.6/"}, {}, TOnvifKind::Hello);
    // No MAC is known for the sender, so the caller is asked to probe it directly.
    r = ReceiveOnvif(list, hello, "", "10.0.0.1");
    EXPECT_TRUE(r.Inserted);
    EXPECT_TRUE(r.ProbeSender);
    EXPECT_FALSE(ReceiveOnvif(list, hello, "02AB00000002", "10.0.0.1").ProbeSender);
    // ... also when the Hello has no address yet to list.
    EXPECT_TRUE(ReceiveOnvif(list, Match("urn:uuid:3", {}, {}, TOnvifKind::Hello), "", "").ProbeSender);
    // The Hello without an address added no row; only urn:uuid:2 was added.
    EXPECT_EQ(list.Count(), 3u);

    // A Bye removes its ONVIF row and nothing else: not a row of another family whose MAC text
    // happens to read the same, not an unknown reference.
    TDevInfo lookalike = camera;
    // Another family's row whose Mac text equals the key an ONVIF reference "urn:uuid:9" would
    // get.
    lookalike.Mac = "onvif:urn:uuid:9";
    lookalike.IP = "10.0.0.7";
    list.AddOrUpdateDevice(lookalike);
    EXPECT_TRUE(ReceiveOnvif(list, Match("urn:uuid:4", {"http://10.0.0.8/"}, {}), "", "").ProbeSender);
    // This row exists only to show that a match without a MAC asks for a probe; it is removed
    // again so the counts below stay as they were.
    list.RemoveRow(*list.IndexOfMac("onvif:urn:uuid:4"));
    EXPECT_FALSE(ReceiveOnvif(list, Match("urn:uuid:9", {}, {}, TOnvifKind::Bye), "", "").ProbeSender);
    // A Bye looks only at ONVIF rows, so the lookalike stays.
    EXPECT_FALSE(ReceiveOnvif(list, Match("urn:uuid:9", {}, {}, TOnvifKind::Bye), "", "").Removed);
    EXPECT_FALSE(ReceiveOnvif(list, Match("urn:uuid:7", {}, {}, TOnvifKind::Bye), "", "").Removed);
    // The camera, ONVIF rows 1 and 2, and the lookalike remain.
    EXPECT_EQ(list.Count(), 4u);
    r = ReceiveOnvif(list, Match("urn:uuid:1", {}, {}, TOnvifKind::Bye), "", "");
    EXPECT_TRUE(r.Removed);
    EXPECT_FALSE(list.IndexOfMac("onvif:urn:uuid:1"));
    // The camera row with the same MAC is untouched.
    EXPECT_TRUE(list.IndexOfMac("02AB00000001"));
    EXPECT_EQ(list.Count(), 3u);
}

TEST(OnvifList, RowsAgeLikeTheOthers)
{
    TDeviceList list;
    ReceiveOnvif(list, Match("urn:uuid:1", {"http://10.0.0.5/"}, {}), "", "");
    // A row not refreshed survives kRowLifetime - 1 aging passes and goes on the next one.
    for (int i = 0; i < kRowLifetime - 1; ++i)
        list.AgeDevices();
    EXPECT_EQ(list.Count(), 1u);
    list.AgeDevices();
    EXPECT_EQ(list.Count(), 0u);
}

// The thirteenth family is shown and exported, never configured or upgraded, and its row
// exports the MAC the neighbour table gave, not its key.
TEST(OnvifFamily, IsListedButNeverConfiguredOrUpgraded)
{
    const std::optional<TDevInfo> d =
        OnvifRecord(Match("urn:uuid:1", {"http://10.0.0.5:81/"}, {"onvif://www.onvif.org/name/Gate"}), "02AB000000FF", "");
    ASSERT_TRUE(d);
    TDevInfo edited = *d;
    edited.IP = "10.0.0.6";
    // Changing the address of an ONVIF row plans no settings route, no endpoint and no account
    // prompt.
    const TApplyPlan plan = PlanApply(*d, edited, TAccountDefaults{});
    EXPECT_EQ(plan.Route, SettingsRoute::None);
    EXPECT_FALSE(plan.Endpoint);
    EXPECT_FALSE(plan.AskAccount);
    EXPECT_FALSE(UpgradeOffered(DeviceFamily::dfOnvif));
    const TPanelRules rules = PanelRulesFor(DeviceFamily::dfOnvif);
    EXPECT_FALSE(rules.UpgradeShown);
    EXPECT_FALSE(rules.ModeShown); // no address mode is known: the address stays in view
    EXPECT_FALSE(rules.PppoeOffered);
    EXPECT_FALSE(rules.DnsModeShown);
    EXPECT_FALSE(HiddenKeyCommand(*d));

    TDeviceList list;
    list.AddOrUpdateDevice(*d);
    // Fields are tab-separated and end in CRLF; the MAC column shows MacKey, not the "onvif:" row
    // key.
    EXPECT_EQ(ExportLines(list), "1\tONVIF\tGate\t10.0.0.5\t81\t02AB000000FF\r\n");
}

} // namespace
} // namespace ipcam
