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
