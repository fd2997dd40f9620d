/*
 * Parses the classic one-to-four-part IPv4 texts into a 32-bit address, formats an address back as
 * a dotted quad, and reads or replaces single bytes of one. InetAddr reads the parts left to right
 * and puts them together only after the whole text is accepted. The field helpers use the same
 * layout, with field 0 in the top byte.
 */
#include "ui/ip_text.h"

#include "util/text.h"

#include <array>

namespace ipcam {

namespace {

// The value of a hexadecimal digit of either case, or -1 for any other character; callers reject
// any value not below the part's base.
int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<TIPv4> InetAddr(std::string_view text)
{
    std::array<std::uint64_t, 4> parts{};
    std::size_t count = 0;
    std::size_t at = 0;
    while (true) {
        // One part: a digit must start it.
        if (at >= text.size() || DigitValue(text[at]) < 0 || DigitValue(text[at]) > 9)
            return std::nullopt;
        // A leading 0 switches to octal, and a following x or X to hexadecimal, so "0x1F" is 31
        // and "010" is 8; a lone "0" reads as zero.
        int base = 10;
        if (text[at] == '0') {
            base = 8;
            ++at;
            if (at < text.size() && (text[at] == 'x' || text[at] == 'X')) {
                base = 16;
                ++at;
            }
        }
        std::uint64_t value = 0;
        while (at < text.size()) {
            const int digit = DigitValue(text[at]);
            // A character outside the base ends the part, except 8 or 9 in an octal part, which
            // rejects the whole text, so "09" has no value.
            if (digit < 0 || digit >= base) {
                if (base == 8 && (text[at] == '8' || text[at] == '9'))
                    return std::nullopt;
                break;
            }
            value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
            // Checked after every digit, so the 64-bit accumulator never grows past 32 bits by
            // more than one digit and cannot wrap.
            if (value > 0xFFFFFFFFull)
                return std::nullopt;
            ++at;
        }
        // A fifth part rejects the text.
        if (count == parts.size())
            return std::nullopt;
        parts[count++] = value;
        // A dot requires another part, so "1.2.3.4." fails at the start-digit check.
        if (at < text.size() && text[at] == '.') {
            ++at;
            continue;
        }
        break;
    }
    for (; at < text.size(); ++at)
        if (!IsTrimmable(text[at]))
            return std::nullopt;

    // The last part fills the bytes the earlier ones leave.
    constexpr std::array<std::uint64_t, 4> kLastMax = {0xFFFFFFFFull, 0xFFFFFFull, 0xFFFFull, 0xFFull};
    // count is at least 1 here, because every pass stores a part. For example, "10.1" has count 2:
    // 1 must fit in 24 bits and 10 goes to the top byte, giving 0x0A000001.
    const std::uint64_t last = parts[count - 1];
    if (last > kLastMax[count - 1])
        return std::nullopt;
    std::uint64_t address = last;
    for (std::size_t i = 0; i + 1 < count; ++i) {
        if (parts[i] > 0xFF)
            return std::nullopt;
        address |= parts[i] << (24 - 8 * i);
    }
    return static_cast<TIPv4>(address);
}

std::string DottedQuad(TIPv4 address)
{
    return DecimalText(address >> 24) + "." + DecimalText((address >> 16) & 0xFF) + "." +
           DecimalText((address >> 8) & 0xFF) + "." + DecimalText(address & 0xFF);
}

std::uint8_t FieldOf(TIPv4 address, int field)
{
    if (field < 0 || field > 3)
        return 0;
    return static_cast<std::uint8_t>(address >> (24 - 8 * field));
}

TIPv4 WithField(TIPv4 address, int field, std::uint8_t value)
{
    if (field < 0 || field > 3)
        return address;
    const int shift = 24 - 8 * field;
    return (address & ~(TIPv4{0xFF} << shift)) | (TIPv4{value} << shift);
}

std::string PanelFieldValue(const std::optional<std::string>& deviceText, bool changedByUser,
                              std::string_view fieldText)
{
    if (deviceText && !changedByUser)
        return *deviceText;
    return std::string(fieldText);
}

} // namespace ipcam
