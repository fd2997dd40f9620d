/*
 * Turns the binary search answers into TDevInfo records, reading every field through TDatagram at
 * fixed offsets, so a short answer gives zeros and empty texts rather than a failure. Each Parse
 * function first checks its family's leading bytes and returns nullopt for a datagram that is not
 * its own. The 0x10 0x10 family is a three-step exchange driven by HandleBin6801: the query answer
 * yields a settings request, the settings answer yields a record and a DDNS request, and the DDNS
 * answer completes a row the caller already lists, found by MAC through IMacLookup.
 */
#include "discovery/binary_replies.h"

#include "discovery/datagram.h"
#include "discovery/device_list.h"
#include "util/text.h"

#include <algorithm>
#include <vector>

namespace ipcam {

namespace {

// SQ610: "SQ610", then items of a tag byte, a length byte and the value.
constexpr std::size_t kSq610ItemsAt = 5;

// MO_I: a 23-byte header and a body.
constexpr std::size_t kMoiLookedAt = 279;
constexpr std::size_t kMoiCommandAt = 4;    // u16le, 1 in an answer
constexpr std::size_t kMoiBodyLengthAt = 15; // u32le: 64, 65 or 195
constexpr std::size_t kMoiBodyAt = 23;
constexpr std::size_t kMoiLongBody = 195;

// uiv2: a 520-byte answer.
constexpr std::size_t kUiv2MacAt = 8;
constexpr std::size_t kUiv2PortAt = 14; // u16be
constexpr std::size_t kUiv2TextsOffsetAt = 52; // texts start at 8 + this byte
constexpr std::size_t kUiv2FlagsAt = 53;
constexpr std::size_t kUiv2ModeAt = 54;

// 0x10 0x10: an 8-byte header (0x10 0x10, command u16le, a word carried over, body length u16le).
constexpr std::size_t kBin6801HeaderSize = 8;
constexpr std::size_t kBin6801RequestBody = 128;
constexpr std::size_t kBin6801MacAt = 96;

// Camera-series search answer.
constexpr std::size_t kT352IgnoreAt = 302;

// The value after the first `marker`, up to the next '&' or the end; empty when the marker is
// absent. Example: "a=1&username=bob&userpwd=x" with "username=" gives "bob".
std::string PairText(std::string_view text, std::string_view marker)
{
    const std::size_t at = text.find(marker);
    if (at == std::string_view::npos)
        return {};
    const std::string_view rest = text.substr(at + marker.size());
    return std::string(rest.substr(0, rest.find('&')));
}

// The follow-up request: the answer's header with another command and a body length of 128,
// then 128 bytes of the answer from `copyFrom`.
TBytes Bin6801Request(const TDatagram& d, std::uint16_t command, std::size_t copyFrom)
{
    // The whole header is copied first, then the command goes into bytes 2–3 and the body length
    // into bytes 6–7, little-endian, so bytes 4–5 keep the answer's word. Example: 0x0F12 writes
    // 0x12 then 0x0F. Source bytes past the answer's end copy as zero.
    TBytes out(kBin6801HeaderSize + kBin6801RequestBody, 0);
    for (std::size_t i = 0; i < kBin6801HeaderSize; ++i)
        out[i] = d.U8(i);
    out[2] = static_cast<std::uint8_t>(command & 0xFF);
    out[3] = static_cast<std::uint8_t>(command >> 8);
    out[6] = static_cast<std::uint8_t>(kBin6801RequestBody & 0xFF);
    out[7] = static_cast<std::uint8_t>(kBin6801RequestBody >> 8);
    for (std::size_t i = 0; i < kBin6801RequestBody; ++i)
        out[kBin6801HeaderSize + i] = d.U8(copyFrom + i);
    return out;
}

// The MAC is read at kBin6801MacAt, the same offset HandleBin6801 uses to find the row a DDNS
// answer belongs to. Any non-zero byte at 111 means dynamic, and the version runs to the end of
// the datagram.
TDevInfo ParseBin6801Settings(const TDatagram& d)
{
    TDevInfo r;
    r.DevType = DeviceFamily::dfBin6801;
    r.IP = d.Text(8, 16);
    r.SubMask = d.Text(24, 16);
    r.Gateway = d.Text(40, 16);
    r.Dns1 = d.Text(56, 16);
    r.Dns2 = d.Text(72, 16);
    r.HttpPort = d.U16le(88);
    r.DataPort = d.U16le(94);
    r.Mac = d.Hex(kBin6801MacAt, 6);
    r.MacKey = NormalizeMac(r.Mac);
    r.EchoWord = d.U16le(102);
    r.DevId = d.Hex(104, 7);
    r.IPMode = d.U8(111) != 0 ? kModeDynamic : kModeFixed;
    r.Name = d.Text(112, 24);
    r.Version = d.TextToEnd(136);
    return r;
}

} // namespace

std::optional<TDevInfo> ParseSq610Reply(std::span<const std::uint8_t> datagram)
{
    const TDatagram d(datagram);
    if (!d.BeginsWith("SQ610"))
        return std::nullopt;
    TDevInfo r;
    r.DevType = DeviceFamily::dfSQ610;
    std::size_t at = kSq610ItemsAt;
    // Each item is a tag, a length and a value, and the next item starts at value + length.
    // Example: an item at 5 with length 4 has its value at 7, and the next item starts at 11. A
    // zero tag, or a tag with no length byte after it, ends the list.
    while (at < d.Size()) {
        const std::uint8_t tag = d.U8(at);
        if (tag == 0 || at + 1 >= d.Size())
            break;
        const std::size_t value = at + 2;
        switch (tag) {
        case 0x10: r.Mac = d.Hex(value, 6); r.MacKey = NormalizeMac(r.Mac); break;
        case 0x11: r.IP = d.Dotted(value); break;
        case 0x12: r.SubMask = d.Dotted(value); break;
        case 0x13: r.Gateway = d.Dotted(value); break;
        case 0x14: r.HttpPort = d.U16le(value); break;
        case 0x1F:
            // A first value byte of 1 means PPPoE; otherwise a third byte of 1 means dynamic, and
            // anything else means fixed.
            r.IPMode = d.U8(value) == 1 ? kModePppoe : (d.U8(value + 2) == 1 ? kModeDynamic : kModeFixed);
            break;
        case 0x20: r.Name = d.Text(value, 16); break;
        case 0x21: r.Version = d.Text(value, 16); break;
        case 0x22: r.DdnsUser = d.Text(value, 16); break;
        case 0x23: r.DdnsPassword = d.Text(value, 16); break;
        case 0x24: r.Dns1 = d.Dotted(value); break;
        case 0x25: r.DdnsServer = d.Text(value, 30); break;
        case 0x26: r.OuterPortFlag = d.U8(value); break;
        case 0x28: r.Dns2 = d.Dotted(value); break;
        default: break; // a value the program does not use
        }
        // Values are read at the fixed widths above, whatever their length byte says; the length
        // byte only moves the cursor to the next item.
        at = value + d.U8(at + 1);
    }
    return r;
}

std::optional<TDevInfo> ParseMoiReply(std::span<const std::uint8_t> datagram)
{
    // Bytes past kMoiLookedAt are cut off, so any offset beyond it reads as zero.
    const TDatagram d(datagram.first(std::min(datagram.size(), kMoiLookedAt)));
    if (!d.BeginsWith("MO_I") || d.U16le(kMoiCommandAt) != 1)
        return std::nullopt;
    const std::uint32_t bodyLength = d.U32le(kMoiBodyLengthAt);
    if (bodyLength != 64 && bodyLength != 65 && bodyLength != kMoiLongBody)
        return std::nullopt;
    const std::size_t b = kMoiBodyAt;
    TDevInfo r;
    r.DevType = DeviceFamily::dfMOI;
    r.Mac = d.Text(b + 0, 13);
    r.MacKey = NormalizeMac(r.Mac);
    r.Name = d.Text(b + 13, 21);
    r.IP = d.Dotted(b + 34);
    r.SubMask = d.Dotted(b + 38);
    r.Gateway = d.Dotted(b + 42);
    r.Dns1 = d.Dotted(b + 46);
    r.Version = d.Dotted(b + 54) + ":" + d.Dotted(b + 58);
    r.HttpPort = d.U16be(b + 62);
    r.IPMode = kModeFixed;
    // Only the 195-byte body carries the address mode and the DDNS texts; the shorter bodies stay
    // fixed, with empty DDNS fields.
    if (bodyLength == kMoiLongBody) {
        if (d.U8(b + 64) == 1)
            r.IPMode = kModeDynamic;
        r.DdnsServer = d.Text(b + 65, 65);
        r.DdnsUser = d.Text(b + 130, 65);
    }
    return r;
}

std::optional<TDevInfo> ParseUiv2Reply(std::span<const std::uint8_t> datagram)
{
    // The leading bytes are checked on the datagram itself; it is then copied into a zero-filled
    // 520-byte TRawReply, so a longer datagram is cut, a shorter one is padded, and the copy is
    // kept as RawReply.
    if (datagram.size() < 4 || !TDatagram(datagram).BeginsWith("uiv2"))
        return std::nullopt;
    TRawReply raw{};
    std::copy_n(datagram.begin(), std::min(datagram.size(), raw.size()), raw.begin());
    const TDatagram d(raw);
    TDevInfo r;
    r.DevType = DeviceFamily::dfUiv2;
    r.Version = d.Hex(4, 1) + "-" + d.Hex(5, 1);
    r.Mac = d.Hex(kUiv2MacAt, 6);
    r.MacKey = NormalizeMac(r.Mac);
    r.HttpPort = d.U16be(kUiv2PortAt);
    r.IP = d.Dotted(16);
    r.Gateway = d.Dotted(20);
    r.SubMask = d.Dotted(24);
    r.Dns1 = d.Dotted(28);
    r.Dns2 = d.Dotted(32);
    const std::uint8_t flags = d.U8(kUiv2FlagsAt);
    // Bits 0–3 go to UiLow4, bits 4–5 to UiMid2 and bit 7 to UiTop1; bit 6 is not read. Example:
    // 0xB5 gives 5, 3 and 1.
    r.UiLow4 = flags & 0x0F;
    r.UiMid2 = (flags >> 4) & 0x03;
    r.UiTop1 = (flags & 0x80) ? 1 : 0;
    const std::uint8_t mode = d.U8(kUiv2ModeAt);
    r.UiLow3 = mode & 0x07;
    // Bit 7 (dynamic) takes precedence over bit 3 (PPPoE), so 0x88 is dynamic.
    r.IPMode = (mode & 0x80) ? kModeDynamic : ((mode & 0x08) ? kModePppoe : kModeFixed);

    // Zero-terminated texts one after the other; one that reaches the end of the answer ends there.
    std::vector<std::string> texts;
    // Exactly five texts are read, starting at 8 plus the offset byte; once `at` passes the end of
    // the copy, the remaining texts come out empty.
    std::size_t at = 8 + d.U8(kUiv2TextsOffsetAt);
    while (texts.size() < 5) {
        std::string text;
        while (at < raw.size() && raw[at] != 0)
            text.push_back(static_cast<char>(raw[at++]));
        ++at; // the terminator
        texts.push_back(std::move(text));
    }
    const std::string& account = texts[0];
    // The first text is account:password split at the first colon; without a colon the whole text
    // is the user and the password stays empty.
    const std::size_t colon = account.find(':');
    r.AuthUser = account.substr(0, colon);
    if (colon != std::string::npos)
        r.AuthPassword = account.substr(colon + 1);
    r.DdnsServer = texts[2];
    if (texts[4].find("username=") != std::string::npos)
        r.DdnsUser = PairText(texts[4], "username=");
    if (texts[4].find("userpwd=") != std::string::npos)
        r.DdnsPassword = PairText(texts[4], "userpwd=");
    r.RawReply = raw;
    return r;
}

std::optional<TDevInfo> ParseT352Reply(std::span<const std::uint8_t> datagram)
{
    const TDatagram d(datagram);
    if (d.Size() < 4 || !d.BeginsWith("DH") || d.U8(2) != 0x01 || d.U8(3) != 0x08)
        return std::nullopt;
    if (d.U8(kT352IgnoreAt) == 1)
        return std::nullopt;
    TDevInfo r;
    r.DevType = DeviceFamily::dfT352;
    r.IP = d.Text(4, 16);
    r.SubMask = d.Text(20, 16);
    r.Gateway = d.Text(36, 16);
    r.Dns1 = d.Text(52, 16);
    r.Dns2 = d.Text(68, 16);
    r.Mac = d.Hex(84, 6, ":");
    r.MacKey = NormalizeMac(r.Mac);
    r.HttpPort = d.U16le(90);
    r.DevId = d.Text(92, 32);
    r.Name = d.Text(124, 80);
    r.Version = d.Text(204, 16);
    r.AuthUser = d.Text(236, 32);
    r.AuthPassword = d.Text(268, 32);
    r.IPMode = d.U8(301) == 1 ? kModeDynamic : kModeFixed;
    r.DdnsServer = d.Text(324, 64);
    r.DdnsUser = d.Text(452, 32);
    r.DdnsPassword = d.Text(484, 32);
    // Fields this answer does not carry get the same fixed values in every record of this family.
    r.DnsAuto = false;
    r.DdnsEnabled = true;
    r.DdnsPort = 808;
    r.OuterPortFlag = 0;
    return r;
}

TReplyResult HandleBin6801(std::span<const std::uint8_t> datagram, const IMacLookup* listed)
{
    const TDatagram d(datagram);
    TReplyResult result;
    // The command word at offset 2 chooses the step; any other command yields an unaccepted, empty
    // result with no follow-up.
    switch (d.U16le(2)) {
    case kBin6801QueryAnswer:
        result.FollowUp = Bin6801Request(d, kBin6801SettingsRequest, 12);
        break;
    case kBin6801SettingsAnswer:
        result.FollowUp = Bin6801Request(d, kBin6801DdnsRequest, 8);
        result.Record = ParseBin6801Settings(d);
        // The follow-up is sent whatever the version, but the record is merged only when its
        // version begins with "0." or "10.".
        result.Accepted = StartsWith(result.Record.Version, "0.") || StartsWith(result.Record.Version, "10.");
        break;
    case kBin6801DdnsAnswer: {
        // Starts from the listed row found by the answer's MAC and replaces only its three DDNS
        // fields. With no lookup or no matching row, the record stays default yet is still marked
        // accepted.
        const TDevInfo* row = listed ? listed->FindDeviceByMac(d.Hex(kBin6801MacAt, 6)) : nullptr;
        if (row) {
            result.Record = *row;
            result.Record.DdnsServer = d.Text(142, 130);
            result.Record.DdnsUser = d.Text(272, 64);
            result.Record.DdnsPassword = d.TextToEnd(336);
        }
        result.Accepted = true;
        break;
    }
    default:
        break;
    }
    return result;
}

} // namespace ipcam
