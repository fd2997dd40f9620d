#pragma once
// The settings commands of the binary families: SQ610, MO_I, uiv2 ("uisp"), the 0x10 0x10
// family and the camera series, and the check of the camera series' answer.
//
// Naming: a BuildXxx function makes the datagram of the settings operation SendXxx (for the
// camera series, of SetNetwork) and sends nothing; the edge sends it. Multi-byte numbers are
// little-endian unless the name says otherwise; addresses travel as four bytes in network order
// or as dotted text, as each format says.

#include "config/settings_result.h"
#include "discovery/dev_info.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace ipcam {

constexpr std::size_t kSq610SettingsSize = 256;
constexpr std::size_t kMoiSettingsSize = 84;
constexpr std::size_t kUispSettingsSize = kRawReplySize; // 520
constexpr std::size_t kBin6801SettingsSize = 264;
constexpr std::size_t kSetNetworkRequestSize = 324;
constexpr std::size_t kSetNetworkAnswerMax = 328;
constexpr int kSq610PauseMs = 10; // the sender waits this long before an SQ610 command

// "SQ610", the target's MAC item, the items whose value changed, the address-mode item.
// Refused: NothingChanged when neither an item nor the address mode changed; PortTooLong for a
// changed port above 9999 (the item holds four digits); BadAddress for a changed address that is
// not a dotted IPv4 address.
TSettingsCommand BuildSq610Settings(const TDevInfo& found, const TDevInfo& edited);

// 84 bytes: header, MAC text, account, password, four addresses and the HTTP port (big-endian),
// all from the edited record. Refused: BadAddress.
TSettingsCommand BuildMoiSettings(const TDevInfo& edited, std::string_view account, std::string_view password);

// The found record's saved 520-byte answer, with the network settings and three of its five
// texts rewritten. Refused: NoSavedAnswer, BadAddress, TextRegionFull (the rewritten texts would
// not end within the 520 bytes).
TSettingsCommand BuildUispSettings(const TDevInfo& found, const TDevInfo& edited);

// 264 bytes: the header and the settings block of the found record, then that of the edited one.
TBytes BuildBin6801Settings(const TDevInfo& found, const TDevInfo& edited);

// 324 bytes: "DH", 0x02 0x01 and the settings of the edited record with the account.
TBytes BuildSetNetworkRequest(const TDevInfo& edited, std::string_view account, std::string_view password);

enum class SetNetworkAnswer : std::int32_t {
    NotAnAnswer = 0, // another datagram (the request itself comes back too): keep waiting
    Accepted = 1,
    Refused = 2,
};

// An answer is at most 328 bytes and begins with "DH" 0x02 0x08; the 32-bit value at 324 is
// 0x8000 when the camera took the settings (bytes past the end of a shorter answer read as 0).
SetNetworkAnswer CheckSetNetworkAnswer(std::span<const std::uint8_t> datagram);

} // namespace ipcam
