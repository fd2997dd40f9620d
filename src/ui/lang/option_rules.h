#pragma once
// The settings file: its name, its settings with their defaults, and how its two copies (one
// beside the program, one per user) combine.

#include "ui/lang/ini_doc.h"

#include <string>
#include <string_view>

namespace ipcam {

inline constexpr std::string_view kOptionFileName = "option.ini";
inline constexpr std::string_view kGlobalSection = "Global";

// The language code chosen in the window.
inline constexpr std::string_view kLanKey = "lan";

// The account and password offered when a device family needs one and the user gives none.
inline constexpr std::string_view kDefaultUserKey = "DefaultUser";
inline constexpr std::string_view kDefaultUserValue = "admin";
inline constexpr std::string_view kDefaultPasswordKey = "DefaultPassword";
inline constexpr std::string_view kDefaultPasswordValue = "kepru";

// The DDNS service the devices register with: the first host label of its server (placed
// before the domain of a device's outer address) and the domain suffix of outer addresses
// whose server is given only by the account type. The defaults name a reserved domain, so
// that no device account or password goes to a stranger's host until an installer sets the
// service's real names here.
inline constexpr std::string_view kDdnsHostLabelKey = "DdnsHostLabel";
inline constexpr std::string_view kDdnsHostLabelValue = "www";
inline constexpr std::string_view kDdnsDomainSuffixKey = "DdnsDomainSuffix";
inline constexpr std::string_view kDdnsDomainSuffixValue = ".ddns.example.net";

// Whether the search also finds ONVIF devices of any make (WS-Discovery): off by default.
inline constexpr std::string_view kOnvifKey = "Onvif";
inline constexpr std::string_view kOnvifValue = "0";

// A switch setting: "1" (blanks around it allowed) is on, anything else off.
bool OptionOn(std::string_view value);

// A setting read from both copies: the per-user value wins over the program folder's, which
// wins over `fallback`. A null document is a copy that does not exist. Nothing is expanded.
std::string ResolveOption(const TIniDoc* programCopy, const TIniDoc* userCopy, std::string_view section,
                          std::string_view key, std::string_view fallback);

} // namespace ipcam
