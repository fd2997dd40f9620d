#pragma once
// Reading the camera series' CGI answers: texts of lines such as  var name=value;  where a text
// value may stand in single or double quotes, and the status pages' lines  name=value. Both
// pickers look for the name as plain text: the first occurrence counts, also inside a longer
// name (so "var wifi_key1" is found in "var wifi_key1_bits=64;" when that comes first).

#include "cgi/cgi_records.h"
#include "discovery/dev_info.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ipcam {

// The value of `name`: from one character after the name (the "=") to the first ";" found from
// the name on, with every quote removed. Empty when the name or the ";" is missing.
std::string VarValue(std::string_view answer, std::string_view name);

// The value of `name` on a status line: after the first "=" from the name on, one leading double
// quote dropped, up to the first carriage return, trimmed. Empty when the name is missing.
std::string StatusValue(std::string_view answer, std::string_view name);

// A page was read as variables when its answer contains "var".
bool HasVariables(std::string_view answer);

// The sixteen Wi-Fi fields of the parameters page; a number that is not a number reads as 0.
WifiSettings ReadWifiSettings(std::string_view answer);

// The kept record `p` after a read of the factory parameters page (`read` is false when the page
// could not be read): the status always, the fields as far as the answer gave them.
FactoryParams ReadFactoryParams(FactoryParams p, bool read, std::string_view answer);

// The most access points a scan answer may announce; more is not a scan result.
constexpr std::int32_t kMaxAccessPoints = 1024;

// The access points of a scan result page, numbered 0 to N-1 as its first variable announces:
// one entry each, in number order, those without lines left empty. A line (after the first
// "ap_ssid[0]") whose access-point number is not a number fails the whole result (none), so does
// an announced number below 0 or above kMaxAccessPoints; a number outside 0 to N-1 is ignored
// and blank lines are skipped.
std::optional<std::vector<TWifiListEntry>> ReadWifiScan(std::string_view answer);

// The firmware version on a status page: the first quoted value after sys_ver=", else the first
// quoted value, else the whole answer.
std::string StatusPageVersion(std::string_view answer);

// The host of a base address: without everything up to "//" and from the first ":" after it.
std::string BaseHost(std::string_view base);

// Firmware before this version takes uploads on the page's own port; later ones on port 8600.
inline constexpr std::string_view kUploadPortVersion = "48.2.0.121";
// Compares byte by byte, a text that begins the other sorting first.
bool VersionBefore(std::string_view version, std::string_view than = kUploadPortVersion);

// The CGI address of a device: "http://", its address, and ":" with the HTTP port unless 80.
std::string BaseAddress(const TDevInfo& device);
// The Wi-Fi scan's address: "Http://", the address, ":", the port (always) and "/".
std::string ScanBase(const TDevInfo& device);

// A MAC text as the factory page takes it: its hexadecimal digits (separators and surrounding
// blanks dropped) two at a time joined by ":", a last single digit dropped, in lower case.
std::string FactoryMac(std::string_view mac);

// A record from the parameters page (network settings and DDNS, with the account that read it).
void FillFromParams(TDevInfo& record, std::string_view answer, std::string_view user, std::string_view password);
// The identity from the status page: MAC, name, firmware version and device ID.
void FillFromStatus(TDevInfo& record, std::string_view answer);

} // namespace ipcam
