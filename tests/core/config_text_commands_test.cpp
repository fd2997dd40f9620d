/*
 * Checks the exact text of the settings datagrams built for each device family from a found
 * record, an edited record and the login values. The same two records feed every builder: one as
 * the search reported it, one moved to another network. That lets each expected field be traced to
 * its source. The comma-separated ZEBRIN and TOLVENIX commands are checked field by field and for
 * refusing typed commas. The line-based CTP and HDS commands are checked for their length headers,
 * for which edits produce which HDS commands, and for refusing typed line breaks.
 */
#include "config/text_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ipcam {
namespace {

// Copies the datagram's bytes one for one into a string, so expectations can be written as plain
// text.
std::string AsText(const TBytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Returns one string per datagram, in the order the command holds them; an empty vector means
// nothing is sent.
std::vector<std::string> Texts(const TSettingsCommand& command)
{
    std::vector<std::string> out;
    for (const TBytes& d : command.Datagrams)
        out.push_back(AsText(d));
    return out;
}

// A device as it answered the search; each value differs from the others.
TDevInfo FoundDevice()
{
    TDevInfo d;
    d.DevType = DeviceFamily::dfZebrin;
    d.SubType = 2;
    d.Mac = "0011AABBCCDD";
    d.DevId = "DEV123";
    d.Name = "cam";
    d.IP = "10.0.0.35";
    d.SubMask = "255.0.0.0";
    d.Gateway = "10.0.0.1";
    d.HttpPort = 80;
    // A fixed mode with DnsAuto false makes the three ZEBRIN flag fields read 0,0,0 and makes CTP
    // write -dhcpen 0.
    d.IPMode = kModeFixed;
    d.DnsAuto = false;
    d.Dns1 = "10.0.0.2";
    d.Dns2 = "10.0.0.3";
    d.DdnsEnabled = true;
    d.DdnsPort = 808;
    d.DdnsServer = "ddns.example.net";
    d.DdnsUser = "duser";
    d.DdnsPassword = "dpass";
    return d;
}

// The same device moved to another network.
TDevInfo MovedDevice()
{
    // Only address, mask, gateway, DNS servers and HTTP port change; MAC, name and DDNS values
    // stay those of FoundDevice, so HDS sees no name change between the two.
    TDevInfo d = FoundDevice();
    d.IP = "192.168.1.35";
    d.SubMask = "255.255.255.0";
    d.Gateway = "192.168.1.1";
    d.Dns1 = "8.8.8.8";
    d.Dns2 = "8.8.4.4";
    d.HttpPort = 8080;
    return d;
}

// After ZEBRINQUERY,1 come seventeen fields: the MAC twice, then the edited address, port, mask,
// gateway, name, DDNS server, user and password, three flags, the two DNS servers, then account
// and password. The flags are 0,0,0 because the edited mode is fixed and DnsAuto is false.
TEST(ZebrinSettings, CarriesSeventeenFieldsAfterThePrefix)
{
    const TSettingsCommand c = BuildZebrinSettings(FoundDevice(), MovedDevice(), "admin", "secret");
    ASSERT_TRUE(c.Ok());
    EXPECT_EQ(Texts(c), std::vector<std::string>{
                            "ZEBRINQUERY,1,0011AABBCCDD,0011AABBCCDD,192.168.1.35,8080,255.255.255.0,192.168.1.1,"
                            "cam,ddns.example.net,duser,dpass,0,0,0,8.8.8.8,8.8.4.4,admin,secret"});
}

TEST(ZebrinSettings, EmptyFieldsKeepTheirSeparators)
{
    TDevInfo found = FoundDevice();
    found.Name.clear();
    found.DdnsServer.clear();
    found.DdnsUser.clear();
    found.DdnsPassword.clear();
    found.Dns1.clear();
    found.Dns2.clear();
    TDevInfo edited = found;
    edited.IPMode = kModeDynamic;
    edited.DnsAuto = true;
    // Dynamic mode with DnsAuto true makes the flags read 0,1,1. The gateway is followed by five
    // commas because four empty fields sit between it and the first flag. The empty password still
    // leaves its leading comma at the end.
    const TSettingsCommand c = BuildZebrinSettings(found, edited, "admin", "");
    ASSERT_TRUE(c.Ok());
    EXPECT_EQ(Texts(c), std::vector<std::string>{
                            "ZEBRINQUERY,1,0011AABBCCDD,0011AABBCCDD,10.0.0.35,80,255.0.0.0,10.0.0.1,,,,,0,1,1,,,admin,"});
}

TEST(ZebrinSettings, ModeAndDnsFlagsAreFieldsElevenToThirteen)
{
    // Flag eleven is 1 only for PPPoE, flag twelve only for dynamic mode, and flag thirteen
    // follows DnsAuto; the six cases cover both DNS settings for each of the three modes.
    struct Case { std::uint8_t mode; bool dnsAuto; const char* flags; };
    const Case cases[] = {
        {kModeFixed, false, ",0,0,0,"},
        {kModeFixed, true, ",0,0,1,"},
        {kModePppoe, false, ",1,0,0,"},
        {kModePppoe, true, ",1,0,1,"},
        {kModeDynamic, false, ",0,1,0,"},
        {kModeDynamic, true, ",0,1,1,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        TDevInfo edited = FoundDevice();
        edited.IPMode = c.mode;
        edited.DnsAuto = c.dnsAuto;
        const TSettingsCommand command = BuildZebrinSettings(FoundDevice(), edited, "a", "p");
        ASSERT_TRUE(command.Ok());
        EXPECT_EQ(AsText(command.Datagrams.at(0)),
                  std::string("ZEBRINQUERY,1,0011AABBCCDD,0011AABBCCDD,10.0.0.35,80,255.0.0.0,10.0.0.1,cam,"
                              "ddns.example.net,duser,dpass")
                      + c.flags + "10.0.0.2,10.0.0.3,a,p");
    }
}

// Same layout as ZEBRIN with its own prefix and no name field, so sixteen fields follow
// TOLVENIXQUERY,1 and the DDNS server comes straight after the gateway.
TEST(TolvenixSettings, IsTheZebrinCommandWithoutTheName)
{
    const TSettingsCommand c = BuildTolvenixSettings(FoundDevice(), MovedDevice(), "admin", "secret");
    ASSERT_TRUE(c.Ok());
    EXPECT_EQ(Texts(c), std::vector<std::string>{
                            "TOLVENIXQUERY,1,0011AABBCCDD,0011AABBCCDD,192.168.1.35,8080,255.255.255.0,192.168.1.1,"
                            "ddns.example.net,duser,dpass,0,0,0,8.8.8.8,8.8.4.4,admin,secret"});
}

TEST(ZebrinCommand3, IsThePrefixAndTheMac)
{
    EXPECT_EQ(AsText(BuildZebrinCommand3("0011AABBCCDD")), "ZEBRINQUERY,3,0011AABBCCDD");
    // An empty MAC still leaves its separator, giving a trailing comma.
    EXPECT_EQ(AsText(BuildZebrinCommand3("")), "ZEBRINQUERY,3,");
}

TEST(CommaTextSettings, TypedTextWithACommaIsRefused)
{
    // Each case changes one value from FoundDevice. Account and password are always typed. Record
    // values count as typed only where the edited record differs from the found one.
    struct Case { const char* what; TDevInfo edited; const char* account; const char* password; bool zebrin; bool tolvenix; };
    TDevInfo typedName = FoundDevice();
    typedName.Name = "hall,left";
    TDevInfo typedGateway = FoundDevice();
    typedGateway.Gateway = "10.0.0.1,";
    const Case cases[] = {
        {"typed name", typedName, "admin", "", true, false}, // TOLVENIX carries no name
        {"typed gateway", typedGateway, "admin", "", true, true},
        {"account", FoundDevice(), "ad,min", "", true, true},
        {"password", FoundDevice(), "admin", "pa,ss", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TSettingsCommand zebrin = BuildZebrinSettings(FoundDevice(), c.edited, c.account, c.password);
        const TSettingsCommand tolvenix = BuildTolvenixSettings(FoundDevice(), c.edited, c.account, c.password);
        EXPECT_EQ(zebrin.Outcome, c.zebrin ? ApplyOutcome::CommaInText : ApplyOutcome::Ok);
        EXPECT_EQ(tolvenix.Outcome, c.tolvenix ? ApplyOutcome::CommaInText : ApplyOutcome::Ok);
        if (c.zebrin) {
            // A refused command carries no datagram, so nothing reaches the device.
            EXPECT_TRUE(zebrin.Datagrams.empty());
        }
    }
}

TEST(CommaTextSettings, ValuesTheDeviceReportedGoBackUnchanged)
{
    TDevInfo found = FoundDevice();
    found.Name = "a,b";
    found.DdnsServer = "x,y";
    // Found and edited are the same record, so the comma-bearing name and server are written out
    // unchanged; account and password hold no comma, and nothing is refused.
    const TSettingsCommand c = BuildZebrinSettings(found, found, "admin", "");
    ASSERT_TRUE(c.Ok());
    EXPECT_EQ(Texts(c), std::vector<std::string>{
                            "ZEBRINQUERY,1,0011AABBCCDD,0011AABBCCDD,10.0.0.35,80,255.0.0.0,10.0.0.1,a,b,x,y,duser,"
                            "dpass,0,0,0,10.0.0.2,10.0.0.3,admin,"});
}

TEST(CtpSettings, BodyLinesAndTheirLength)
{
    TDevInfo edited = MovedDevice();
    edited.DevType = DeviceFamily::dfCTP;
    TDevInfo found = FoundDevice();
    found.DevType = DeviceFamily::dfCTP;
    // The 201 breaks down as 2 for the blank line under the header, 197 for the twelve option
    // lines with their CRLFs (from 12 bytes for -sn to 12 for -port), and 2 for the closing blank
    // line; -dhcpen 0 follows the fixed mode.
    const TSettingsCommand c = BuildCtpSettings(found, edited, "kepru");
    ASSERT_TRUE(c.Ok());
    // The body is 201 bytes: its first and last empty lines included. "-interface" names the
    // address the device has now, "-mac" the MAC with colons.
    EXPECT_EQ(Texts(c), std::vector<std::string>{
                            "CMD setip CTP/1.0\r\n"
                            "Content-Length: 201\r\n"
                            "\r\n"
                            "-sn DEV123\r\n"
                            "-interface 10.0.0.35\r\n"
                            "-pswd kepru\r\n"
                            "-dhcpen 0\r\n"
                            "-ip 192.168.1.35\r\n"
                            "-netmask 255.255.255.0\r\n"
                            "-defgw 192.168.1.1\r\n"
                            "-name cam\r\n"
                            "-mdns 8.8.8.8\r\n"
                            "-sdns 8.8.4.4\r\n"
                            "-mac 00:11:AA:BB:CC:DD\r\n"
                            "-port 8080\r\n"
                            "\r\n"});
}

TEST(CtpSettings, ContentLengthCountsTheBytesAfterItsLine)
{
    // The length is measured here rather than written out. Names of 0, 1 and 25 characters each
    // check that the count covers everything after the Content-Length line, and dynamic mode turns
    // -dhcpen to 1.
    for (const char* name : {"", "x", "a much longer device name"}) {
        SCOPED_TRACE(name);
        TDevInfo edited = MovedDevice();
        edited.Name = name;
        edited.IPMode = kModeDynamic;
        const TSettingsCommand c = BuildCtpSettings(FoundDevice(), edited, "");
        ASSERT_TRUE(c.Ok());
        const std::string text = AsText(c.Datagrams.at(0));
        const std::string marker = "Content-Length: ";
        const std::size_t at = text.find(marker);
        ASSERT_NE(at, std::string::npos);
        const std::size_t lineEnd = text.find("\r\n", at);
        const std::size_t value = std::stoul(text.substr(at + marker.size(), lineEnd - at - marker.size()));
        // lineEnd + 2 skips that line's CRLF, so the value must count the blank line, the options
        // and the final blank line.
        EXPECT_EQ(value, text.size() - (lineEnd + 2));
        EXPECT_NE(text.find("\r\n-dhcpen 1\r\n"), std::string::npos);
    }
}

TEST(CtpSettings, TypedTextWithALineBreakIsRefused)
{
    TDevInfo typedName = FoundDevice();
    typedName.Name = "cam\r\n-ip 1.2.3.4";
    // A CR LF in the typed name would start a new option line, so the builder refuses with
    // LineBreakInText, as it does for a line feed in the password.
    EXPECT_EQ(BuildCtpSettings(FoundDevice(), typedName, "kepru").Outcome, ApplyOutcome::LineBreakInText);
    EXPECT_EQ(BuildCtpSettings(FoundDevice(), FoundDevice(), "ke\npru").Outcome, ApplyOutcome::LineBreakInText);
    // A device-reported name goes back as it is, and a comma is harmless here.
    TDevInfo odd = FoundDevice();
    odd.Name = "a\rb";
    EXPECT_TRUE(BuildCtpSettings(odd, odd, "pa,ss").Ok());
}

// Written verbatim into each HDS Client-ID header; HdsDatagram below repeats it literally.
constexpr const char* kClientId = "0123456789abcdef0123456789abcdef0123";

TEST(HdsSettings, OneCommandIsHeaderBodyAndTwoLineEnds)
{
    TDevInfo edited = FoundDevice();
    edited.HttpPort = 8080;
    // Only the HTTP port differs, so exactly one httpport command is produced. Its 27 is 8 for
    // httpport, 4 for the space and set, 10 for the space and -httpport, and 5 for the space and
    // 8080. The two CRLFs after the body are not counted.
    const TSettingsCommand c = BuildHdsSettings(FoundDevice(), edited, "admin", "kepru", kClientId);
    ASSERT_TRUE(c.Ok());
    // The length counts the 27 bytes of the body only; the account goes as plain text.
    EXPECT_EQ(Texts(c), std::vector<std::string>{
                            "CMD * HDS/1.0\r\n"
                            "CSeq:2\r\n"
                            "Client-ID:0123456789abcdef0123456789abcdef0123\r\n"
                            "Accept-Type:text/HDP\r\n"
                            "Authorization:Basic admin:kepru\r\n"
                            "Device-ID:DEV123\r\n"
                            "Content-Length:27\r\n"
                            "\r\n"
                            "httpport set -httpport 8080"
                            "\r\n\r\n"});
}

// The whole datagram of an HDS command with this body, written out here.
std::string HdsDatagram(const std::string& body)
{
    // Content-Length is taken from body.size(), so each case only spells out the body.
    return "CMD * HDS/1.0\r\nCSeq:2\r\nClient-ID:0123456789abcdef0123456789abcdef0123\r\nAccept-Type:text/HDP\r\n"
           "Authorization:Basic admin:kepru\r\nDevice-ID:DEV123\r\nContent-Length:"
        + std::to_string(body.size()) + "\r\n\r\n" + body + "\r\n\r\n";
}

TEST(HdsSettings, OneCommandPerGroupOfChanges)
{
    // netconf carries the whole network state of the edited record: -dhcp on only for dynamic
    // mode, -dnsstat following DnsAuto, and the MAC as -hwaddr exactly as stored.
    const std::string netconf = "netconf set -ipaddr 192.168.1.35 -netmask 255.255.255.0 -gateway 192.168.1.1 "
                                "-dhcp off -fdnsip 8.8.8.8 -sdnsip 8.8.4.4 -dnsstat 0 -hwaddr 0011AABBCCDD";
    const std::string dnameset = "dnameset set -name hall";
    const std::string ddnsset = "ddnsset set -fenable on -fport 808 -fuser duser -fpasswd dpass -fhost ddns.example.net";
    const std::string httpport = "httpport set -httpport 8080";

    TDevInfo portOnly = FoundDevice();
    portOnly.HttpPort = 8080;
    TDevInfo nameOnly = FoundDevice();
    nameOnly.Name = "hall";
    TDevInfo addressAndName = MovedDevice();
    // The port is put back to 80 so this case leaves httpport out.
    addressAndName.HttpPort = 80;
    addressAndName.Name = "hall";
    TDevInfo everything = MovedDevice();
    everything.Name = "hall";
    TDevInfo dnsModeOnly = FoundDevice();
    dnsModeOnly.DnsAuto = true;
    TDevInfo dynamic = FoundDevice();
    dynamic.IPMode = kModeDynamic;
    TDevInfo nameCase = FoundDevice();
    nameCase.Name = "CAM"; // texts compare exactly

    struct Case { const char* what; TDevInfo edited; std::vector<std::string> bodies; };
    // Changed address, mask, gateway, DNS, mode or DnsAuto give netconf; a changed name gives
    // dnameset followed by ddnsset; a changed port gives httpport. In these cases they come in
    // that order, and no change gives an empty list.
    const Case cases[] = {
        {"nothing", FoundDevice(), {}},
        {"port only", portOnly, {httpport}},
        {"name only", nameOnly, {dnameset, ddnsset}},
        {"address and name", addressAndName, {netconf, dnameset, ddnsset}},
        {"everything", everything, {netconf, dnameset, ddnsset, httpport}},
        {"dns mode only", dnsModeOnly,
         {"netconf set -ipaddr 10.0.0.35 -netmask 255.0.0.0 -gateway 10.0.0.1 -dhcp off -fdnsip 10.0.0.2 "
          "-sdnsip 10.0.0.3 -dnsstat 1 -hwaddr 0011AABBCCDD"}},
        {"dynamic", dynamic,
         {"netconf set -ipaddr 10.0.0.35 -netmask 255.0.0.0 -gateway 10.0.0.1 -dhcp on -fdnsip 10.0.0.2 "
          "-sdnsip 10.0.0.3 -dnsstat 0 -hwaddr 0011AABBCCDD"}},
        {"name case", nameCase,
         {"dnameset set -name CAM", ddnsset}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TSettingsCommand command = BuildHdsSettings(FoundDevice(), c.edited, "admin", "kepru", kClientId);
        EXPECT_TRUE(command.Ok()); // also when nothing is sent
        std::vector<std::string> expected;
        for (const std::string& body : c.bodies)
            expected.push_back(HdsDatagram(body));
        EXPECT_EQ(Texts(command), expected);
    }
}

TEST(HdsSettings, DdnsCommandTakesTheSwitchAndPortOfTheRecord)
{
    TDevInfo edited = FoundDevice();
    edited.Name = "n";
    edited.DdnsEnabled = false;
    edited.DdnsPort = 0;
    edited.DdnsUser.clear();
    // The rename sends dnameset then ddnsset. ddnsset takes switch, port and user from the edited
    // record: DdnsEnabled false reads off, port 0 is written as 0, and the empty user leaves two
    // spaces between -fuser and -fpasswd.
    const TSettingsCommand c = BuildHdsSettings(FoundDevice(), edited, "admin", "kepru", kClientId);
    ASSERT_EQ(c.Datagrams.size(), 2u);
    EXPECT_EQ(AsText(c.Datagrams[1]),
              HdsDatagram("ddnsset set -fenable off -fport 0 -fuser  -fpasswd dpass -fhost ddns.example.net"));
}

TEST(HdsSettings, TypedTextWithALineBreakIsRefused)
{
    TDevInfo typedName = FoundDevice();
    typedName.Name = "hall\nCSeq:9";
    // The whole command equals Refused(LineBreakInText), not only its outcome.
    EXPECT_EQ(BuildHdsSettings(FoundDevice(), typedName, "admin", "kepru", kClientId),
              Refused(ApplyOutcome::LineBreakInText));
    TDevInfo typedIP = FoundDevice();
    // Typed values of any kind are checked, the address too, and a lone CR counts as a line break
    // just as a lone LF does.
    typedIP.IP = "10.0.0.9\r";
    EXPECT_EQ(BuildHdsSettings(FoundDevice(), typedIP, "admin", "kepru", kClientId).Outcome,
              ApplyOutcome::LineBreakInText);
    EXPECT_EQ(BuildHdsSettings(FoundDevice(), FoundDevice(), "ad\rmin", "kepru", kClientId).Outcome,
              ApplyOutcome::LineBreakInText);
    EXPECT_EQ(BuildHdsSettings(FoundDevice(), FoundDevice(), "admin", "kep\nru", kClientId).Outcome,
              ApplyOutcome::LineBreakInText);
    // A line break the device itself reported goes back unchanged.
    TDevInfo odd = FoundDevice();
    odd.DdnsServer = "a\r\nb";
    TDevInfo renamed = odd;
    renamed.Name = "hall";
    // The reported server with its CR LF goes unchanged into the ddnsset that the rename triggers
    // alongside dnameset; only the typed name is checked.
    const TSettingsCommand c = BuildHdsSettings(odd, renamed, "admin", "kepru", kClientId);
    ASSERT_TRUE(c.Ok());
    EXPECT_EQ(c.Datagrams.size(), 2u);
}

} // namespace
} // namespace ipcam
