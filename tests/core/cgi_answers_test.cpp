/*
 * Checks the parsers that turn a camera's CGI answer text into values and records: the pickers
 * that pull one named variable out of the text, the Wi-Fi settings and factory parameter readers,
 * the Wi-Fi scan list reader, the status-page version and version comparison, the address helpers
 * and the two device-record fillers. Most tests run a case table through one loop under
 * SCOPED_TRACE, so a failure names its input. ReadFactoryParams takes the previous result as
 * input, and FillFromParams and FillFromStatus write into one shared TDevInfo, leaving fields
 * their page does not carry untouched.
 */
#include "cgi/cgi_answers.h"

#include <gtest/gtest.h>

namespace ipcam {
namespace {

TEST(CgiPickers, VarValueAndStatusValueReadTheFirstOccurrence)
{
    // Each row gives the answer text, the name looked up, and the expected VarValue and
    // StatusValue results, where an empty string means nothing was found.
    struct Case { const char* answer; const char* name; const char* var; const char* status; };
    // The rows show the two pickers differ: VarValue expects "=" and a closing ";" and drops
    // quotes of both kinds ("x\"y" inside single quotes gives xy), while StatusValue keeps quotes
    // and ";" and trims spaces and tabs up to the line end. The lookup is a plain substring
    // search, so in the wifi_key1 row the match lands in wifi_key1_bits, one character ("_") is
    // skipped, and VarValue returns "bits=64".
    const Case cases[] = {
        {"var wifi_mode=2;\r\n", "var wifi_mode", "2", "2;"},
        {"var wifi_ssid=\"home net\";\r\n", "var wifi_ssid", "home net", "home net\";"},
        {"var a='x\"y';", "var a", "xy", "'x\"y';"},
        // The shorter name matches inside the longer one first.
        {"var wifi_key1_bits=64;\r\nvar wifi_key1=abc;\r\n", "var wifi_key1", "bits=64", "64;"},
        {"var wifi_mode=2\r\n", "var wifi_mode", "", "2"}, // no ";" at all
        {"var x;var x=1;", "var x", "", "1;"},              // the ";" comes before the value
        {"var other=1;", "var wifi_mode", "", ""},
        {"port=8080\r\nip=10.0.0.5\r\n", "port", "", "8080"},
        {"port=8080\r\nip=10.0.0.5\r\n", "ip", "", "10.0.0.5"},
        {"sys_ver=\"48.2.0.121\";\r\n", "sys_ver", "48.2.0.121", "48.2.0.121\";"},
        {"alias=  front door \t\r\nx", "alias", "", "front door"},
        {"mask=255.0.0.0", "ip", "", ""},
        {"name", "name", "", "name"}, // no "=" after the name: nothing is dropped
    };
    for (const Case& c : cases) {
        // Labels each failure with its answer and name, since all rows share one loop.
        SCOPED_TRACE(std::string(c.answer) + " / " + c.name);
        EXPECT_EQ(VarValue(c.answer, c.name), c.var);
        EXPECT_EQ(StatusValue(c.answer, c.name), c.status);
    }
}

TEST(CgiWifiSettings, AllSixteenFieldsAreRead)
{
    // All sixteen variables, one per CRLF line as the camera sends them.
    const std::string answer =
        "var wifi_enable=1;\r\nvar wifi_ssid=\"cafe\";\r\nvar wifi_mode=0;\r\nvar wifi_encrypt=3;\r\n"
        "var wifi_authtype=2;\r\nvar wifi_defkey=1;\r\nvar wifi_keyformat=x;\r\n"
        "var wifi_key1=\"k1\";\r\nvar wifi_key2=\"k2\";\r\nvar wifi_key3=\"\";\r\nvar wifi_key4=\"k4\";\r\n"
        "var wifi_key1_bits=64;\r\nvar wifi_key2_bits=128;\r\nvar wifi_key3_bits=0;\r\nvar wifi_key4_bits=64;\r\n"
        "var wifi_wpa_psk=\"secret words\";\r\n";
    // Mode is left at its default, so the answer's wifi_mode=0 must equal WifiSettings' default
    // Mode for the comparison to hold.
    WifiSettings expected;
    expected.Enable = 1;
    expected.Ssid = "cafe";
    expected.Encrypt = 3;
    expected.AuthType = 2;
    expected.DefKey = 1;
    expected.KeyFormat = 0; // not a number
    // wifi_key3 is an empty quoted value, which gives an empty key rather than a failed read.
    expected.Keys = {"k1", "k2", "", "k4"};
    expected.KeyBits = {64, 128, 0, 64};
    expected.WpaPsk = "secret words";
    // wifi_key1 to wifi_key4 come before their _bits names here, so each finds its own line.
    EXPECT_EQ(ReadWifiSettings(answer), expected);
    // HasVariables separates a variables answer from an HTML error page such as a failed login.
    EXPECT_TRUE(HasVariables(answer));
    EXPECT_FALSE(HasVariables("<html>Auth Failed</html>"));
}

TEST(CgiFactoryParams, StatusTellsWhatIsMissing)
{
    // When read is false, the answer text is not looked at and the status is NotRead.
    struct Case { const char* name; bool read; const char* answer; FactoryStatus status; };
    // The rows pin the checks: no variables gives NoVariables, no factory_index gives NoIndex, any
    // index but 10 gives WrongIndex, a port of 0 or no server gives NoServer, and no user gives
    // NoUser.
    const Case cases[] = {
        {"complete", true,
         "var factory_index=10;var factory_server=\"d.example\";var factory_port=808;var factory_user=\"u\";"
         "var factory_passwd=\"p\";",
         FactoryStatus::Complete},
        {"noIndex", true, "var factory_server=s;", FactoryStatus::NoIndex},
        {"otherIndex", true, "var factory_index=9;var factory_server=s;var factory_port=1;var factory_user=u;",
         FactoryStatus::WrongIndex},
        {"portZero", true, "var factory_index=10;var factory_server=s;var factory_port=0;var factory_user=u;",
         FactoryStatus::NoServer},
        {"noServer", true, "var factory_index=10;var factory_port=808;var factory_user=u;", FactoryStatus::NoServer},
        {"noUser", true, "var factory_index=10;var factory_server=s;var factory_port=808;", FactoryStatus::NoUser},
        {"noVariables", true, "<html>busy</html>", FactoryStatus::NoVariables},
        {"notRead", false, "", FactoryStatus::NotRead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty FactoryParams stands as the earlier result, so each row reflects only its own
        // answer.
        EXPECT_EQ(ReadFactoryParams({}, c.read, c.answer).Status, c.status);
    }
    const FactoryParams complete = ReadFactoryParams({}, true, cases[0].answer);
    // Fields in order: index, server, port, user, password, status, with the quotes stripped.
    EXPECT_EQ(complete, (FactoryParams{"10", "d.example", "808", "u", "p", FactoryStatus::Complete}));
    // A failed read later keeps what was read before, with its failure status.
    const FactoryParams failed = ReadFactoryParams(complete, false, "");
    EXPECT_EQ(failed.Server, "d.example");
    EXPECT_EQ(failed.Status, FactoryStatus::NotRead);
}

// Entry 1's lines come in a different order than entry 0's and lack dbm1 and mac; entry 0's values
// carry spaces to show which fields are trimmed.
const char* const kTwoAccessPoints =
    "var ap_number=2;\r\n"
    "var ap_ssid[0]=\" office \";\r\nvar ap_mode[0]=0;\r\nvar ap_security[0]=3;\r\n"
    "var ap_dbm0[0]=' -40 ';\r\nvar ap_dbm1[0]=' 70 ';\r\nvar ap_mac[0]=\"00:11:22:33:44:55\";\r\n"
    "var ap_ssid[1]=\"lab\";\r\nvar ap_security[1]=0;\r\nvar ap_dbm0[1]='-71';\r\nvar ap_mode[1]=1;\r\n";

TEST(CgiWifiScan, ListsTheAnnouncedAccessPointsInNumberOrder)
{
    const auto list = ReadWifiScan(kTwoAccessPoints);
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->size(), 2u);
    // Text is the trimmed ssid followed by the trimmed dbm0 in parentheses; ap_dbm1 keeps its
    // spaces (" 70 ").
    EXPECT_EQ((*list)[0], (TWifiListEntry{"office(-40)", {"office", 0, 3, "-40", " 70 ", "00:11:22:33:44:55"}}));
    // Fields missing from the answer stay empty.
    EXPECT_EQ((*list)[1], (TWifiListEntry{"lab(-71)", {"lab", 1, 0, "-71", "", ""}}));
}

TEST(CgiWifiScan, OddAnswersFailOrAreIgnoredWithoutThrowing)
{
    // An empty entries means the whole answer is rejected; a number means it is accepted with that
    // many entries.
    struct Case { const char* name; std::string answer; std::optional<std::size_t> entries; };
    // Indexes outside 0 to ap_number-1 (7, -1) and blank lines are skipped. A line without a
    // decimal [n] index rejects the answer. A non-numeric ap_number, or one beyond 32 bits, reads
    // as 0 and gives an empty list even with an ap_ssid[0] line present. A negative or very large
    // announced count rejects the answer.
    const Case cases[] = {
        {"none", "var ap_number=0;", 0},
        {"notANumber", "var ap_number=x;\r\nvar ap_ssid[0]=\"a\";", 0},
        {"numberOutOfRange", "var ap_number=1;\r\nvar ap_ssid[0]=\"a\";\r\nvar ap_ssid[7]=\"far\";\r\n", 1},
        {"negativeNumber", "var ap_number=1;\r\nvar ap_ssid[0]=\"a\";\r\nvar ap_ssid[-1]=\"x\";\r\n", 1},
        {"blankLines", "var ap_number=1;\r\nvar ap_ssid[0]=\"a\";\r\n\r\n  \r\n", 1},
        {"lineWithoutANumber", "var ap_number=1;\r\nvar ap_ssid[0]=\"a\";\r\nvar ap_extra=1;\r\n", std::nullopt},
        {"numberNotDecimal", "var ap_number=1;\r\nvar ap_ssid[0]=\"a\";\r\nvar ap_mode[z]=1;\r\n", std::nullopt},
        {"hugeNumber", "var ap_number=99999999999;\r\nvar ap_ssid[0]=\"a\";", 0}, // not a 32-bit number: 0
        {"tooMany", "var ap_number=2000000000;\r\nvar ap_ssid[0]=\"a\";", std::nullopt},
        {"announcedBelowZero", "var ap_number=-3;\r\nvar ap_ssid[0]=\"a\";", std::nullopt},
        {"noAccessPointLines", "var ap_number=3;", std::nullopt}, // the number line itself is read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto list = ReadWifiScan(c.answer);
        ASSERT_EQ(list.has_value(), c.entries.has_value());
        if (list) {
            EXPECT_EQ(list->size(), *c.entries);
        }
    }
    // Two entries are announced but only entry 0 has lines; the missing one still appears with
    // empty fields, so its Text is "()".
    const auto empty = ReadWifiScan("var ap_number=2;\r\nvar ap_ssid[0]=\"a\";");
    ASSERT_TRUE(empty);
    EXPECT_EQ((*empty)[1].Text, "()");
}

TEST(CgiUpload, VersionFromTheStatusPageAndTheHostOfABase)
{
    struct VersionCase { const char* answer; const char* version; };
    // sys_ver is found anywhere, not only after "var". Without it, alias is used, and without
    // both, the whole text is returned.
    for (const VersionCase& c : {VersionCase{"var sys_ver=\"48.2.0.130\";\r\nvar alias=\"x\";", "48.2.0.130"},
                                 VersionCase{"var alias=\"door\";\r\nvar id=\"7\";", "door"},
                                 VersionCase{"plain text", "plain text"},
                                 VersionCase{"var a=\"1\"; sys_ver=\"5.0\";", "5.0"}}) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(StatusPageVersion(c.answer), c.version);
    }
    // BaseHost drops the scheme and the port, whether or not either is present.
    EXPECT_EQ(BaseHost("http://10.0.0.5:81"), "10.0.0.5");
    EXPECT_EQ(BaseHost("http://10.0.0.5"), "10.0.0.5");
    EXPECT_EQ(BaseHost("10.0.0.5:81"), "10.0.0.5");
}

TEST(CgiUpload, VersionsCompareByteByByte)
{
    struct Case { const char* version; bool before; };
    for (const Case& c : {Case{"48.2.0.121", false}, Case{"48.3.0.1", false}, Case{"5.0", false},
                          Case{"48.2.0.120", true}, Case{"48.10.0.1", true}, Case{"", true}, Case{"48.2.0.12", true},
                          Case{"48.2.0.1210", false}}) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(VersionBefore(c.version), c.before);
    }
}

TEST(CgiAddresses, BaseScanBaseAndFactoryMac)
{
    TDevInfo d;
    d.IP = "10.0.0.5";
    d.HttpPort = 80;
    // BaseAddress leaves out port 80 but writes any other port. ScanBase always writes the port,
    // with "Http" and a trailing slash.
    EXPECT_EQ(BaseAddress(d), "http://10.0.0.5");
    EXPECT_EQ(ScanBase(d), "Http://10.0.0.5:80/");
    d.HttpPort = 81;
    EXPECT_EQ(BaseAddress(d), "http://10.0.0.5:81");

    struct Case { const char* mac; const char* factory; };
    // FactoryMac drops separators and spaces, lowercases the hex, and joins pairs with ":". For
    // example, " 001A2 " becomes 001a2, giving 00:1a with the odd last digit dropped.
    for (const Case& c : {Case{"001A2B3C4D5E", "00:1a:2b:3c:4d:5e"}, Case{"00:1A:2B:3C:4D:5E", "00:1a:2b:3c:4d:5e"},
                          Case{"00-1a-2b-3c-4d-5e", "00:1a:2b:3c:4d:5e"}, Case{" 001A2 ", "00:1a"}, Case{"", ""}}) {
        SCOPED_TRACE(c.mac);
        EXPECT_EQ(FactoryMac(c.mac), c.factory);
    }
}

TEST(CgiReadDevice, RecordFromTheParametersAndStatusPages)
{
    const std::string params = "ip=10.0.0.9\r\nmask=255.255.255.0\r\ngeteway=10.0.0.1\r\ndns1=10.0.0.53\r\n"
                               "dns2=0.0.0.0\r\nport=8081\r\ndhcpen=1\r\nddns_service=1\r\nddns_user=cam9\r\n"
                               "ddns_pwd=pw9\r\nddns_proxy_svr=user.d.example\r\n";
    TDevInfo r;
    // FillFromParams and FillFromStatus must leave Age alone for the final comparison to hold.
    r.Age = 4; // fields the pages do not carry stay as they were
    // The account is stored as given ("admin " keeps its space). DevType becomes dfT352 and
    // DdnsPort 808 although neither is in the page, and dhcpen=1 selects kModeDynamic.
    FillFromParams(r, params, "admin ", "pw");
    // MacKey is the mac without colons. An alias whose quote never closes still gives gate.
    FillFromStatus(r, "mac=00:1A:2B:3C:4D:09\r\nalias=\"gate\r\nsys_ver=48.2.0.130\r\ndeviceid=DEV9\r\n");
    TDevInfo expected;
    expected.DevType = DeviceFamily::dfT352;
    expected.IP = "10.0.0.9";
    expected.SubMask = "255.255.255.0";
    expected.Gateway = "10.0.0.1";
    expected.Dns1 = "10.0.0.53";
    expected.Dns2 = "0.0.0.0";
    expected.HttpPort = 8081;
    expected.IPMode = kModeDynamic;
    expected.AuthUser = "admin ";
    expected.AuthPassword = "pw";
    expected.DdnsEnabled = true;
    expected.DdnsUser = "cam9";
    expected.DdnsPassword = "pw9";
    expected.DdnsServer = "user.d.example";
    expected.DdnsPort = 808;
    expected.Mac = "00:1A:2B:3C:4D:09";
    expected.MacKey = "001A2B3C4D09";
    expected.Name = "gate";
    expected.Version = "48.2.0.130";
    expected.DevId = "DEV9";
    expected.Age = 4;
    EXPECT_EQ(r, expected);

    TDevInfo fixed;
    // A non-numeric port falls back to 81, and dhcpen=0 selects kModeFixed.
    FillFromParams(fixed, "port=abc\r\ndhcpen=0\r\n", "", "");
    EXPECT_EQ(fixed.HttpPort, 81);
    EXPECT_EQ(fixed.IPMode, kModeFixed);
}

} // namespace
} // namespace ipcam
