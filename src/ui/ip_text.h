#pragma once
// The IPv4 text rules of the address fields: the classic forms the sockets library reads
// (one to four parts; decimal, octal with a leading 0, hexadecimal with a leading 0x), the
// dotted form they show, and which text an address field of the details panel gives back.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ipcam {

// Field 0 (the leftmost) in the most significant byte.
using TIPv4 = std::uint32_t;

// What a field holding no address reads as, and what a text that denotes none becomes.
constexpr TIPv4 kNoneAddress = 0xFFFFFFFFu;

// The address a text denotes: "a.b.c.d" (8 bits each), "a.b.c" (c fills the last 16 bits),
// "a.b" (b fills the last 24 bits) or "a" (all 32 bits); each part decimal, octal after a
// leading "0" or hexadecimal after "0x"/"0X"; blanks or control characters may follow the
// address, nothing else. None for anything else, the empty text included.
std::optional<TIPv4> InetAddr(std::string_view text);

// The address as IPString writes it: the one the text denotes, 255.255.255.255 when it
// denotes none.
inline TIPv4 IPStringAddress(std::string_view text) { return InetAddr(text).value_or(kNoneAddress); }

// "192.168.1.10".
std::string DottedQuad(TIPv4 address);

// The byte of one field (0 to 3, field 0 leftmost); 0 for another index.
std::uint8_t FieldOf(TIPv4 address, int field);
// The address with one field replaced.
TIPv4 WithField(TIPv4 address, int field, std::uint8_t value);

// What an address field of the details panel shows for a device's text: the address it
// denotes, or an empty field (none) when it denotes none, so that a device that reported no
// DNS server is not shown 255.255.255.255.
inline std::optional<TIPv4> PanelAddress(std::string_view deviceText) { return InetAddr(deviceText); }

// What Apply takes from a field of the details panel (an address, the name): the device's own
// text while the user has not changed the field since the panel wrote it, otherwise what the
// field holds now.
std::string PanelFieldValue(const std::optional<std::string>& deviceText, bool changedByUser,
                              std::string_view fieldText);

} // namespace ipcam
