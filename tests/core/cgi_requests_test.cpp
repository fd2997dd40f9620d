/*
 * Checks the builders that turn a base address, an account and settings into a TGetRequest for
 * each camera CGI page, comparing the full address, the time-out and the HTTP credentials.
 * Addresses are rendered through RequestAddress with a copying encoder, so values appear exactly
 * as the builders stored them. A second test covers UploadTarget, which picks the upload port and
 * page from the firmware version.
 */
#include "cgi/cgi_requests.h"

#include <gtest/gtest.h>

namespace ipcam {
namespace {

// The address with every value as it is, so that the pages' texts can be compared whole; the
// edge encodes the values (tested there).
std::string Plain(const TGetRequest& r)
{
    // RequestAddress applies the given function to each value, and this one returns the value
    // unchanged.
    return RequestAddress(r, [](std::string_view v) { return std::string(v); });
}

constexpr const char* kBase = "http://10.0.0.5:81";

TEST(CgiRequests, EveryPageWithItsQueryAndTimeOut)
{
    // The ssid and psk carry spaces: the set_wifi address keeps the ssid's spaces but trims
    // wpa_psk.
    WifiSettings w;
    w.Enable = 1;
    w.Ssid = " my net ";
    w.Mode = 0;
    w.Encrypt = 3;
    w.AuthType = 2;
    w.DefKey = 1;
    w.KeyFormat = 1;
    w.Keys = {"a", "b", "c", "d"};
    w.KeyBits = {64, 128, 64, 128};
    w.WpaPsk = " psk ";
    // The padded factory values come out trimmed in the set_ddns address.
    FactoryParams f{"10", " d.example ", " 808 ", " fu ", " fp ", FactoryStatus::Complete};

    struct Case { const char* name; TGetRequest request; const char* address; int timeoutMs; };
    // Most pages trim the account, but get_factory_param.cgi and the upgrade status page keep it
    // as given. A scan base that ends in "/" gives "//". Time-outs are 5000 ms for the login
    // check, the scans and the factory read, 10000 ms for the Wi-Fi and DDNS pages, and 20000 ms
    // for the rest.
    const Case cases[] = {
        {"checkLogin", CheckLoginRequest(kBase, " admin ", " pw "), "http://10.0.0.5:81/get_params.cgi?user=admin&pwd=pw",
         5000},
        {"wifiParams", WifiParamsRequest(kBase, "admin", ""), "http://10.0.0.5:81/get_params.cgi?user=admin&pwd=", 10000},
        {"setWifi", SetWifiRequest(kBase, w, " admin", "pw "),
         "http://10.0.0.5:81/set_wifi.cgi?next_url=rebootme.htm&user=admin&pwd=pw&channel=5&enable=1&ssid= my net "
         "&mode=0&encrypt=3&authtype=2&keyformat=1&defkey=1&key1=a&key2=b&key3=c&key4=d&key1_bits=64&key2_bits=128"
         "&key3_bits=64&key4_bits=128&wpa_psk=psk",
         10000},
        {"wifiReboot", WifiRebootRequest(kBase, " admin", "pw"), "http://10.0.0.5:81/reboot.cgi?next_url=reboot.htm",
         10000},
        {"wifiScan", WifiScanRequest("Http://10.0.0.5:80/", "admin ", "pw"),
         "Http://10.0.0.5:80//wifi_scan.cgi?user=admin&pwd=pw", 5000},
        {"wifiScanResult", WifiScanResultRequest("Http://10.0.0.5:80/", "admin", "pw"),
         "Http://10.0.0.5:80//get_wifi_scan_result.cgi?user=admin&pwd=pw", 5000},
        {"factoryParams", FactoryParamsRequest(kBase, " admin ", " pw "),
         "http://10.0.0.5:81/get_factory_param.cgi?user= admin &pwd= pw ", 5000},
        {"setDdns", SetDdnsRequest(kBase, f, " admin", "pw "),
         "http://10.0.0.5:81/set_ddns.cgi?service=11&user=fu&pwd=fp&host=&proxy_svr=d.example&proxy_port=808"
         "&restart_dyndns=&loginuse=admin&loginpas=pw",
         10000},
        {"setDefault", SetDefaultRequest(kBase, "admin ", " pw"),
         "http://10.0.0.5:81/set_default.cgi?&loginuse=admin&loginpas=pw", 20000},
        {"setFactory", SetFactoryParamRequest(kBase, " admin", "pw", "00:1a:2b:3c:4d:5e", "00:1a:2b:3c:4d:5f"),
         "http://10.0.0.5:81/set_factory_param.cgi?user=admin&pwd=pw&mac=00:1a:2b:3c:4d:5e&wifimac=00:1a:2b:3c:4d:5f"
         "&heartbeat=180",
         20000},
        {"factoryReboot", FactoryRebootRequest(kBase, " admin", " pw"),
         "http://10.0.0.5:81/reboot.cgi?loginuse=admin&loginpas=pw", 20000},
        {"readParams", ReadParamsRequest(kBase, "admin ", "pw"), "http://10.0.0.5:81/get_params.cgi?loginuse=admin&loginpas=pw",
         20000},
        {"readStatus", ReadStatusRequest(kBase, "admin", " pw"), "http://10.0.0.5:81/get_status.cgi?loginuse=admin&loginpas=pw",
         20000},
        {"upgradeStatus", UpgradeStatusRequest(kBase, " admin", "pw "),
         "http://10.0.0.5:81/get_status.cgi?user= admin&pwd=pw ", 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Plain(c.request), c.address);
        EXPECT_EQ(c.request.TimeoutMs, c.timeoutMs);
        // wifiReboot is the one row expected to carry credentials, so it is checked after the
        // loop.
        if (std::string(c.name) != "wifiReboot") {
            EXPECT_TRUE(c.request.User.empty());
            EXPECT_TRUE(c.request.Password.empty());
        }
    }
    // Only the restart after new Wi-Fi settings carries the account as HTTP credentials, unchanged.
    EXPECT_EQ(cases[3].request.User, " admin");
    EXPECT_EQ(cases[3].request.Password, "pw");
}

TEST(CgiRequests, UploadsOfLaterFirmwareGoToTheUploadPort)
{
    struct Case { const char* version; bool web; std::uint16_t port; const char* address; };
    const Case cases[] = {
        {"48.2.0.121", false, 8600, "http://10.0.0.5:8600/upgrade_firmware.cgi?loginuse= admin&loginpas=pw "},
        {"48.3.0.1", true, 8600, "http://10.0.0.5:8600/upgrade_htmls.cgi?loginuse= admin&loginpas=pw "},
        {"5.0", false, 8600, "http://10.0.0.5:8600/upgrade_firmware.cgi?loginuse= admin&loginpas=pw "},
        {"48.2.0.120", false, 8600, "http://10.0.0.5:81/upgrade_firmware.cgi?loginuse= admin&loginpas=pw "},
        {"48.10.0.1", true, 8600, "http://10.0.0.5:81/upgrade_htmls.cgi?loginuse= admin&loginpas=pw "},
        {"", false, 8600, "http://10.0.0.5:81/upgrade_firmware.cgi?loginuse= admin&loginpas=pw "},
        {"48.2.0.121", false, 18600, "http://10.0.0.5:18600/upgrade_firmware.cgi?loginuse= admin&loginpas=pw "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // The separate host argument is what the upload port is joined to when the base is not
        // used.
        EXPECT_EQ(Plain(UploadTarget(kBase, "10.0.0.5", c.version, c.web, " admin", "pw ", c.port)), c.address);
    }
}

} // namespace
} // namespace ipcam
