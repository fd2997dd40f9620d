/*
 * Turns WS-Discovery traffic into device list rows. OnvifProbe builds the Probe text, and
 * ReceiveOnvif takes one announcement already read from its XML. A Bye removes the ONVIF row keyed
 * by OnvifKey of its endpoint reference. A probe match or Hello goes through OnvifRecord, which
 * applies WithinLimits, takes the first usable http address from XAddrs and the name from the
 * scopes, and the result is merged with AddOrUpdateDevice. The row's Mac holds that key, so a
 * later Bye finds the same row through IndexOfMac, while the neighbour-table MAC goes to MacKey.
 */
#include "discovery/onvif.h"

#include "util/address.h"
#include "util/text.h"

namespace ipcam {

namespace {

constexpr std::string_view kScopePrefix = "onvif://www.onvif.org/";

// -1 marks a character that is not hexadecimal; callers test for < 0.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One field beyond its limit rejects the whole announcement.
bool WithinLimits(const TOnvifAnnouncement& a)
{
    if (a.XAddrs.size() > kOnvifMaxXAddrs || a.Scopes.size() > kOnvifMaxScopes)
        return false;
    if (a.EndpointReference.size() > kOnvifMaxText || a.MetadataVersion.size() > kOnvifMaxText)
        return false;
    for (const std::string& x : a.XAddrs)
        if (x.size() > kOnvifMaxText)
            return false;
    for (const std::string& s : a.Scopes)
        if (s.size() > kOnvifMaxText)
            return false;
    return true;
}

// A twelve-digit hexadecimal MAC, or nothing.
std::string MacKeyOf(std::string_view mac)
{
    // Whatever NormalizeMac returns is kept only when it is exactly twelve hexadecimal digits; an
    // empty result is what ReceiveOnvif reads as an unknown sender.
    const std::string key = NormalizeMac(mac);
    if (key.size() != 12)
        return {};
    for (const char c : key)
        if (HexDigit(c) < 0)
            return {};
    return key;
}

// A decoded scope may hold any byte; control characters (a tab or a line end would split an
// exported line) become blanks.
std::string Printable(std::string text)
{
    // Tested as unsigned char, so bytes from 0x80 up, which are negative where char is signed,
    // stay as they are.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    return text;
}

} // namespace

std::string OnvifProbe(std::string_view messageId)
{
    std::string probe =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\""
        " xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\""
        " xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\""
        " xmlns:dn=\"http://www.onvif.org/ver10/network/wsdl\">"
        "<s:Header>"
        "<a:Action s:mustUnderstand=\"1\">http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe</a:Action>"
        "<a:MessageID>";
    // The message ID goes between the MessageID tags as given.
    probe += messageId;
    probe += "</a:MessageID>"
             "<a:ReplyTo><a:Address>http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</a:Address>"
             "</a:ReplyTo>"
             "<a:To s:mustUnderstand=\"1\">urn:schemas-xmlsoap-org:ws:2005:04:discovery</a:To>"
             "</s:Header>"
             "<s:Body><d:Probe><d:Types>dn:NetworkVideoTransmitter</d:Types></d:Probe></s:Body>"
             "</s:Envelope>";
    return probe;
}

std::string OnvifKey(std::string_view endpointReference)
{
    // Used by both the Bye path and OnvifRecord, so "ref" and " ref " yield the same key.
    return std::string(kOnvifKeyPrefix) + std::string(TrimView(endpointReference));
}

std::string PercentDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "a%2Fb" decodes to "a/b"; "%G1" and a trailing "%4" are copied unchanged.
        if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string OnvifScope(const std::vector<std::string>& scopes, std::string_view category)
{
    for (const std::string& scope : scopes) {
        if (!StartsWithNoCase(scope, kScopePrefix))
            continue;
        const std::string_view rest = std::string_view(scope).substr(kScopePrefix.size());
        // "name/" alone passes and gives an empty value, which OnvifRecord treats like a missing
        // name.
        if (rest.size() <= category.size() || rest.substr(0, category.size()) != category
            || rest[category.size()] != '/')
            continue;
        return PercentDecode(rest.substr(category.size() + 1));
    }
    return {};
}

std::optional<TOnvifAddress> OnvifHttpAddress(const std::vector<std::string>& xaddrs)
{
    constexpr std::string_view kHttp = "http://";
    for (const std::string& xaddr : xaddrs) {
        if (!StartsWithNoCase(xaddr, kHttp))
            continue;
        std::string_view rest = std::string_view(xaddr).substr(kHttp.size());
        const std::size_t end = rest.find_first_of("/?#");
        const std::string_view authority = rest.substr(0, end);
        if (authority.find('@') != std::string_view::npos)
            continue; // no account in an address we show
        const std::size_t colon = authority.find(':');
        const std::string_view host = authority.substr(0, colon);
        TOnvifAddress address;
        if (colon != std::string_view::npos) {
            const std::string_view port = authority.substr(colon + 1);
            // At most five digits keep the value at or below 99999, so it cannot overflow; zero
            // and values above 65535 are rejected below.
            if (port.empty() || port.size() > 5)
                continue;
            std::uint32_t value = 0;
            bool digits = true;
            for (const char c : port) {
                if (c < '0' || c > '9') {
                    digits = false;
                    break;
                }
                value = value * 10 + static_cast<std::uint32_t>(c - '0');
            }
            if (!digits || value == 0 || value > 65535)
                continue;
            address.Port = static_cast<std::uint16_t>(value);
        }
        // Without a colon the port keeps TOnvifAddress's default; a host ParseTypedAddress rejects
        // moves on to the next XAddr.
        if (!ParseTypedAddress(host))
            continue;
        address.IP = std::string(host);
        return address;
    }
    return std::nullopt;
}

std::optional<TDevInfo> OnvifRecord(const TOnvifAnnouncement& announcement, std::string_view neighbourMac,
                                    std::string_view seenOn)
{
    if (announcement.Kind == TOnvifKind::Bye || !WithinLimits(announcement))
        return std::nullopt;
    // A blank reference would give every such device the key made of the prefix alone.
    if (TrimView(announcement.EndpointReference).empty())
        return std::nullopt;
    const std::optional<TOnvifAddress> address = OnvifHttpAddress(announcement.XAddrs);
    if (!address)
        return std::nullopt;
    TDevInfo d;
    d.DevType = DeviceFamily::dfOnvif;
    // Mac holds the list key, so AddOrUpdateDevice matches rows by endpoint reference; the
    // neighbour MAC goes to MacKey.
    d.Mac = OnvifKey(announcement.EndpointReference);
    d.MacKey = MacKeyOf(neighbourMac);
    d.Name = Printable(OnvifScope(announcement.Scopes, "name"));
    if (d.Name.empty())
        d.Name = Printable(OnvifScope(announcement.Scopes, "hardware"));
    d.IP = address->IP;
    d.HttpPort = address->Port;
    d.SeenOn = std::string(seenOn);
    d.Onvif = TOnvifIdentity{std::string(TrimView(announcement.EndpointReference)), announcement.XAddrs,
                             announcement.Scopes, announcement.MetadataVersion};
    return d;
}

TOnvifResult ReceiveOnvif(TDeviceList& list, const TOnvifAnnouncement& announcement, std::string_view neighbourMac,
                          std::string_view seenOn)
{
    TOnvifResult result;
    // Checked first, so a Bye beyond the limits or without a reference changes nothing.
    if (!WithinLimits(announcement) || TrimView(announcement.EndpointReference).empty())
        return result;
    if (announcement.Kind == TOnvifKind::Bye) {
        const std::string key = OnvifKey(announcement.EndpointReference);
        const std::optional<std::size_t> row = list.IndexOfMac(key);
        // Only an ONVIF-family row is removed, even if another row's MAC text equals the key.
        if (row && list.At(*row).DevType == DeviceFamily::dfOnvif) {
            list.RemoveRow(*row);
            result.Removed = true;
        }
        return result;
    }
    const std::optional<TDevInfo> record = OnvifRecord(announcement, neighbourMac, seenOn);
    // Set before the record check, so an announcement without a usable http address still asks for
    // a direct probe when its MAC is unknown.
    result.ProbeSender = MacKeyOf(neighbourMac).empty();
    if (!record)
        return result;
    // Merged holds for updates too; Inserted only when a row was added.
    result.Merged = true;
    result.Inserted = list.AddOrUpdateDevice(*record);
    return result;
}

} // namespace ipcam
