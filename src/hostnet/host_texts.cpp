/*
 * Parses the Linux text sources the adapter inventory needs into plain values. Lines and Words
 * split text without copying. Number accepts a whole word or nothing, and DottedFromWord and
 * IsDottedIPv4 convert and check addresses. Each public reader walks the lines of one source and
 * skips headings and damaged lines because they fail to parse. ResolverNameServers and the pair
 * helpers narrow the server list down to two entries.
 */
#include "hostnet/host_texts.h"

#include "util/text.h"

#include <charconv>
#include <cstdint>
#include <optional>

namespace ipcam {

namespace {

constexpr std::uint32_t kRouteUp = 0x0001;      // RTF_UP
constexpr std::uint32_t kRouteGateway = 0x0002; // RTF_GATEWAY

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::vector<std::string_view> Lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        // A trailing newline adds no empty line, but an empty line in the middle is kept:
        // "a\n\nb\n" gives "a", "", "b".
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::vector<std::string_view> Words(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        // Carriage return counts as a blank, so CRLF text leaves no '\r' at the end of the last
        // word.
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !IsBlank(line[i]))
            ++i;
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

template <typename T>
std::optional<T> Number(std::string_view text, int base)
{
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // A partial parse fails: "12x" in base 10 is rejected, and a leading '-' fails for unsigned
    // types.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The kernel writes an address word as it lies in memory, read as a little-endian number:
// its low byte is the address's first number.
std::string DottedFromWord(std::uint32_t word)
{
    std::string out;
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            out.push_back('.');
        // For example, 0x0101A8C0 gives bytes C0, A8, 01, 01, which read as 192.168.1.1.
        out += std::to_string((word >> (8 * i)) & 0xFF);
    }
    return out;
}

// Four decimal numbers from 0 to 255 joined by dots, nothing else.
bool IsDottedIPv4(std::string_view text)
{
    int parts = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        const std::string_view part = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
        // Leading zeros within three digits pass, so "010" is accepted. value_or(256) turns a
        // failed parse into a rejection.
        if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string_view::npos
            || Number<unsigned>(part, 10).value_or(256) > 255)
            return false;
        ++parts;
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    // "1.2.3" and "1.2.3.4.5" fail on the count; "1..2.3" fails on its empty part.
    return parts == 4;
}

} // namespace

std::map<std::string, std::string> DefaultGateways(std::string_view routeTable)
{
    struct TChoice { std::string Gateway; std::uint32_t Metric; };
    // Keyed by interface name, so the result comes out in name order.
    std::map<std::string, TChoice> chosen;
    for (const std::string_view line : Lines(routeTable)) {
        // Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT
        const std::vector<std::string_view> w = Words(line);
        // Only columns 0 to 3, 6 and 7 are read, so shorter lines are skipped.
        if (w.size() < 8)
            continue;
        const auto destination = Number<std::uint32_t>(w[1], 16);
        const auto gateway = Number<std::uint32_t>(w[2], 16);
        const auto flags = Number<std::uint32_t>(w[3], 16);
        // The metric is decimal; the other columns are hexadecimal.
        const auto metric = Number<std::uint32_t>(w[6], 10);
        const auto mask = Number<std::uint32_t>(w[7], 16);
        if (!destination || !gateway || !flags || !metric || !mask) // the heading, or a damaged line
            continue;
        // A zero gateway is skipped even when the gateway flag is set.
        if (*destination != 0 || *mask != 0 || (*flags & kRouteUp) == 0 || (*flags & kRouteGateway) == 0
            || *gateway == 0)
            continue;
        const std::string name(w[0]);
        const auto known = chosen.find(name);
        if (known == chosen.end())
            chosen.emplace(name, TChoice{DottedFromWord(*gateway), *metric});
        else if (*metric < known->second.Metric)
            known->second = TChoice{DottedFromWord(*gateway), *metric};
    }
    std::map<std::string, std::string> gateways;
    for (const auto& [name, choice] : chosen)
        gateways.emplace(name, choice.Gateway);
    return gateways;
}

std::vector<std::string> NameServers(std::string_view resolvConf)
{
    constexpr std::string_view kKeyword = "nameserver";
    std::vector<std::string> servers;
    for (const std::string_view line : Lines(resolvConf)) {
        // The keyword starts the line and a blank follows it, as the system's resolver reads it.
        if (line.substr(0, kKeyword.size()) != kKeyword || line.size() == kKeyword.size()
            || (line[kKeyword.size()] != ' ' && line[kKeyword.size()] != '\t'))
            continue;
        std::string_view address = TrimView(line.substr(kKeyword.size()));
        address = address.substr(0, address.find_first_of(" \t;#"));
        // IPv6 and malformed entries fail the dotted check and are dropped.
        if (IsDottedIPv4(address))
            servers.emplace_back(address);
    }
    return servers;
}

std::vector<std::string> ResolverNameServers(std::string_view resolvConf, std::string_view upstreamResolvConf)
{
    std::vector<std::string> servers = NameServers(resolvConf);
    // Only a list that holds just the stub is replaced. The stub listed next to other servers
    // stays in the list.
    if (servers.size() == 1 && servers.front() == kStubResolver)
        return NameServers(upstreamResolvConf);
    return servers;
}

TNameServerPair PickNameServers(std::span<const std::string> servers)
{
    TNameServerPair pair;
    if (!servers.empty())
        pair.First = servers[0];
    if (servers.size() > 1 && servers[1].size() >= 7)
        pair.Second = servers[1];
    return pair;
}

TNameServerPair SplitNameServers(std::string_view text)
{
    std::vector<std::string> entries;
    std::size_t i = 0;
    while (i < text.size() && entries.size() < 2) {
        while (i < text.size() && (text[i] == ',' || text[i] == ' '))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ',' && text[i] != ' ')
            ++i;
        if (i > start)
            entries.emplace_back(text.substr(start, i - start));
    }
    return PickNameServers(entries);
}

std::set<std::pair<std::string, std::string>> DynamicAddresses(std::string_view addressList)
{
    // 3: eth0    inet 192.168.1.5/24 brd 192.168.1.255 scope global dynamic eth0\       valid_lft 85000sec ...
    std::set<std::pair<std::string, std::string>> dynamic;
    for (const std::string_view line : Lines(addressList)) {
        const std::vector<std::string_view> w = Words(line);
        // Word 1 is the interface, word 2 the address family and word 3 the address with its
        // prefix length.
        if (w.size() < 4 || w[2] != "inet")
            continue;
        // A name such as "eth0.5@eth0" is cut at '@', and "/24" is cut off the address.
        const std::string_view name = w[1].substr(0, w[1].find('@'));
        const std::string_view address = w[3].substr(0, w[3].find('/'));
        for (std::size_t i = 4; i < w.size(); ++i) {
            if (w[i] == "dynamic") {
                dynamic.emplace(std::string(name), std::string(address));
                break;
            }
            // Words are never empty, so back() is always defined here.
            if (w[i].back() == '\\' || w[i] == "valid_lft")
                break; // the label ends the flags
        }
    }
    return dynamic;
}

std::vector<TArpEntry> ParseArpTable(std::string_view arpTable)
{
    // IP address       HW type     Flags       HW address            Mask     Device
    // 192.168.1.1      0x1         0x2         00:11:22:33:44:55     *        eth0
    constexpr std::uint32_t kComplete = 0x2; // ATF_COM
    std::vector<TArpEntry> entries;
    for (const std::string_view line : Lines(arpTable)) {
        const std::vector<std::string_view> w = Words(line);
        // The heading is skipped because its first word is not a dotted address.
        if (w.size() < 6 || !IsDottedIPv4(w[0]) || w[2].substr(0, 2) != "0x")
            continue;
        // The "0x" is stripped because from_chars does not accept that prefix.
        const auto flags = Number<std::uint32_t>(w[2].substr(2), 16);
        if (!flags || (*flags & kComplete) == 0)
            continue;
        std::vector<std::uint8_t> mac;
        bool valid = !w[3].empty();
        // Each part must be exactly two hex digits. A bad part marks the entry invalid, and the
        // loop still pushes a 0 for it.
        for (const std::string_view pair : SplitView(w[3], ":")) {
            const auto byte = Number<unsigned>(pair, 16);
            valid = valid && pair.size() == 2 && byte.has_value();
            mac.push_back(static_cast<std::uint8_t>(byte.value_or(0)));
        }
        bool allZero = true;
        for (const std::uint8_t b : mac)
            allZero = allZero && b == 0;
        if (!valid || allZero)
            continue;
        // The Device column, word 5, becomes Interface.
        entries.push_back({std::string(w[0]), std::move(mac), std::string(w[5])});
    }
    return entries;
}

} // namespace ipcam
