/*
 * Turns raw discovery datagrams into TDevInfo records for five device families. The three comma
 * families split the text on commas and read fixed positions, sharing ReadCommonFields for fields
 * 2 to 10; ZEBRIN and PRAXO also share ParseZebrinLayout. CTP and HDS split on CRLF and find each
 * value by the key that begins its line. CTP keys are whole words with one separator character
 * dropped; HDS keys are matched without case and carry their "=". Only the comma parsers can
 * reject an answer.
 */
#include "discovery/text_replies.h"

#include "util/text.h"

#include <string_view>
#include <vector>

namespace ipcam {

namespace {

std::string_view AsText(std::span<const std::uint8_t> datagram)
{
    // The text is a view of the datagram bytes, not a copy, so every split field points into the
    // datagram.
    return {reinterpret_cast<const char*>(datagram.data()), datagram.size()};
}

std::uint16_t PortOf(std::string_view text, std::int32_t fallback)
{
    // Text that is not a number gives `fallback`. Only the low 16 bits are kept, so 65537 becomes
    // 1.
    return static_cast<std::uint16_t>(StrToIntDef(text, fallback) & 0xFFFF);
}

// Fields 2 to 10, common to the three comma families.
void ReadCommonFields(const std::vector<std::string_view>& f, TDevInfo& r)
{
    // The callers have already checked that indexes up to 10 exist; this function reads them
    // without checks.
    r.Mac = f[2];
    r.MacKey = NormalizeMac(r.Mac);
    r.IP = f[3];
    r.HttpPort = PortOf(f[4], 80);
    r.SubMask = f[5];
    r.Gateway = f[6];
    r.Name = f[7];
    r.DdnsServer = f[8];
    r.DdnsUser = f[9];
    r.DdnsPassword = f[10];
}

std::uint8_t ModeOf(std::string_view pppoeFlag, std::string_view dynamicFlag)
{
    // PPPoE wins over the dynamic flag, and any text other than "1" counts as off.
    if (pppoeFlag == "1")
        return kModePppoe;
    return dynamicFlag == "1" ? kModeDynamic : kModeFixed;
}

// ZEBRIN and PRAXO share one layout; only the tag and the fields needed to be recognised differ.
std::optional<TDevInfo> ParseZebrinLayout(std::span<const std::uint8_t> datagram, std::string_view tag,
                                          std::size_t fieldsNeeded, DeviceFamily family)
{
    const std::vector<std::string_view> f = SplitView(AsText(datagram), ",");
    // Besides the family's own minimum, 18 fields are needed for the reads up to index 17.
    if (f[0] != tag || f.size() < fieldsNeeded || f.size() < 18)
        return std::nullopt;
    TDevInfo r;
    r.DevType = family;
    ReadCommonFields(f, r);
    r.OuterPortFlag = StrToIntDef(f[11], 0);
    // For example, fields 2, 4 and 1 give "2.4.1".
    r.Version = std::string(f[12]) + "." + std::string(f[13]) + "." + std::string(f[14]);
    r.IPMode = ModeOf(f[15], f[16]);
    if (f[17] == "1") {
        r.DnsAuto = true;
    } else {
        // With manual DNS, an answer of 18 or 19 fields is rejected.
        if (f.size() < 20)
            return std::nullopt; // the DNS fields are missing: no partial record
        r.Dns1 = f[18];
        r.Dns2 = f[19];
    }
    // SubType needs at least 22 fields; field 20 is never read.
    if (f.size() > 21)
        r.SubType = StrToIntDef(f[21], 0);
    return r;
}

bool IsWordChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// A CTP key ("-ddns") matches a line that begins with it as a whole word, so that it does not
// take a longer key's line ("-ddnsuser") that happens to come first.
bool BeginsWithCtpKey(std::string_view line, std::string_view key)
{
    // For example, "-ddns" matches "-ddns=x" and a bare "-ddns", but not "-ddnsuser=a", because
    // the 'u' after the key is a word character.
    return StartsWith(line, key) && (line.size() == key.size() || !IsWordChar(line[key.size()]));
}

// The value of the first line that begins with `key`; `skip` characters after the key are
// dropped (the separator of CTP lines). Empty when no line matches.
template <bool NoCase>
std::string_view LineValue(const std::vector<std::string_view>& lines, std::string_view key, std::size_t skip)
{
    for (const std::string_view line : lines) {
        const bool match = NoCase ? StartsWithNoCase(line, key) : BeginsWithCtpKey(line, key);
        if (match) {
            const std::size_t from = key.size() + skip;
            return from < line.size() ? line.substr(from) : std::string_view();
        }
    }
    return {};
}

bool HasLine(const std::vector<std::string_view>& lines, std::string_view key)
{
    for (const std::string_view line : lines)
        if (StartsWithNoCase(line, key))
            return true;
    return false;
}

} // namespace

std::optional<TDevInfo> ParseZebrinReply(std::span<const std::uint8_t> datagram)
{
    return ParseZebrinLayout(datagram, "ZEBRINREPLY", 19, DeviceFamily::dfZebrin);
}

std::optional<TDevInfo> ParsePraxoReply(std::span<const std::uint8_t> datagram)
{
    // The 17 here is below the layout's own 18, so 18 fields are what a PRAXO answer needs.
    return ParseZebrinLayout(datagram, "PRAXOREPLY", 17, DeviceFamily::dfPraxo);
}

std::optional<TDevInfo> ParseTolvenixReply(std::span<const std::uint8_t> datagram)
{
    const std::vector<std::string_view> f = SplitView(AsText(datagram), ",");
    // TOLVENIX reads up to index 16. The DNS addresses are read whatever the automatic flag says.
    if (f[0] != "TOLVENIXREPLY" || f.size() < 17)
        return std::nullopt;
    TDevInfo r;
    r.DevType = DeviceFamily::dfTolvenix;
    ReadCommonFields(f, r);
    r.IPMode = ModeOf(f[11], f[12]);
    r.DnsAuto = f[13] == "1";
    r.Dns1 = f[14];
    r.Dns2 = f[15];
    r.Version = f[16];
    return r;
}

std::optional<TDevInfo> ParseCtpReply(std::span<const std::uint8_t> datagram)
{
    const std::vector<std::string_view> lines = SplitView(AsText(datagram), "\r\n");
    // A missing key gives an empty string, so a CTP answer is never rejected, only left with empty
    // fields.
    const auto value = [&lines](std::string_view key) { return std::string(LineValue<false>(lines, key, 1)); };
    TDevInfo r;
    r.DevType = DeviceFamily::dfCTP;
    r.IPMode = kModeFixed;
    r.DevId = value("-sn");
    r.Name = value("-name");
    r.IP = value("-ip");
    r.SubMask = value("-netmask");
    r.HttpPort = PortOf(value("-portctp"), 80);
    r.Dns1 = value("-mdns");
    r.Dns2 = value("-sdns");
    // Colons are dropped before normalizing, so "00:11:22:AA:BB:CC" becomes "001122AABBCC".
    for (const char c : value("-mac"))
        if (c != ':')
            r.Mac.push_back(c);
    r.MacKey = NormalizeMac(r.Mac);
    r.Gateway = value("-gw");
    r.DdnsUser = value("-ddnsuser");
    r.DdnsPassword = value("-ddnspswd");
    r.DdnsServer = value("-ddns");
    r.Version = value("-version");
    return r;
}

std::optional<TDevInfo> ParseHdsReply(std::span<const std::uint8_t> datagram)
{
    const std::vector<std::string_view> lines = SplitView(AsText(datagram), "\r\n");
    const auto value = [&lines](std::string_view key) { return std::string(LineValue<true>(lines, key, 0)); };
    TDevInfo r;
    // Any model other than QV_IPC, including a missing line, gives dfHDS.
    r.DevType = value("Device-Model=") == "QV_IPC" ? DeviceFamily::dfHDSQV : DeviceFamily::dfHDS;
    r.DevId = value("Device-ID=");
    r.Name = value("Device-Name=");
    r.IP = value("IP=");
    r.SubMask = value("MASK=");
    r.HttpPort = PortOf(value("Http-Port="), 80);
    r.Dns1 = value("Fdns=");
    r.Dns2 = value("Sdns=");
    r.Mac = value("MAC=");
    r.MacKey = NormalizeMac(r.Mac);
    const std::string dhcp = value("DHCP=");
    // The mode is fixed only without a DHCP line or when it says "off" or "0". Any other value,
    // even an empty one, means dynamic.
    r.IPMode = (!HasLine(lines, "DHCP=") || dhcp == "off" || dhcp == "0") ? kModeFixed : kModeDynamic;
    r.DnsAuto = value("Ddns=") == "1";
    r.Gateway = value("Gateway=");
    r.DdnsEnabled = value("DDNS-Enable=") == "y";
    r.DdnsUser = value("DDNS-User=");
    r.DdnsPassword = value("DDNS-Passwd=");
    r.DdnsServer = value("DDNS-Host=");
    // Without a DDNS-Port line the port is 0. When the line is present, its value is parsed with
    // 808 as StrToIntDef's fallback.
    r.DdnsPort = HasLine(lines, "DDNS-Port=") ? StrToIntDef(value("DDNS-Port="), 808) : 0;
    r.Version = value("Software-Version=");
    return r;
}

} // namespace ipcam
