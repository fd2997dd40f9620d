#include "config/set_request.h"

#include "ui/panel_rules.h"

#include <gtest/gtest.h>

namespace ipcam {
namespace {

using F = DeviceFamily;

TDevInfo Found(F family, std::uint8_t mode = kModeFixed, bool dnsAuto = false)
{
    TDevInfo d;
    d.DevType = family;
    d.Mac = "0011223344AA";
    d.IP = "10.0.0.5";
    d.SubMask = "255.255.255.0";
    d.Gateway = "10.0.0.1";
    d.HttpPort = 80;
    d.Name = "cam";
    d.IPMode = mode;
    d.DnsAuto = dnsAuto;
    d.Dns1 = "10.0.0.53";
    d.Dns2 = "10.0.0.54";
    d.SubType = 2;
    return d;
}

// Each row: a family, the found mode, the options given, and the option refused (empty when
// the request is taken).
struct SetCase {
    const char* name;
    F family;
    std::uint8_t mode;
    TSetRequest request;
    const char* refused;
};

class SetOptionRules : public ::testing::TestWithParam<SetCase> {};

TEST_P(SetOptionRules, FollowTheFamilysPanel)
{
    const SetCase& c = GetParam();
    const TSetCheck check = BuildSetEdits(Found(c.family, c.mode), c.request);
    EXPECT_EQ(check.Ok, std::string(c.refused).empty()) << check.Option << ": " << check.Reason;
    EXPECT_EQ(check.Option, c.refused);
}

TSetRequest Name(const char* n) { TSetRequest r; r.Name = n; return r; }
TSetRequest Mode(const char* m) { TSetRequest r; r.Mode = m; return r; }
TSetRequest Dns(const char* d) { TSetRequest r; r.Dns = d; return r; }
TSetRequest Port(const char* p) { TSetRequest r; r.Port = p; return r; }
TSetRequest Ip(const char* ip, const char* mode = nullptr)
{
    TSetRequest r;
    r.IP = ip;
    if (mode)
        r.Mode = mode;
    return r;
}

INSTANTIATE_TEST_SUITE_P(Cases, SetOptionRules, ::testing::Values(
    SetCase{"moiNameIsReadOnly", F::dfMOI, kModeFixed, Name("x"), "--name"},
    SetCase{"uiv2NameIsReadOnly", F::dfUiv2, kModeFixed, Name("x"), "--name"},
    SetCase{"zebrinName", F::dfZebrin, kModeFixed, Name("door 2"), ""},
    SetCase{"nameLongerThanTheField", F::dfZebrin, kModeFixed, Name("sixteen chars ab"), "--name"},
    SetCase{"commaInAZebrinName", F::dfZebrin, kModeFixed, Name("a,b"), "--name"},
    SetCase{"commaInATolvenixName", F::dfTolvenix, kModeFixed, Name("a,b"), "--name"},
    SetCase{"commaInACtpNameIsFine", F::dfCTP, kModeFixed, Name("a,b"), ""},
    SetCase{"lineBreakInAnHdsName", F::dfHDS, kModeFixed, Name("a\nb"), "--name"},
    SetCase{"lineBreakInACtpName", F::dfCTP, kModeFixed, Name("a\rb"), "--name"},
    SetCase{"moiModeIsFixedByTheDevice", F::dfMOI, kModeFixed, Mode("dhcp"), "--mode"},
    SetCase{"uiv2HasNoPppoe", F::dfUiv2, kModeFixed, Mode("pppoe"), "--mode"},
    SetCase{"hdsHasNoPppoe", F::dfHDS, kModeFixed, Mode("pppoe"), "--mode"},
    SetCase{"bin6801HasNoPppoe", F::dfBin6801, kModeFixed, Mode("pppoe"), "--mode"},
    SetCase{"seriesHasNoPppoe", F::dfT352, kModeFixed, Mode("pppoe"), "--mode"},
    SetCase{"hdsQvKeepsPppoe", F::dfHDSQV, kModeFixed, Mode("pppoe"), ""},
    SetCase{"zebrinPppoe", F::dfZebrin, kModeFixed, Mode("pppoe"), ""},
    SetCase{"autoDnsInFixedMode", F::dfZebrin, kModeFixed, Dns("auto"), "--dns"},
    SetCase{"autoDnsInDynamicMode", F::dfZebrin, kModeDynamic, Dns("auto"), ""},
    SetCase{"sq610HasNoDnsChoice", F::dfSQ610, kModeDynamic, Dns("auto"), "--dns"},
    SetCase{"serversInPppoeMode", F::dfZebrin, kModePppoe, Dns("1.1.1.1"), "--dns"},
    SetCase{"secondServerOfAVideoServer", F::dfHisi, kModeFixed, Dns("1.1.1.1,8.8.8.8"), "--dns"},
    SetCase{"secondServerOfMoi", F::dfMOI, kModeFixed, Dns("1.1.1.1,8.8.8.8"), "--dns"},
    SetCase{"firstServerOfMoi", F::dfMOI, kModeFixed, Dns("1.1.1.1"), ""},
    SetCase{"addressInDynamicMode", F::dfZebrin, kModeDynamic, Ip("10.0.0.9"), "--ip"},
    SetCase{"addressWithFixedMode", F::dfZebrin, kModeDynamic, Ip("10.0.0.9", "fixed"), ""},
    SetCase{"addressNotDotted", F::dfZebrin, kModeFixed, Ip("10.0.0"), "--ip"},
    SetCase{"addressPartTooBig", F::dfZebrin, kModeFixed, Ip("10.0.0.256"), "--ip"},
    SetCase{"sq610PortAbove9999", F::dfSQ610, kModeFixed, Port("10080"), "--port"},
    SetCase{"sq610Port9999", F::dfSQ610, kModeFixed, Port("9999"), ""},
    SetCase{"zebrinPort10080", F::dfZebrin, kModeFixed, Port("10080"), ""},
    SetCase{"portZero", F::dfZebrin, kModeFixed, Port("0"), "--port"},
    SetCase{"portTooBig", F::dfZebrin, kModeFixed, Port("65536"), "--port"},
    SetCase{"portNotANumber", F::dfZebrin, kModeFixed, Port("http"), "--port"},
    SetCase{"unknownMode", F::dfZebrin, kModeFixed, Mode("static"), "--mode"},
    SetCase{"dnsNotAnAddress", F::dfZebrin, kModeFixed, Dns("dns.example"), "--dns"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SetEdits, ModesSetTheDnsChoiceAndUnsetValuesStayAsFound)
{
    TSetRequest fixed;
    fixed.Mode = "fixed";
    fixed.IP = "10.0.0.9";
    const TSetCheck check = BuildSetEdits(Found(F::dfZebrin, kModeDynamic, true), fixed);
    ASSERT_TRUE(check.Ok);
    EXPECT_EQ(check.Edits.Mode, kModeFixed);
    EXPECT_FALSE(check.Edits.DnsAuto); // fixed addresses take their DNS servers by hand
    EXPECT_EQ(check.Edits.IP, "10.0.0.9");
    EXPECT_EQ(check.Edits.SubMask, "255.255.255.0");
    EXPECT_EQ(check.Edits.Gateway, "10.0.0.1");
    EXPECT_EQ(check.Edits.Name, "cam");
    EXPECT_EQ(check.Edits.PortText, "80");

    const TSetCheck pppoe = BuildSetEdits(Found(F::dfZebrin), Mode("pppoe"));
    EXPECT_TRUE(pppoe.Edits.DnsAuto);
    const TSetCheck servers = BuildSetEdits(Found(F::dfZebrin, kModeDynamic, true), Dns("9.9.9.9"));
    EXPECT_FALSE(servers.Edits.DnsAuto);
    EXPECT_EQ(servers.Edits.Dns1, "9.9.9.9");
    EXPECT_EQ(servers.Edits.Dns2, "10.0.0.54");
    EXPECT_EQ(BuildSetEdits(Found(F::dfZebrin), Name("  padded  ")).Edits.Name, "padded");
}

TEST(SetVerify, ChecksOnlyWhatTheFamilyCarriesAndReports)
{
    TSetRequest request;
    request.Name = "new";
    request.IP = "10.0.0.9";
    request.Mode = "fixed";
    request.Port = "8080";
    request.Dns = "9.9.9.9,8.8.8.8";
    TDevInfo listed = Found(F::dfZebrin);
    listed.Name = "new";
    listed.IP = "10.0.0.9";
    listed.HttpPort = 8080;
    listed.Dns1 = "9.9.9.9";
    listed.Dns2 = "8.8.8.8";
    EXPECT_TRUE(SettingsNotTaken(listed, request).empty());
    listed.HttpPort = 80;
    listed.Dns2 = "1.1.1.1";
    EXPECT_EQ(SettingsNotTaken(listed, request), (std::vector<std::string>{"--port", "--dns"}));

    // A TOLVENIX command carries no name, a MO_I command no mode and no second server, and a
    // CTP answer reports no mode: none of them fails the check.
    TDevInfo moi = listed;
    moi.DevType = F::dfMOI;
    moi.HttpPort = 8080;
    moi.Name = "old";
    moi.IPMode = kModeDynamic;
    EXPECT_TRUE(SettingsNotTaken(moi, request).empty());
    TDevInfo ctp = moi;
    ctp.DevType = F::dfCTP;
    ctp.Dns2 = "8.8.8.8";
    ctp.Name = "new";
    EXPECT_TRUE(SettingsNotTaken(ctp, request).empty());

    TDevInfo hds = Found(F::dfHDS, kModeDynamic, false);
    EXPECT_EQ(SettingsNotTaken(hds, Dns("auto")), std::vector<std::string>{"--dns"});
    hds.DnsAuto = true;
    EXPECT_TRUE(SettingsNotTaken(hds, Dns("auto")).empty());
}

TEST(PanelRules, PerFamily)
{
    EXPECT_FALSE(PanelRulesFor(F::dfMOI).NameEditable);
    EXPECT_FALSE(PanelRulesFor(F::dfMOI).ModeShown);
    EXPECT_TRUE(PanelRulesFor(F::dfMOI).UpgradeShown);
    EXPECT_FALSE(PanelRulesFor(F::dfSQ610).DnsModeShown);
    EXPECT_FALSE(PanelRulesFor(F::dfHisi).SecondDnsEnabled);
    EXPECT_TRUE(PanelRulesFor(F::dfHDSQV).PppoeOffered);
    EXPECT_FALSE(PanelRulesFor(F::dfHDS).PppoeOffered);
    EXPECT_EQ(PanelRulesFor(F::dfZebrin), TPanelRules{});
}

} // namespace
} // namespace ipcam
