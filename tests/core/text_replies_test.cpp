/*
 * Checks how ParseReply turns one received datagram into a device record. It covers the comma
 * replies of ZEBRIN, PRAXO and TOLVENIX, the keyed-line replies of CTP and HDS, and the prefix
 * dispatch that picks a parser. It also pins the defaults used when a field is missing or not a
 * number. Most tests compare the whole TDevInfo, so a field filled from the wrong place or left
 * over shows.
 */
#include "discovery/reply_dispatch.h"
#include "discovery/text_replies.h"

#include "dev_info_printer.h"
#include "fixture.h"

#include <gtest/gtest.h>

namespace ipcam {
namespace {

using test::Bytes;
using test::FromText;

TReplyResult Parse(std::string_view datagram)
{
    // The text becomes bytes through FromText, and ParseReply gets a null second argument in every
    // test here.
    const Bytes bytes = FromText(datagram);
    return ParseReply(bytes, nullptr);
}

// A ZEBRIN reply whose fields all differ, so a field read from the wrong position shows.
constexpr std::string_view kZebrinWhole =
    "ZEBRINREPLY,x,00-1a-2B-3C-4D-5E,192.168.1.20,8080,255.255.255.0,192.168.1.1,Cam One,"
    "ddns.example,duser,dpass,1,2,3,4,0,1,0,8.8.8.8,8.8.4.4,spare,2";

TDevInfo ZebrinWhole()
{
    // Fields 12 to 14 ("2", "3", "4") are joined with dots into the version, and field 11 is the
    // outer port flag. Field 16 is "1" with field 15 "0", which makes the mode dynamic. Field 17
    // is "0", so the DNS servers in fields 18 and 19 are kept. The MAC key is the MAC without
    // separators, in upper case.
    TDevInfo r;
    r.DevType = DeviceFamily::dfZebrin;
    r.Mac = "00-1a-2B-3C-4D-5E";
    r.MacKey = "001A2B3C4D5E";
    r.IP = "192.168.1.20";
    r.HttpPort = 8080;
    r.SubMask = "255.255.255.0";
    r.Gateway = "192.168.1.1";
    r.Name = "Cam One";
    r.DdnsServer = "ddns.example";
    r.DdnsUser = "duser";
    r.DdnsPassword = "dpass";
    r.OuterPortFlag = 1;
    r.Version = "2.3.4";
    r.IPMode = kModeDynamic;
    r.Dns1 = "8.8.8.8";
    r.Dns2 = "8.8.4.4";
    r.SubType = 2;
    return r;
}

TEST(ZebrinReply, FillsEveryFieldFromItsPosition)
{
    const TReplyResult result = Parse(kZebrinWhole);
    ASSERT_TRUE(result.Accepted);
    EXPECT_EQ(result.Record, ZebrinWhole());
    // A ZEBRIN reply asks for no further request.
    EXPECT_TRUE(result.FollowUp.empty());
}

// The comma families: how many fields a reply has and what its flags say decides whether it
// is merged at all.
struct CommaCase {
    const char* name;
    std::string datagram;
    bool accepted;
    // Null for rejected cases, which never reach the call.
    void (*adjust)(TDevInfo&); // changes to the family's whole record, when accepted
};

// Joins the first `count` of 22 fields with commas; fields 15, 16 and 17 are chosen by each case.
std::string ZebrinFields(int count, std::string_view f15, std::string_view f16, std::string_view f17)
{
    const std::string fields[] = {"ZEBRINREPLY", "x", "00-1a-2B-3C-4D-5E", "192.168.1.20", "8080", "255.255.255.0",
                                  "192.168.1.1", "Cam One", "ddns.example", "duser", "dpass", "1", "2", "3", "4",
                                  std::string(f15), std::string(f16), std::string(f17), "8.8.8.8", "8.8.4.4",
                                  "spare", "2"};
    std::string out;
    for (int i = 0; i < count; ++i)
        out += (i ? "," : "") + fields[i];
    return out;
}

class ZebrinFieldCount : public ::testing::TestWithParam<CommaCase> {};

TEST_P(ZebrinFieldCount, DecidesWhetherTheReplyIsMerged)
{
    const CommaCase& c = GetParam();
    const TReplyResult result = Parse(c.datagram);
    EXPECT_EQ(result.Accepted, c.accepted);
    if (c.accepted) {
        TDevInfo expected = ZebrinWhole();
        c.adjust(expected);
        // An accepted reply must equal the full record with only the case's changes applied.
        EXPECT_EQ(result.Record, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ZebrinFieldCount, ::testing::Values(
    CommaCase{"nineteenFieldsAutoDns", ZebrinFields(19, "0", "1", "1"), true,
              [](TDevInfo& r) { r.DnsAuto = true; r.Dns1.clear(); r.Dns2.clear(); r.SubType = 0; }},
    CommaCase{"nineteenFieldsManualDnsLacksTheServers", ZebrinFields(19, "0", "1", "0"), false, nullptr},
    CommaCase{"eighteenFieldsTooFew", ZebrinFields(18, "0", "1", "1"), false, nullptr},
    CommaCase{"twentyFieldsNoSubType", ZebrinFields(20, "0", "1", "0"), true, [](TDevInfo& r) { r.SubType = 0; }},
    CommaCase{"twentyOneFieldsNoSubType", ZebrinFields(21, "0", "1", "0"), true, [](TDevInfo& r) { r.SubType = 0; }},
    CommaCase{"pppoeWinsOverDynamic", ZebrinFields(22, "1", "1", "0"), true, [](TDevInfo& r) { r.IPMode = kModePppoe; }},
    CommaCase{"neitherFlagIsFixed", ZebrinFields(22, "0", "0", "0"), true, [](TDevInfo& r) { r.IPMode = kModeFixed; }},
    CommaCase{"flagOtherThanOneIsOff", ZebrinFields(22, "01", " 1", "0"), true, [](TDevInfo& r) { r.IPMode = kModeFixed; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ZebrinReply, NumbersFallBackToTheirDefaults)
{
    // 22 fields: "http" is no number, so the port falls back to 80; "outer" and "sub" fall back to
    // 0. The version parts a, b, c are joined as text, and fields 18..20 are empty, which
    // automatic DNS allows.
    const std::string text = "ZEBRINREPLY,x,M,1.2.3.4,http,m,g,n,s,u,p,outer,a,b,c,0,0,1,,,,sub";
    const TReplyResult result = Parse(text);
    ASSERT_TRUE(result.Accepted);
    EXPECT_EQ(result.Record.HttpPort, 80);
    EXPECT_EQ(result.Record.OuterPortFlag, 0);
    EXPECT_EQ(result.Record.SubType, 0);
    EXPECT_EQ(result.Record.Version, "a.b.c");
    // A port keeps the low 16 bits of the number: 65616 is 65536 + 80.
    EXPECT_EQ(Parse("ZEBRINREPLY,x,M,1.2.3.4,65616,m,g,n,s,u,p,0,1,2,3,0,0,1,").Record.HttpPort, 80);
}

TEST(ReplyDispatch, TheFirstMatchingPrefixDecidesEvenWhenItsParserRejects)
{
    // Begins with "ZEBRINREPLY" but field 0 is longer: the ZEBRIN parser rejects it and no
    // other family (not even "REPLY"-less ones) gets to try.
    EXPECT_FALSE(Parse("ZEBRINREPLYX,x,M,1.2.3.4,80,m,g,n,s,u,p,0,1,2,3,0,0,1,").Accepted);
    // Prefixes are compared case-sensitively.
    EXPECT_FALSE(Parse("zebrinreply,x,M,1.2.3.4,80,m,g,n,s,u,p,0,1,2,3,0,0,1,").Accepted);
    // The program's own probes come back to its sockets and are recognised by no family.
    for (const char* probe : {"ZEBRINQUERY,0", "PRAXOQUERY,0", "IPQUERY", "TOLVENIXQUERY,0", "uicam query",
                              "SEARCH * CTP/1.0\r\nFrom:0.0.0.0\r\n\r\n", "IPREPLY", ""}) {
        SCOPED_TRACE(probe);
        // TReplyResult{} is the default result, so each probe must leave the record and follow-up
        // untouched as well as be rejected.
        EXPECT_EQ(Parse(probe), TReplyResult{});
    }
}

TEST(PraxoReply, SharesTheZebrinLayoutAndNeedsEighteenFields)
{
    // 18 fields: "1", "0", "0" make the version "1.0.0". Fields 15 and 16 both "0" give the fixed
    // mode, and field 17 "1" gives automatic DNS. SubType is left at its default.
    const TReplyResult whole = Parse("PRAXOREPLY,x,AA:BB,10.0.0.5,81,m,g,name,s,u,p,0,1,0,0,0,0,1");
    ASSERT_TRUE(whole.Accepted);
    TDevInfo expected;
    expected.DevType = DeviceFamily::dfPraxo;
    expected.Mac = "AA:BB";
    expected.MacKey = "AABB";
    expected.IP = "10.0.0.5";
    expected.HttpPort = 81;
    expected.SubMask = "m";
    expected.Gateway = "g";
    expected.Name = "name";
    expected.DdnsServer = "s";
    expected.DdnsUser = "u";
    expected.DdnsPassword = "p";
    expected.Version = "1.0.0";
    expected.IPMode = kModeFixed;
    expected.DnsAuto = true;
    EXPECT_EQ(whole.Record, expected);
    // Seventeen fields: recognised, but field 17 is missing, so the reply is ignored.
    EXPECT_FALSE(Parse("PRAXOREPLY,x,AA:BB,10.0.0.5,81,m,g,name,s,u,p,0,1,0,0,0,0").Accepted);
}

TEST(TolvenixReply, ReadsItsOwnLayoutAndNeedsSeventeenFields)
{
    // TOLVENIX puts the PPPoE flag at 11, the dynamic flag at 12 and the DNS flag at 13. The
    // servers are at 14 and 15, and the version, taken as it is, at 16.
    const TReplyResult result =
        Parse("TOLVENIXREPLY,x,001122334455,10.1.1.9,8000,255.0.0.0,10.0.0.1,nas-1,d.example,du,dp,0,1,1,1.1.1.1,9.9.9.9,V5.1");
    ASSERT_TRUE(result.Accepted);
    TDevInfo expected;
    expected.DevType = DeviceFamily::dfTolvenix;
    expected.Mac = "001122334455";
    expected.MacKey = "001122334455";
    expected.IP = "10.1.1.9";
    expected.HttpPort = 8000;
    expected.SubMask = "255.0.0.0";
    expected.Gateway = "10.0.0.1";
    expected.Name = "nas-1";
    expected.DdnsServer = "d.example";
    expected.DdnsUser = "du";
    expected.DdnsPassword = "dp";
    expected.IPMode = kModeDynamic;
    expected.DnsAuto = true;
    expected.Dns1 = "1.1.1.1"; // read even when the DNS is automatic
    expected.Dns2 = "9.9.9.9";
    expected.Version = "V5.1";
    EXPECT_EQ(result.Record, expected);
    // Sixteen fields lack the version and are rejected.
    EXPECT_FALSE(Parse("TOLVENIXREPLY,x,001122334455,10.1.1.9,8000,255.0.0.0,10.0.0.1,nas-1,d,du,dp,0,1,1,1.1.1.1,9.9.9.9").Accepted);
    // Both mode flags "1": PPPoE wins over dynamic, as for ZEBRIN.
    EXPECT_EQ(Parse("TOLVENIXREPLY,x,M,10.1.1.9,80,m,g,n,d,du,dp,1,1,0,a,b,v").Record.IPMode, kModePppoe);
}

TEST(CtpReply, ReadsKeyedLinesAfterTheKeyAndOneSeparator)
{
    // Keys are read in any order, so the record does not depend on the line order.
    const TReplyResult result = Parse(
        "REPLY * CTP/1.0\r\n-sn SN0001\r\n-name Lobby cam\r\n-ip 192.168.0.50\r\n-netmask 255.255.255.0\r\n"
        "-portctp 8080\r\n-mdns 1.1.1.1\r\n-sdns 1.0.0.1\r\n-mac 00:1a:2b:3c:4d:5e\r\n-gw 192.168.0.1\r\n"
        "-ddnsuser du\r\n-ddnspswd dp\r\n-ddns dyn.example\r\n-version 3.2.1\r\n\r\n");
    // (the DDNS user and password lines come before the server line, as devices send them)
    ASSERT_TRUE(result.Accepted);
    TDevInfo expected;
    expected.DevType = DeviceFamily::dfCTP;
    expected.IPMode = kModeFixed;
    expected.DevId = "SN0001";
    expected.Name = "Lobby cam";
    expected.IP = "192.168.0.50";
    expected.SubMask = "255.255.255.0";
    expected.HttpPort = 8080;
    expected.Dns1 = "1.1.1.1";
    expected.Dns2 = "1.0.0.1";
    // The MAC loses its colons but keeps its case, while MacKey is also folded to upper case.
    expected.Mac = "001a2b3c4d5e";
    expected.MacKey = "001A2B3C4D5E";
    expected.Gateway = "192.168.0.1";
    expected.DdnsUser = "du";
    expected.DdnsPassword = "dp";
    expected.DdnsServer = "dyn.example";
    expected.Version = "3.2.1";
    EXPECT_EQ(result.Record, expected);
}

TEST(CtpReply, KeysMatchWholeWordsAndMissingOnesStayEmpty)
{
    // "-ddns" must not take the "-ddnsuser" line that comes first (that read the server as
    // "ser du"); any separator after the key still works. Keys are case-sensitive.
    const TReplyResult result =
        Parse("REPLY\r\n-ddnsuser du\r\n-ddns=dyn\r\n-IP 1.1.1.1\r\n-portctp web\r\n-name\r\n-ipx 2.2.2.2");
    ASSERT_TRUE(result.Accepted); // always accepted; the merge ignores a record without IP
    // "=" works as the single separator, and "-ddnsuser" is not taken for "-ddns".
    EXPECT_EQ(result.Record.DdnsServer, "dyn");
    EXPECT_EQ(result.Record.DdnsUser, "du");
    // "-IP" differs in case and "-ipx" is a longer key, so neither fills the IP.
    EXPECT_EQ(result.Record.IP, "");
    // "web" is no number, so the port keeps its default of 80.
    EXPECT_EQ(result.Record.HttpPort, 80);
    // A key with nothing after it leaves its field empty.
    EXPECT_EQ(result.Record.Name, "");
    // A last line without CR LF is still read.
    EXPECT_EQ(Parse("REPLY\r\n-portctp 8080").Record.HttpPort, 8080);
}

TEST(HdsReply, ReadsKeysWithoutRegardToCaseAndComparesValuesExactly)
{
    // "ip", "MASK" and "MAC" match their keys in any case. "Device-Model=IPC" keeps the family
    // HDS, and "DDNS-Enable=y" turns DDNS on. The MAC keeps its dashes while MacKey drops them.
    const TReplyResult result = Parse(
        "HDS/1.0 200 OK\r\nCSeq:1\r\nDevice-Model=IPC\r\nDevice-ID=ID77\r\nDevice-Name=Gate\r\nip=172.16.0.9\r\n"
        "MASK=255.255.0.0\r\nHttp-Port=81\r\nFdns=4.4.4.4\r\nSdns=5.5.5.5\r\nMAC=00-11-22-33-44-55\r\nDHCP=OFF\r\n"
        "Ddns=1\r\nGateway=172.16.0.1\r\nDDNS-Enable=y\r\nDDNS-User=hu\r\nDDNS-Passwd=hp\r\nDDNS-Host=h.example\r\n"
        "DDNS-Port=8080\r\nSoftware-Version=V1.2\r\n\r\n");
    ASSERT_TRUE(result.Accepted);
    TDevInfo expected;
    expected.DevType = DeviceFamily::dfHDS;
    expected.DevId = "ID77";
    expected.Name = "Gate";
    expected.IP = "172.16.0.9";
    expected.SubMask = "255.255.0.0";
    expected.HttpPort = 81;
    expected.Dns1 = "4.4.4.4";
    expected.Dns2 = "5.5.5.5";
    expected.Mac = "00-11-22-33-44-55";
    expected.MacKey = "001122334455";
    expected.IPMode = kModeDynamic; // "OFF" is not "off"
    expected.DnsAuto = true;
    expected.Gateway = "172.16.0.1";
    expected.DdnsEnabled = true;
    expected.DdnsUser = "hu";
    expected.DdnsPassword = "hp";
    expected.DdnsServer = "h.example";
    expected.DdnsPort = 8080;
    expected.Version = "V1.2";
    EXPECT_EQ(result.Record, expected);
}

TEST(HdsReply, ModelModeAndPortRules)
{
    // Only the exact value "QV_IPC" selects HDSQV. DHCP "off" or "0", or no DHCP line at all,
    // gives the fixed mode, while "on" or an empty value gives dynamic. A DDNS-Port that is empty
    // or no number becomes 808 and an absent one stays 0. A non-numeric Http-Port becomes 80.
    struct Case { const char* lines; DeviceFamily family; std::uint8_t mode; std::int32_t ddnsPort; std::uint16_t http; };
    for (const Case& c : {
             Case{"Device-Model=QV_IPC\r\nIP=1.2.3.4", DeviceFamily::dfHDSQV, kModeFixed, 0, 80},
             Case{"device-model=qv_ipc\r\nIP=1.2.3.4", DeviceFamily::dfHDS, kModeFixed, 0, 80},
             Case{"DHCP=off\r\nDDNS-Port=x", DeviceFamily::dfHDS, kModeFixed, 808, 80},
             Case{"DHCP=0\r\nDDNS-Port=", DeviceFamily::dfHDS, kModeFixed, 808, 80},
             Case{"DHCP=on\r\nHttp-Port=8000", DeviceFamily::dfHDS, kModeDynamic, 0, 8000},
             Case{"DHCP=\r\nHttp-Port=web", DeviceFamily::dfHDS, kModeDynamic, 0, 80},
         }) {
        SCOPED_TRACE(c.lines);
        // Each case gets the status line in front and one CR LF after, with no blank line to end
        // the reply.
        const TReplyResult result = Parse(std::string("HDS/1.0 200 OK\r\n") + c.lines + "\r\n");
        EXPECT_TRUE(result.Accepted);
        EXPECT_EQ(result.Record.DevType, c.family);
        EXPECT_EQ(result.Record.IPMode, c.mode);
        EXPECT_EQ(result.Record.DdnsPort, c.ddnsPort);
        EXPECT_EQ(result.Record.HttpPort, c.http);
    }
    // The caption shown for an HDSQV device is "C".
    EXPECT_EQ(FamilyCaption(DeviceFamily::dfHDSQV), "C");
}

TEST(TextReplies, ZeroBytesStayInsideFields)
{
    static constexpr char kText[] = "ZEBRINREPLY,x,M,1.2.3.4,80,m,g,n\0m,s,u,p,0,1,2,3,0,0,1,";
    // `sizeof` includes the terminating zero, so subtracting one keeps the zero inside field 7 and
    // drops only the terminator.
    const std::string withZero(kText, sizeof kText - 1);
    const TReplyResult result = Parse(withZero);
    ASSERT_TRUE(result.Accepted);
    EXPECT_EQ(result.Record.Name, std::string("n\0m", 3));
}

} // namespace
} // namespace ipcam
