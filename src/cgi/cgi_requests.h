#pragma once
// The camera series' CGI requests, each with its page, its query in order and its time-out.
// "Trimmed" values lose surrounding blanks and control characters; the others go as given. The
// edge percent-encodes every value when it writes the address.

#include "cgi/cgi_records.h"
#include "config/http_request.h"

#include <cstdint>
#include <string_view>

namespace ipcam {

// The account check, on the base address given: "/get_params.cgi?user=&pwd=", trimmed, 5 s.
TGetRequest CheckLoginRequest(std::string_view base, std::string_view user, std::string_view password);
// The Wi-Fi settings: the same page, 10 s.
TGetRequest WifiParamsRequest(std::string_view base, std::string_view user, std::string_view password);
// The Wi-Fi settings sent back, on channel 5 (the page expects it), then the restart page named.
TGetRequest SetWifiRequest(std::string_view base, const WifiSettings& wifi, std::string_view user,
                           std::string_view password);
// The restart after new Wi-Fi settings: the account as HTTP Basic credentials, unchanged, 10 s.
TGetRequest WifiRebootRequest(std::string_view base, std::string_view user, std::string_view password);
// The Wi-Fi scan and its result, on ScanBase, 5 s each.
TGetRequest WifiScanRequest(std::string_view scanBase, std::string_view user, std::string_view password);
TGetRequest WifiScanResultRequest(std::string_view scanBase, std::string_view user, std::string_view password);
// The factory parameters, the account unchanged, 5 s.
TGetRequest FactoryParamsRequest(std::string_view base, std::string_view user, std::string_view password);
// The DDNS setting from the factory parameters (service 11), every value trimmed, 10 s.
TGetRequest SetDdnsRequest(std::string_view base, const FactoryParams& factory, std::string_view user,
                           std::string_view password);
// The return to factory defaults, 20 s.
TGetRequest SetDefaultRequest(std::string_view base, std::string_view user, std::string_view password);
// The factory MAC and Wi-Fi MAC (FactoryMac texts) with a heartbeat of 180, 20 s.
TGetRequest SetFactoryParamRequest(std::string_view base, std::string_view user, std::string_view password,
                                   std::string_view mac, std::string_view wifiMac);
// The restart after new factory parameters, 20 s.
TGetRequest FactoryRebootRequest(std::string_view base, std::string_view user, std::string_view password);
// The network settings and the identity of a camera, 20 s each.
TGetRequest ReadParamsRequest(std::string_view base, std::string_view user, std::string_view password);
TGetRequest ReadStatusRequest(std::string_view base, std::string_view user, std::string_view password);
// The status page an upload reads the firmware version from, the account unchanged, 20 s.
TGetRequest UpgradeStatusRequest(std::string_view base, std::string_view user, std::string_view password);

// Where a firmware (or, with `webInterface`, a web-interface) upload goes: to `base` for firmware
// before kUploadPortVersion, otherwise to "http://", the host and `uploadPort`; the account goes
// into the query unchanged. The time-out is the upload's own.
constexpr std::uint16_t kUploadPort = 8600;
TGetRequest UploadTarget(std::string_view base, std::string_view host, std::string_view version, bool webInterface,
                         std::string_view user, std::string_view password, std::uint16_t uploadPort = kUploadPort);

} // namespace ipcam
