/*
 * Tests the set path in the order it runs. CheckSetSyntax refuses what needs no device.
 * BuildSetEdits checks a request against the found device and its family, and fills the edits with
 * found values where the request is silent. CheckAccountTexts limits the account and password a
 * family's command can carry, and VerifySettings compares the device listed afterwards with the
 * request. Each refusal names the option it concerns, so the tests compare that name rather than
 * the message text.
 */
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
    // Ok must agree with an empty refused option; on a mismatch the option and reason are printed.
    EXPECT_EQ(check.Ok, std::string(c.refused).empty()) << check.Option << ": " << check.Reason;
    EXPECT_EQ(check.Option, c.refused);
}

// Each helper sets one option and leaves the rest unset, so a row tests that option alone against
// the found values.
TSetRequest Name(const char* n) { TSetRequest r; r.Name = n; return r; }
TSetRequest Mask(const char* m) { TSetRequest r; r.SubMask = m; return r; }
TSetRequest Gateway(const char* g) { TSetRequest r; r.Gateway = g; return r; }

// Chinese names: three UTF-8 bytes a character.
#define IPCAM_ZH "\xE4\xB8\xAD"
// Five, six, seven, eight, fifteen and sixteen characters are 15, 18, 21, 24, 45 and 48 bytes, the
// sizes the name rows compare with each family's field.
constexpr const char* kFiveChinese = IPCAM_ZH IPCAM_ZH IPCAM_ZH IPCAM_ZH IPCAM_ZH;
constexpr const char* kSixChinese = IPCAM_ZH IPCAM_ZH IPCAM_ZH IPCAM_ZH IPCAM_ZH IPCAM_ZH;
constexpr const char* kSevenChinese = IPCAM_ZH IPCAM_ZH IPCAM_ZH IPCAM_ZH IPCAM_ZH IPCAM_ZH IPCAM_ZH;
constexpr const char* kEightChinese = IPCAM_ZH IPCAM_ZH IPCAM_ZH IPCAM_ZH IPCAM_ZH IPCAM_ZH IPCAM_ZH IPCAM_ZH;
constexpr const char* kFifteenChinese = IPCAM_ZH IPCAM_ZH IPCAM_ZH IPCAM_ZH IPCAM_ZH IPCAM_ZH IPCAM_ZH IPCAM_ZH
    IPCAM_ZH IPCAM_ZH IPCAM_ZH IPCAM_ZH IPCAM_ZH IPCAM_ZH IPCAM_ZH;
constexpr const char* kSixteenChinese = IPCAM_ZH IPCAM_ZH IPCAM_ZH IPCAM_ZH IPCAM_ZH IPCAM_ZH IPCAM_ZH IPCAM_ZH
    IPCAM_ZH IPCAM_ZH IPCAM_ZH IPCAM_ZH IPCAM_ZH IPCAM_ZH IPCAM_ZH IPCAM_ZH;
#undef IPCAM_ZH
TSetRequest Mode(const char* m) { TSetRequest r; r.Mode = m; return r; }
TSetRequest Dns(const char* d) { TSetRequest r; r.Dns = d; return r; }
TSetRequest Port(const char* p) { TSetRequest r; r.Port = p; return r; }
// Ip can also set the mode, since an address given to a dynamic device is refused unless fixed
// mode comes with it.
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
    SetCase{"hdsQvCommandHasNoPppoe", F::dfHDSQV, kModeFixed, Mode("pppoe"), "--mode"},
    SetCase{"ctpCommandHasNoPppoe", F::dfCTP, kModeFixed, Mode("pppoe"), "--mode"},
    SetCase{"videoServerHasNoPppoe", F::dfHisi, kModeFixed, Mode("pppoe"), "--mode"},
    SetCase{"tolvenixCommandHasNoName", F::dfTolvenix, kModeFixed, Name("x"), "--name"},
    SetCase{"ctpCommandHasNoAutoDns", F::dfCTP, kModeDynamic, Dns("auto"), "--dns"},
    SetCase{"seriesCommandHasNoAutoDns", F::dfT352, kModeDynamic, Dns("auto"), "--dns"},
    SetCase{"hdsAutoDns", F::dfHDS, kModeDynamic, Dns("auto"), ""},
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
    SetCase{"addressWithAFifthPart", F::dfZebrin, kModeFixed, Ip("10.0.0.9.5"), "--ip"},
    SetCase{"addressWithATrailingDot", F::dfZebrin, kModeFixed, Ip("10.0.0.9."), "--ip"},
    SetCase{"addressWithLeadingZeros", F::dfZebrin, kModeFixed, Ip("10.0.000.010"), "--ip"},
    SetCase{"addressIsTheGateway", F::dfZebrin, kModeFixed, Ip("10.0.0.1"), "--ip"},
    SetCase{"addressIsTheNetwork", F::dfZebrin, kModeFixed, Ip("10.0.0.0"), "--ip"},
    SetCase{"addressIsTheBroadcast", F::dfZebrin, kModeFixed, Ip("10.0.0.255"), "--ip"},
    SetCase{"maskNotContiguous", F::dfZebrin, kModeFixed, Mask("255.0.255.0"), "--mask"},
    SetCase{"maskMakesTheAddressABroadcast", F::dfZebrin, kModeFixed, Mask("255.255.255.254"), "--mask"},
    SetCase{"gatewayIsTheAddress", F::dfZebrin, kModeFixed, Gateway("10.0.0.5"), "--gateway"},
    SetCase{"gatewayOnTheBroadcast", F::dfZebrin, kModeFixed, Gateway("10.0.0.255"), "--gateway"},
    SetCase{"gatewayElsewhereIsSent", F::dfZebrin, kModeFixed, Gateway("10.9.9.1"), ""},
    SetCase{"noGateway", F::dfHDSQV, kModeFixed, Gateway("0.0.0.0"), ""},
    SetCase{"dnsWithLeadingZeros", F::dfZebrin, kModeFixed, Dns("10.0.0.053"), "--dns"},
    SetCase{"dnsWithAFifthPart", F::dfZebrin, kModeFixed, Dns("10.0.0.53,1.2.3.4.5"), "--dns"},
    // A name's limit of 15 counts characters; the family's field counts bytes.
    SetCase{"fifteenCharacters", F::dfZebrin, kModeFixed, Name("fifteen chars a"), ""},
    SetCase{"sevenChineseCharacters", F::dfZebrin, kModeFixed, Name(kSevenChinese), ""},
    SetCase{"sixChineseCharactersInSixteenBytes", F::dfSQ610, kModeFixed, Name(kSixChinese), "--name"},
    SetCase{"fiveChineseCharactersInSixteenBytes", F::dfSQ610, kModeFixed, Name(kFiveChinese), ""},
    SetCase{"eightChineseCharactersIn23Bytes", F::dfBin6801, kModeFixed, Name(kEightChinese), "--name"},
    SetCase{"sevenChineseCharactersIn23Bytes", F::dfBin6801, kModeFixed, Name(kSevenChinese), ""},
    SetCase{"fifteenChineseCharactersIn79Bytes", F::dfT352, kModeFixed, Name(kFifteenChinese), ""},
    SetCase{"sixteenChineseCharacters", F::dfT352, kModeFixed, Name(kSixteenChinese), "--name"},
    SetCase{"tabInAName", F::dfSQ610, kModeFixed, Name("a\tb"), "--name"},
    SetCase{"deleteInAName", F::dfT352, kModeFixed, Name("a\x7F" "b"), "--name"},
    SetCase{"c1ControlInAName", F::dfHisi, kModeFixed, Name("a\xC2\x85" "b"), "--name"},
    SetCase{"latinLetterIsNoControl", F::dfHisi, kModeFixed, Name("Caf\xC3\xA9"), ""},
    SetCase{"sq610PortAbove9999", F::dfSQ610, kModeFixed, Port("10080"), "--port"},
    SetCase{"sq610Port9999", F::dfSQ610, kModeFixed, Port("9999"), ""},
    SetCase{"zebrinPort10080", F::dfZebrin, kModeFixed, Port("10080"), ""},
    SetCase{"portZero", F::dfZebrin, kModeFixed, Port("0"), "--port"},
    SetCase{"portTooBig", F::dfZebrin, kModeFixed, Port("65536"), "--port"},
    SetCase{"portNotANumber", F::dfZebrin, kModeFixed, Port("http"), "--port"},
    SetCase{"unknownMode", F::dfZebrin, kModeFixed, Mode("static"), "--mode"},
    SetCase{"dnsNotAnAddress", F::dfZebrin, kModeFixed, Dns("dns.example"), "--dns"}),
    [](const auto& info) { return std::string(info.param.name); });

// A fixed mode clears DnsAuto and pppoe sets it. DNS servers given by hand clear it and replace
// only the servers named. Unset options keep the found values, the port as text, and a given name
// is trimmed.
TEST(SetEdits, ModesSetTheDnsChoiceAndUnsetValuesStayAsFound)
{
    TSetRequest fixed;
    fixed.Mode = "fixed";
    fixed.IP = "10.0.0.9";
    // The device is found dynamic with auto DNS, so switching to fixed must visibly clear DnsAuto.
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

// VerifySettings puts in NotTaken each option whose listed value differs from the request, here
// port before dns. NotChecked holds each option the family's listing cannot show.
TEST(SetVerify, ChecksWhatTheFamilyCarriesAndReportsAndNamesTheRest)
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
    TSetVerification v = VerifySettings(listed, request);
    EXPECT_TRUE(v.NotTaken.empty());
    EXPECT_TRUE(v.NotChecked.empty());
    // Port 80 and a different second server leave both options untaken while the name, address and
    // first server still match.
    listed.HttpPort = 80;
    listed.Dns2 = "1.1.1.1";
    EXPECT_EQ(VerifySettings(listed, request).NotTaken, (std::vector<std::string>{"--port", "--dns"}));

    // A MO_I command carries no second server; a CTP answer reports no mode, which is sent
    // but cannot be checked.
    TSetRequest servers;
    servers.Dns = "9.9.9.9,8.8.8.8";
    // Only the first server is compared for dfMOI, so the request's second one is not counted
    // against it.
    TDevInfo moi = Found(F::dfMOI);
    moi.Dns1 = "9.9.9.9";
    EXPECT_TRUE(VerifySettings(moi, servers).NotTaken.empty());
    TSetRequest ctpRequest;
    ctpRequest.Mode = "dhcp";
    ctpRequest.Name = "yard";
    TDevInfo ctp = Found(F::dfCTP);
    ctp.Name = "yard";
    v = VerifySettings(ctp, ctpRequest);
    EXPECT_TRUE(v.NotTaken.empty());
    EXPECT_EQ(v.NotChecked, std::vector<std::string>{"--mode"});

    // An auto DNS request counts as taken only when the listed device reports DnsAuto.
    TDevInfo hds = Found(F::dfHDS, kModeDynamic, false);
    EXPECT_EQ(VerifySettings(hds, Dns("auto")).NotTaken, std::vector<std::string>{"--dns"});
    hds.DnsAuto = true;
    EXPECT_TRUE(VerifySettings(hds, Dns("auto")).NotTaken.empty());
}

TEST(SetEdits, GatewayOutsideTheSubnetIsSentWithAWarningExceptNone)
{
    const TSetCheck elsewhere = BuildSetEdits(Found(F::dfZebrin), Gateway("10.9.9.1"));
    ASSERT_TRUE(elsewhere.Ok);
    EXPECT_TRUE(elsewhere.GatewayOutsideSubnet);
    EXPECT_EQ(elsewhere.Edits.Gateway, "10.9.9.1");
    const TSetCheck none = BuildSetEdits(Found(F::dfHDSQV), Gateway("0.0.0.0"));
    ASSERT_TRUE(none.Ok);
    EXPECT_FALSE(none.GatewayOutsideSubnet);
    // A device that moves to another subnet with its gateway: no warning.
    TSetRequest move = Ip("192.168.7.20", "fixed");
    move.SubMask = "255.255.255.0";
    move.Gateway = "192.168.7.1";
    const TSetCheck moved = BuildSetEdits(Found(F::dfZebrin), move);
    ASSERT_TRUE(moved.Ok);
    EXPECT_FALSE(moved.GatewayOutsideSubnet);
    // A comma in a name is the window's refusal, named by its option.
    const TSetCheck comma = BuildSetEdits(Found(F::dfZebrin), Name("a,b"));
    EXPECT_EQ(comma.Option, "--name");
    EXPECT_EQ(comma.Outcome, ApplyOutcome::CommaInText);
}

// CheckSetSyntax looks at the request alone. An empty request is refused, an address equal to the
// gateway named in the same request gives --ip, and a non-contiguous mask gives --mask.
TEST(SetSyntax, WhatNeedsNoDeviceIsCheckedFirst)
{
    EXPECT_FALSE(CheckSetSyntax({}).Ok); // nothing to change
    TSetRequest request;
    request.IP = "10.1.2.3";
    request.SubMask = "255.255.255.0";
    request.Gateway = "10.1.2.3";
    const TSetCheck clash = CheckSetSyntax(request);
    EXPECT_EQ(clash.Option, "--ip");
    request.Gateway = "10.1.2.1";
    EXPECT_TRUE(CheckSetSyntax(request).Ok);
    request.SubMask = "255.0.255.0";
    EXPECT_EQ(CheckSetSyntax(request).Option, "--mask");
    EXPECT_TRUE(CheckSetSyntax(Port("8080")).Ok);
}

// A key is kept only as twelve hex digits in upper case, given bare or split by colons or hyphens,
// with surrounding spaces trimmed. Inner spaces, five or seven groups, a non-hex digit or empty
// text give nullopt.
TEST(TypedMacKey, TwelveHexadecimalDigitsWithOptionalSeparators)
{
    struct Case { const char* text; std::optional<std::string> key; };
    const Case cases[] = {
        {"00:1a:2B:3c:4D:5e", "001A2B3C4D5E"}, {"00-1A-2B-3C-4D-5E", "001A2B3C4D5E"},
        {"001A2B3C4D5E", "001A2B3C4D5E"},      {" 001A2B3C4D5E ", "001A2B3C4D5E"},
        {"00:1A:2B:3C:4D", std::nullopt},      {"00:1A:2B:3C:4D:5E:6F", std::nullopt},
        {"00:1A:2B:3C:4D:5G", std::nullopt},   {"00 1A 2B 3C 4D 5E", std::nullopt},
        {"", std::nullopt},                    {"not-a-mac", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TypedMacKey(c.text), c.key);
    }
}

// A refused account is named --user, and a refused password takes passwordOption as its name, so a
// password from the environment is reported by that variable's name. Length and family refusals
// keep Outcome Ok; only a comma or line break sets its own outcome.
TEST(SetAccount, TextsTheFamilysCommandCanCarry)
{
    struct Case {
        const char* name;
        F family;
        std::optional<std::string> user;
        std::optional<std::string> password;
        const char* passwordOption;
        const char* refused; // the option named, empty when taken
        ApplyOutcome outcome;
    };
    // dfMOI carries at most 13 bytes, so thirteen fits and fourteen is refused; the 100000-byte
    // text exceeds any datagram.
    const std::string thirteen(13, 'p');
    const std::string huge(100000, 'p');
    // Limits traced: dfT352 takes 31 account and 32 password bytes. dfZebrin and dfTolvenix refuse
    // commas, and dfHDS and dfCTP refuse line breaks. dfBin6801 refuses an account, and dfSQ610
    // refuses --password yet takes a password named by the environment option. A dfMOI password is
    // measured after trimming.
    const Case cases[] = {
        {"moiThirteenBytes", F::dfMOI, thirteen, thirteen, "--password", "", ApplyOutcome::Ok},
        {"moiFourteenBytes", F::dfMOI, std::nullopt, thirteen + "p", "--password", "--password", ApplyOutcome::Ok},
        {"moiFromTheEnvironment", F::dfMOI, std::nullopt, thirteen + "p", "IPCF_PASSWORD", "IPCF_PASSWORD",
         ApplyOutcome::Ok},
        {"moiTrimmedFits", F::dfMOI, std::nullopt, "  " + thirteen + "  ", "--password", "", ApplyOutcome::Ok},
        {"moiLongAccount", F::dfMOI, thirteen + "u", std::nullopt, "--password", "--user", ApplyOutcome::Ok},
        {"seriesAccount31", F::dfT352, std::string(31, 'u'), std::string(32, 'p'), "--password", "", ApplyOutcome::Ok},
        {"seriesAccount32", F::dfT352, std::string(32, 'u'), std::nullopt, "--password", "--user", ApplyOutcome::Ok},
        {"seriesPassword33", F::dfT352, std::nullopt, std::string(33, 'p'), "--password", "--password",
         ApplyOutcome::Ok},
        {"zebrinCommaInPassword", F::dfZebrin, "admin", "a,b", "--password", "--password", ApplyOutcome::CommaInText},
        {"zebrinCommaInAccount", F::dfTolvenix, "a,b", std::nullopt, "--password", "--user", ApplyOutcome::CommaInText},
        {"hdsLineBreakInAccount", F::dfHDS, "a\nb", std::nullopt, "--password", "--user",
         ApplyOutcome::LineBreakInText},
        {"ctpLineBreakInPassword", F::dfCTP, std::nullopt, "a\rb", "--password", "--password",
         ApplyOutcome::LineBreakInText},
        {"ctpCommaIsFine", F::dfCTP, std::nullopt, "a,b", "--password", "", ApplyOutcome::Ok},
        {"ctpSendsNoAccount", F::dfCTP, "admin", std::nullopt, "--password", "--user", ApplyOutcome::Ok},
        {"sq610SendsNoPassword", F::dfSQ610, std::nullopt, "x", "--password", "--password", ApplyOutcome::Ok},
        {"bin6801SendsNoAccount", F::dfBin6801, "admin", std::nullopt, "--password", "--user", ApplyOutcome::Ok},
        {"environmentIsNotAnOption", F::dfSQ610, std::nullopt, "x", "IPCF_PASSWORD", "", ApplyOutcome::Ok},
        // No text of a text command can be longer than a datagram; the library takes any length.
        {"zebrinPasswordInADatagram", F::dfZebrin, std::nullopt, std::string(kMaxDatagramBytes, 'p'), "--password",
         "", ApplyOutcome::Ok},
        {"zebrinHugePassword", F::dfZebrin, std::nullopt, huge, "--password", "--password", ApplyOutcome::Ok},
        {"videoServerLongPassword", F::dfHisi, std::nullopt, huge, "--password", "", ApplyOutcome::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TSetCheck check = CheckAccountTexts(c.family, c.user, c.password, c.passwordOption);
        EXPECT_EQ(check.Ok, std::string(c.refused).empty()) << check.Reason;
        EXPECT_EQ(check.Option, c.refused);
        EXPECT_EQ(check.Outcome, c.outcome);
    }
    // The reason for a dfMOI length refusal names its 13-byte limit.
    EXPECT_NE(CheckAccountTexts(F::dfMOI, std::nullopt, thirteen + "p", "--password").Reason.find("13 bytes"),
              std::string::npos);
    EXPECT_TRUE(CommandCarriesAccount(F::dfCTP));
    EXPECT_FALSE(CommandCarriesAccount(F::dfBin6801));
    EXPECT_FALSE(CommandCarriesAccount(F::dfSQ610));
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
    // dfZebrin takes the default panel rules, so every flag it offers matches a
    // default-constructed TPanelRules.
    EXPECT_EQ(PanelRulesFor(F::dfZebrin), TPanelRules{});
}

} // namespace
} // namespace ipcam
