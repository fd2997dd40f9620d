#pragma once
// Text helpers shared by the parsers, the list and the command builders. Texts are byte
// strings: nothing here knows about encodings.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ipcam {

// True for the bytes that trimming removes: the blank and every control character (0 to 32).
constexpr bool IsTrimmable(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// Removes blanks and control characters from both ends.
std::string_view TrimView(std::string_view text);
inline std::string Trim(std::string_view text) { return std::string(TrimView(text)); }

bool StartsWith(std::string_view text, std::string_view prefix);
// Prefix test that folds only the ASCII letters a to z.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// Case-insensitive comparison that folds only a to z and compares the other bytes as
// unsigned values; a text that is a prefix of the other sorts first. Returns <0, 0 or >0.
int CompareTextNoCase(std::string_view a, std::string_view b);

// The pieces of `text` between occurrences of `separator`, empty pieces included: n
// separators give n+1 pieces, an empty text gives one empty piece.
std::vector<std::string> SplitStr(std::string_view text, std::string_view separator);
// The same pieces as views into `text`.
std::vector<std::string_view> SplitView(std::string_view text, std::string_view separator);

// A decimal integer (leading blanks and one sign allowed, nothing after the digits) that fits
// 32 bits; anything else gives `fallback`.
std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback);

// Removes every "-", then every ":", turns every blank into "0", then folds to upper case.
std::string NormalizeMac(std::string_view mac);

// A MAC key (NormalizeMac's result) as people read it: pairs of upper-case hexadecimal digits
// joined by ":" (001A2B3C4D5E gives 00:1A:2B:3C:4D:5E). A key that is not an even number of
// hexadecimal digits is returned as it is.
std::string DisplayMac(std::string_view key);

// Compares dotted texts part by part as integers when both have the same number of parts,
// otherwise as case-insensitive text. Returns -1, 0 or 1.
int CompareIP(std::string_view a, std::string_view b);

// Each byte as two upper-case hexadecimal digits, joined by `separator`.
std::string HexText(std::span<const std::uint8_t> bytes, std::string_view separator = {});

std::string DecimalText(std::int64_t value);

} // namespace ipcam
