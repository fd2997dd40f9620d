/*
 * Converts dotted IPv4 texts to four bytes and to 32-bit words and back, checks an address, mask
 * and gateway against each other, and turns hexadecimal and MAC texts into bytes and colon form.
 * ParseTypedAddress lays the stricter rules for typed input over IPStrToBytes, and
 * IsContiguousMask and CheckAddressPlan work on the words AddressWord builds. No function keeps
 * state.
 */
#include "util/address.h"

#include "util/text.h"

namespace ipcam {

std::optional<TIPv4Bytes> IPStrToBytes(std::string_view text)
{
    const std::vector<std::string_view> parts = SplitView(text, ".");
    // More than four parts pass and only the first four are read: "1.2.3.4.5" gives 1.2.3.4.
    if (parts.size() < 4)
        return std::nullopt;
    TIPv4Bytes out{};
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::string_view part = parts[i];
        // At most three digits keeps the value below 1000 before the 255 check.
        if (part.empty() || part.size() > 3)
            return std::nullopt;
        int value = 0;
        for (const char c : part) {
            if (c < '0' || c > '9')
                return std::nullopt;
            value = value * 10 + (c - '0');
        }
        if (value > 255)
            return std::nullopt;
        out[i] = static_cast<std::uint8_t>(value);
    }
    return out;
}

std::optional<TIPv4Bytes> ParseTypedAddress(std::string_view text)
{
    const std::vector<std::string_view> parts = SplitView(text, ".");
    if (parts.size() != 4)
        return std::nullopt;
    for (const std::string_view part : parts)
        if (part.size() > 1 && part.front() == '0')
            return std::nullopt;
    return IPStrToBytes(text);
}

std::uint32_t AddressWord(const TIPv4Bytes& bytes)
{
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

std::string WordText(std::uint32_t word)
{
    return DecimalText(word >> 24) + "." + DecimalText((word >> 16) & 0xFF) + "." + DecimalText((word >> 8) & 0xFF) + "."
        + DecimalText(word & 0xFF);
}

bool IsContiguousMask(const TIPv4Bytes& mask)
{
    const std::uint32_t word = AddressWord(mask);
    const std::uint32_t hostBits = ~word;
    return (hostBits & (hostBits + 1)) == 0; // the host part is a run of ones from the lowest bit
}

TAddressPlan CheckAddressPlan(const TIPv4Bytes& address, const TIPv4Bytes& mask, const TIPv4Bytes& gateway)
{
    const std::uint32_t ip = AddressWord(address);
    const std::uint32_t m = AddressWord(mask);
    const std::uint32_t gw = AddressWord(gateway);
    const std::uint32_t network = ip & m;
    // With a 24-bit mask the address ending in .0 is the network and the one ending in .255 the
    // broadcast.
    const std::uint32_t broadcast = network | ~m;
    TAddressPlan plan;
    // The address's own faults are checked first and win over any gateway fault.
    if (ip == network)
        plan.Fault = TAddressFault::AddressIsNetwork;
    else if (ip == broadcast)
        plan.Fault = TAddressFault::AddressIsBroadcast;
    else if (ip == gw)
        plan.Fault = TAddressFault::AddressIsGateway;
    else if (gw != 0 && (gw & m) == network) {
        if (gw == network)
            plan.Fault = TAddressFault::GatewayIsNetwork;
        else if (gw == broadcast)
            plan.Fault = TAddressFault::GatewayIsBroadcast;
    } else if (gw != 0) {
        plan.GatewayOutsideSubnet = true;
    }
    return plan;
}

std::vector<std::uint8_t> HexToBytes(std::string_view text, std::size_t count)
{
    const auto digit = [&text](std::size_t at) -> unsigned {
        if (at >= text.size())
            return 0;
        const auto c = static_cast<unsigned char>(text[at]);
        // "A" gives 10 and "F" gives 15; characters below "A" count from "0".
        return c >= 'A' ? c - 'A' + 10u : c - '0';
    };
    std::vector<std::uint8_t> out(count, 0);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<std::uint8_t>((digit(2 * i) << 4) + digit(2 * i + 1));
    return out;
}

std::string ColonMac(std::string_view text)
{
    std::string out;
    // Starting at size % 2 drops the first character of an odd-length text, so the pairs end at
    // the text's end.
    for (std::size_t at = text.size() % 2; at < text.size(); at += 2) {
        if (!out.empty())
            out.push_back(':');
        out.append(text.substr(at, 2));
    }
    return out;
}

} // namespace ipcam
