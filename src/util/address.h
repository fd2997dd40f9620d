#pragma once
// Conversions of address and identifier texts into the bytes the settings commands carry.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ipcam {

using TIPv4Bytes = std::array<std::uint8_t, 4>;

// A dotted address as four bytes, the first number first. The text is split at "." and its
// first four parts are converted; none when it has fewer than four parts or a part that is not
// a decimal number from 0 to 255.
std::optional<TIPv4Bytes> IPStrToBytes(std::string_view text);

// An address as a user types it: exactly four decimal parts of 0 to 255 separated by ".",
// none with a leading zero ("0" itself is a part), nothing before, between or after them.
std::optional<TIPv4Bytes> ParseTypedAddress(std::string_view text);

// True for a subnet mask: ones from the highest bit down, then only zeros.
bool IsContiguousMask(const TIPv4Bytes& mask);

// The address as one 32-bit number, the first byte highest, and back to dotted text.
std::uint32_t AddressWord(const TIPv4Bytes& address);
std::string WordText(std::uint32_t word);

// What is wrong with a device's address, mask and gateway taken together.
enum class TAddressFault : std::int32_t {
    None = 0,
    AddressIsGateway = 1,          // the device would take its gateway's address
    AddressIsNetwork = 2,          // the network address of its own subnet
    AddressIsBroadcast = 3,        // the broadcast address of its own subnet
    GatewayIsNetwork = 4,          // a gateway inside the subnet on its network address
    GatewayIsBroadcast = 5,        // a gateway inside the subnet on its broadcast address
};

struct TAddressPlan {
    TAddressFault Fault = TAddressFault::None;
    // A gateway other than 0.0.0.0 (no gateway) that lies outside the device's subnet: allowed,
    // but worth a warning.
    bool GatewayOutsideSubnet = false;

    bool operator==(const TAddressPlan&) const = default;
};

// Checks an address, its (contiguous) mask and its gateway against each other.
TAddressPlan CheckAddressPlan(const TIPv4Bytes& address, const TIPv4Bytes& mask, const TIPv4Bytes& gateway);

// `count` bytes from pairs of hexadecimal digits: byte i from the characters at 2i and 2i+1,
// the first giving the high four bits. A character from "A" upward counts as its distance
// from "A" plus 10, any other as its distance from "0"; a missing character counts as 0.
// The texts it is given are upper-case hexadecimal.
std::vector<std::uint8_t> HexToBytes(std::string_view text, std::size_t count);

// Pairs of characters taken from the end of the text, joined by ":" in their order in the
// text: 0011AABBCCDD gives 00:11:AA:BB:CC:DD; of an odd-length text the first character is
// dropped (12345 gives 23:45).
std::string ColonMac(std::string_view text);

} // namespace ipcam
