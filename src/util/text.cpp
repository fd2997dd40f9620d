/*
 * Byte-level text helpers: trimming, ASCII-only case folding, splitting, integer parsing, MAC and
 * address formatting, and hex output. UpperAscii underlies each case-insensitive routine, and
 * CompareIP builds on CompareTextNoCase and StrToIntDef. No function keeps state between calls.
 */
#include "util/text.h"

#include <algorithm>
#include <limits>

namespace ipcam {

namespace {

// Only a to z fold; bytes above 127 are left alone, so results do not depend on the locale.
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

template <typename Piece>
std::vector<Piece> Split(std::string_view text, std::string_view separator)
{
    std::vector<Piece> pieces;
    // An empty separator would match at every position, so the whole text is returned as one
    // piece.
    if (separator.empty()) {
        pieces.emplace_back(text);
        return pieces;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.emplace_back(text.substr(start));
            return pieces;
        }
        pieces.emplace_back(text.substr(start, at - start));
        // The search resumes after the separator, so pieces never overlap: "a,,b" split on ","
        // gives a, an empty piece and b.
        start = at + separator.size();
    }
}

} // namespace

std::string_view TrimView(std::string_view text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsTrimmable(text[first]))
        ++first;
    while (last > first && IsTrimmable(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    // substr clamps at the text's end, so a prefix longer than the text just fails the comparison.
    return text.substr(0, prefix.size()) == prefix;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (UpperAscii(text[i]) != UpperAscii(prefix[i]))
            return false;
    return true;
}

int CompareTextNoCase(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // The bytes are compared as unsigned, so bytes above 127 sort after ASCII rather than
        // before it.
        const auto ca = static_cast<unsigned char>(UpperAscii(a[i]));
        const auto cb = static_cast<unsigned char>(UpperAscii(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::vector<std::string> SplitStr(std::string_view text, std::string_view separator)
{
    return Split<std::string>(text, separator);
}

std::vector<std::string_view> SplitView(std::string_view text, std::string_view separator)
{
    return Split<std::string_view>(text, separator);
}

std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback)
{
    std::size_t i = 0;
    // Only the blank is skipped, not tabs, and nothing may follow the digits, so "12 " gives the
    // fallback.
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // An empty text, or a lone sign, has no digits and gives the fallback.
    if (i == text.size())
        return fallback;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return fallback;
        value = value * 10 + (c - '0');
        // Stopping one past INT32_MAX keeps the 64-bit value from overflowing on long digit runs
        // while still letting 2147483648 through for "-2147483648".
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1)
            return fallback;
    }
    if (negative)
        value = -value;
    // 2147483648 is refused here unless it was negated, so "-2147483648" gives INT32_MIN and
    // "2147483648" gives the fallback.
    if (value > std::numeric_limits<std::int32_t>::max() || value < std::numeric_limits<std::int32_t>::min())
        return fallback;
    return static_cast<std::int32_t>(value);
}

std::string NormalizeMac(std::string_view mac)
{
    std::string out;
    out.reserve(mac.size());
    for (const char c : mac) {
        if (c == '-' || c == ':')
            continue;
        // A blank becomes 0 rather than being dropped, and other bytes are kept as they are, so
        // the result is not checked to be hexadecimal.
        out.push_back(c == ' ' ? '0' : UpperAscii(c));
    }
    return out;
}

std::string DisplayMac(std::string_view key)
{
    const auto isHex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); };
    // An odd length or any non-hexadecimal byte, as in "abc" or "0G", returns the key unchanged.
    if (key.empty() || key.size() % 2 != 0 || !std::all_of(key.begin(), key.end(), isHex))
        return std::string(key);
    std::string out;
    for (std::size_t at = 0; at < key.size(); at += 2) {
        if (at > 0)
            out.push_back(':');
        out.push_back(UpperAscii(key[at]));
        out.push_back(UpperAscii(key[at + 1]));
    }
    return out;
}

int CompareIP(std::string_view a, std::string_view b)
{
    const std::size_t partsA = static_cast<std::size_t>(std::count(a.begin(), a.end(), '.')) + 1;
    const std::size_t partsB = static_cast<std::size_t>(std::count(b.begin(), b.end(), '.')) + 1;
    if (partsA != partsB) {
        const int c = CompareTextNoCase(a, b);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    std::size_t startA = 0;
    std::size_t startB = 0;
    for (std::size_t part = 0; part < partsA; ++part) {
        std::size_t endA = a.find('.', startA);
        std::size_t endB = b.find('.', startB);
        if (endA == std::string_view::npos)
            endA = a.size();
        if (endB == std::string_view::npos)
            endB = b.size();
        // A part that is not a number counts as 0, so "10.x" and "10.0" compare equal.
        const std::int32_t va = StrToIntDef(a.substr(startA, endA - startA), 0);
        const std::int32_t vb = StrToIntDef(b.substr(startB, endB - startB), 0);
        if (va != vb)
            return va < vb ? -1 : 1;
        // After the last part the starts pass the ends of the texts, but they are no longer used.
        startA = endA + 1;
        startB = endB + 1;
    }
    return 0;
}

std::string HexText(std::span<const std::uint8_t> bytes, std::string_view separator)
{
    // Indexed by the high nibble and then the low one, so 0xAB gives "AB".
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * (2 + separator.size()));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            out.append(separator);
        out.push_back(kDigits[bytes[i] >> 4]);
        out.push_back(kDigits[bytes[i] & 0x0F]);
    }
    return out;
}

std::string DecimalText(std::int64_t value) { return std::to_string(value); }

} // namespace ipcam
