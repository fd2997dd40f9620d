/*
 * Builds each CGI request as a plain value: a base address, a page, an ordered query and a
 * time-out, with no network access here. Every function goes through Get, so the query order
 * written below is the order sent. Most pages take the account trimmed, either as user/pwd or as
 * loginuse/loginpas. The factory read, the upgrade status and the upload target keep it as given.
 * The Wi-Fi restart carries it in the request's own User and Password fields. UploadTarget picks
 * between the base address and the host on the upload port by firmware version.
 */
#include "cgi/cgi_requests.h"

#include "cgi/cgi_answers.h"
#include "util/text.h"

namespace ipcam {

namespace {

// Time-outs in milliseconds, one per group of pages. UploadTarget passes 0 instead, leaving the
// time-out to the upload.
constexpr int kCheckLoginMs = 5000;
constexpr int kWifiMs = 10000;
constexpr int kScanMs = 5000;
constexpr int kFactoryReadMs = 5000;
constexpr int kDdnsMs = 10000;
constexpr int kLongMs = 20000;
// Sent by every SetWifiRequest whatever the settings hold, since WifiSettings has no channel
// field.
constexpr std::string_view kWifiChannel = "5";

// Copies the views into owned strings so the request outlives the caller's buffers, and moves the
// query in with its order kept.
TGetRequest Get(std::string_view base, std::string_view page, std::vector<TQueryItem> query, int timeoutMs)
{
    TGetRequest r;
    r.Base = std::string(base);
    r.Page = std::string(page);
    r.Query = std::move(query);
    r.TimeoutMs = timeoutMs;
    return r;
}

std::string Number(std::int32_t value) { return DecimalText(value); }

} // namespace

TGetRequest CheckLoginRequest(std::string_view base, std::string_view user, std::string_view password)
{
    // The same page and query as WifiParamsRequest; only the time-out differs (5 s against 10 s).
    return Get(base, "/get_params.cgi?", {{"user", Trim(user)}, {"pwd", Trim(password)}}, kCheckLoginMs);
}

TGetRequest WifiParamsRequest(std::string_view base, std::string_view user, std::string_view password)
{
    return Get(base, "/get_params.cgi?", {{"user", Trim(user)}, {"pwd", Trim(password)}}, kWifiMs);
}

TGetRequest SetWifiRequest(std::string_view base, const WifiSettings& w, std::string_view user,
                           std::string_view password)
{
    // The SSID and the four keys go untrimmed, while wpa_psk is trimmed. The caller treats an
    // answer containing "reboot" as acceptance, and then sends WifiRebootRequest.
    return Get(base, "/set_wifi.cgi?",
               {{"next_url", "rebootme.htm"},
                {"user", Trim(user)},
                {"pwd", Trim(password)},
                {"channel", std::string(kWifiChannel)},
                {"enable", Number(w.Enable)},
                {"ssid", w.Ssid},
                {"mode", Number(w.Mode)},
                {"encrypt", Number(w.Encrypt)},
                {"authtype", Number(w.AuthType)},
                {"keyformat", Number(w.KeyFormat)},
                {"defkey", Number(w.DefKey)},
                {"key1", w.Keys[0]},
                {"key2", w.Keys[1]},
                {"key3", w.Keys[2]},
                {"key4", w.Keys[3]},
                {"key1_bits", Number(w.KeyBits[0])},
                {"key2_bits", Number(w.KeyBits[1])},
                {"key3_bits", Number(w.KeyBits[2])},
                {"key4_bits", Number(w.KeyBits[3])},
                {"wpa_psk", Trim(w.WpaPsk)}},
               kWifiMs);
}

TGetRequest WifiRebootRequest(std::string_view base, std::string_view user, std::string_view password)
{
    // The only request whose query holds no account. The account goes into User and Password
    // untrimmed instead.
    TGetRequest r = Get(base, "/reboot.cgi?", {{"next_url", "reboot.htm"}}, kWifiMs);
    r.User = std::string(user);
    r.Password = std::string(password);
    return r;
}

TGetRequest WifiScanRequest(std::string_view scanBase, std::string_view user, std::string_view password)
{
    // The start and the result share the scan base and the account; the caller pauses between the
    // two.
    return Get(scanBase, "/wifi_scan.cgi?", {{"user", Trim(user)}, {"pwd", Trim(password)}}, kScanMs);
}

TGetRequest WifiScanResultRequest(std::string_view scanBase, std::string_view user, std::string_view password)
{
    return Get(scanBase, "/get_wifi_scan_result.cgi?", {{"user", Trim(user)}, {"pwd", Trim(password)}}, kScanMs);
}

TGetRequest FactoryParamsRequest(std::string_view base, std::string_view user, std::string_view password)
{
    // Untrimmed, unlike the other get_params-style reads.
    return Get(base, "/get_factory_param.cgi?", {{"user", std::string(user)}, {"pwd", std::string(password)}},
               kFactoryReadMs);
}

TGetRequest SetDdnsRequest(std::string_view base, const FactoryParams& f, std::string_view user,
                           std::string_view password)
{
    // The DDNS account is the factory user and password, trimmed, while the camera login goes as
    // loginuse/loginpas. The host and restart_dyndns fields are sent empty.
    return Get(base, "/set_ddns.cgi?",
               {{"service", "11"},
                {"user", Trim(f.User)},
                {"pwd", Trim(f.Passwd)},
                {"host", ""},
                {"proxy_svr", Trim(f.Server)},
                {"proxy_port", Trim(f.Port)},
                {"restart_dyndns", ""},
                {"loginuse", Trim(user)},
                {"loginpas", Trim(password)}},
               kDdnsMs);
}

TGetRequest SetDefaultRequest(std::string_view base, std::string_view user, std::string_view password)
{
    // The page's query begins with "&", as the cameras have always been sent it.
    return Get(base, "/set_default.cgi?&", {{"loginuse", Trim(user)}, {"loginpas", Trim(password)}}, kLongMs);
}

TGetRequest SetFactoryParamRequest(std::string_view base, std::string_view user, std::string_view password,
                                   std::string_view mac, std::string_view wifiMac)
{
    // The MAC texts go as given; the caller has already passed them through FactoryMac.
    return Get(base, "/set_factory_param.cgi?",
               {{"user", Trim(user)},
                {"pwd", Trim(password)},
                {"mac", std::string(mac)},
                {"wifimac", std::string(wifiMac)},
                {"heartbeat", "180"}},
               kLongMs);
}

TGetRequest FactoryRebootRequest(std::string_view base, std::string_view user, std::string_view password)
{
    return Get(base, "/reboot.cgi?", {{"loginuse", Trim(user)}, {"loginpas", Trim(password)}}, kLongMs);
}

TGetRequest ReadParamsRequest(std::string_view base, std::string_view user, std::string_view password)
{
    return Get(base, "/get_params.cgi?", {{"loginuse", Trim(user)}, {"loginpas", Trim(password)}}, kLongMs);
}

TGetRequest ReadStatusRequest(std::string_view base, std::string_view user, std::string_view password)
{
    return Get(base, "/get_status.cgi?", {{"loginuse", Trim(user)}, {"loginpas", Trim(password)}}, kLongMs);
}

TGetRequest UpgradeStatusRequest(std::string_view base, std::string_view user, std::string_view password)
{
    // The same page as ReadStatusRequest, but with user/pwd keys and the account untrimmed.
    return Get(base, "/get_status.cgi?", {{"user", std::string(user)}, {"pwd", std::string(password)}}, kLongMs);
}

TGetRequest UploadTarget(std::string_view base, std::string_view host, std::string_view version, bool webInterface,
                         std::string_view user, std::string_view password, std::uint16_t uploadPort)
{
    const std::string target =
        VersionBefore(version) ? std::string(base) : "http://" + std::string(host) + ":" + DecimalText(uploadPort);
    // The page alone separates a web-interface upload from a firmware upload. The time-out of 0
    // leaves timing to the upload request.
    return Get(target, webInterface ? "/upgrade_htmls.cgi?" : "/upgrade_firmware.cgi?",
               {{"loginuse", std::string(user)}, {"loginpas", std::string(password)}}, 0);
}

} // namespace ipcam
