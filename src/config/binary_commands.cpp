/*
 * Builds the settings datagrams of five binary device families from the found record and the
 * edited one, writing each field at a fixed offset through the field-writer helpers, which drop
 * any byte past the datagram's end. SQ610 adds tagged items only for settings that changed; MO_I,
 * the 0x10 0x10 family and the camera series fill a fresh zeroed buffer from their records whole;
 * uisp rewrites a copy of the device's saved answer. Builders that can refuse return a
 * TSettingsCommand carrying an ApplyOutcome, the others plain bytes. CheckSetNetworkAnswer sorts
 * the datagrams that come back after a camera-series request.
 */
#include "config/binary_commands.h"

#include "config/field_writer.h"
#include "discovery/datagram.h"
#include "util/address.h"
#include "util/text.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace ipcam {

namespace {

// SQ610 item tags.
constexpr std::uint8_t kSq610Mac = 0x10;
constexpr std::uint8_t kSq610IP = 0x11;
constexpr std::uint8_t kSq610Mask = 0x12;
constexpr std::uint8_t kSq610Gateway = 0x13;
constexpr std::uint8_t kSq610Port = 0x14;
constexpr std::uint8_t kSq610Mode = 0x1F;
constexpr std::uint8_t kSq610Name = 0x20;
constexpr std::uint8_t kSq610DdnsUser = 0x22;
constexpr std::uint8_t kSq610DdnsPassword = 0x23;
constexpr std::uint8_t kSq610Dns1 = 0x24;
constexpr std::uint8_t kSq610DdnsServer = 0x25;
constexpr std::uint8_t kSq610OuterPortFlag = 0x26;
constexpr std::uint8_t kSq610Dns2 = 0x28;
constexpr std::uint16_t kSq610MaxPort = 9999; // the port item holds four characters

// MO_I settings request: a 23-byte header and a 61-byte body.
constexpr std::uint16_t kMoiSetCommand = 2;
constexpr std::size_t kMoiBodyLengthAt = 15; // u32le
constexpr std::uint32_t kMoiBodyLength = 61;
constexpr std::size_t kMoiMacAt = 27;      // text, width 13
constexpr std::size_t kMoiAccountAt = 40;  // text, width 13
constexpr std::size_t kMoiPasswordAt = 53; // text, width 13
constexpr std::size_t kMoiTextWidth = 13;
constexpr std::size_t kMoiIPAt = 66;
constexpr std::size_t kMoiMaskAt = 70;
constexpr std::size_t kMoiGatewayAt = 74;
constexpr std::size_t kMoiDnsAt = 78;
constexpr std::size_t kMoiPortAt = 82; // u16be

// uisp: the saved uiv2 answer with these places rewritten.
constexpr std::size_t kUispMacAt = 8;
constexpr std::size_t kUispPortAt = 14; // u16be
constexpr std::size_t kUispIPAt = 16;
constexpr std::size_t kUispGatewayAt = 20;
constexpr std::size_t kUispMaskAt = 24;
constexpr std::size_t kUispDns1At = 28;
constexpr std::size_t kUispDns2At = 32;
constexpr std::size_t kUispMarkAt = 44;
constexpr std::size_t kUispTextsOffsetAt = 52; // the texts start at 8 + this byte
constexpr std::size_t kUispFlagsAt = 53;
constexpr std::size_t kUispModeAt = 54;
constexpr std::size_t kUispTextCount = 5;

// 0x10 0x10 settings command: header, then the found and the edited settings blocks.
constexpr std::size_t kBin6801BlockSize = 128;
constexpr std::size_t kBin6801FoundAt = 8;
constexpr std::size_t kBin6801EditedAt = kBin6801FoundAt + kBin6801BlockSize;
constexpr std::size_t kBlockTextWidth = 16; // addresses as text fields
constexpr std::size_t kBlockPortAt = 80;    // u16le, three times
constexpr std::size_t kBlockDataPortAt = 86;
constexpr std::size_t kBlockMacAt = 88;
constexpr std::size_t kBlockEchoAt = 94;
constexpr std::size_t kBlockDevIdAt = 96; // 7 bytes
constexpr std::size_t kBlockModeAt = 103;
constexpr std::size_t kBlockNameAt = 104; // zero-terminated, room 24

// Camera-series settings request and answer.
constexpr std::size_t kSeriesTextRoom = 16;
constexpr std::size_t kSeriesMacAt = 84;
constexpr std::size_t kSeriesPortAt = 90;
constexpr std::size_t kSeriesNameAt = 124;    // room 80
constexpr std::size_t kSeriesVersionAt = 204; // room 32
constexpr std::size_t kSeriesAccountAt = 236; // room 32
constexpr std::size_t kSeriesPasswordAt = 268; // room 33
constexpr std::size_t kSeriesModeAt = 301;
constexpr std::size_t kSeriesResultAt = 324; // u32le
constexpr std::uint32_t kSeriesAccepted = 0x8000;

// Unlike PutText, writes only the text's own bytes, with no padding and no terminator, so the
// bytes already in the buffer around it stay as they are.
void PutChars(TBytes& out, std::size_t at, std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i)
        PutU8(out, at + i, static_cast<std::uint8_t>(text[i]));
}

// A change of letter case alone does not count, so it sends no SQ610 item.
bool DiffersNoCase(std::string_view a, std::string_view b) { return CompareTextNoCase(a, b) != 0; }

// Appends the SQ610 items one after the other.
class TSq610Items {
public:
    // The buffer starts as 256 zero bytes with "SQ610" in bytes 0 to 4, which is why FAt starts at
    // 5; bytes after the last item stay zero.
    TSq610Items() : FOut(kSq610SettingsSize, 0) { PutChars(FOut, 0, "SQ610"); }
    void Bytes(std::uint8_t tag, std::span<const std::uint8_t> value)
    {
        // Each item is its tag, one length byte, then the value; FAt moves past all of them so the
        // next item follows directly, and it keeps moving even when PutU8 drops bytes past 256.
        Head(tag, value.size());
        PutBytes(FOut, FAt, value);
        FAt += value.size();
    }
    void Text(std::uint8_t tag, std::string_view text, std::size_t width)
    {
        // The length byte is the field width, not the text's length: a shorter text is padded with
        // zero bytes to the width, a longer one is cut.
        Head(tag, width);
        PutText(FOut, FAt, text, width);
        FAt += width;
    }
    TBytes Take() { return std::move(FOut); }

private:
    void Head(std::uint8_t tag, std::size_t length)
    {
        PutU8(FOut, FAt, tag);
        PutU8(FOut, FAt + 1, static_cast<std::uint8_t>(length));
        FAt += 2;
    }
    TBytes FOut;
    std::size_t FAt = 5;
};

// PPPoE marks the first two bytes with 0x01, dynamic the last two; any other mode leaves all four
// at 0xFF.
std::array<std::uint8_t, 4> Sq610ModeBytes(std::uint8_t mode)
{
    switch (mode) {
    case kModePppoe:
        return {0x01, 0x01, 0xFF, 0xFF};
    case kModeDynamic:
        return {0xFF, 0xFF, 0x01, 0x01};
    default:
        return {0xFF, 0xFF, 0xFF, 0xFF};
    }
}

// Writes four addresses; false when one of them is not a dotted address.
struct TAddressAt { std::size_t At; const std::string* Text; };
// The addresses are checked and written one at a time, so on false the ones before the bad address
// are already in `out`; the callers then return a refusal and do not use `out`.
bool PutAddresses(TBytes& out, std::initializer_list<TAddressAt> addresses)
{
    for (const TAddressAt& a : addresses) {
        const std::optional<TIPv4Bytes> bytes = IPStrToBytes(*a.Text);
        if (!bytes)
            return false;
        PutBytes(out, a.At, *bytes);
    }
    return true;
}

// One 128-byte block: five 16-byte address texts filling bytes 0 to 79, the HTTP port at 80, 82
// and 84, then data port, MAC, echo word, device id and mode, and the name from 104 with at most
// 23 characters before its terminator.
void PutBin6801Block(TBytes& out, std::size_t at, const TDevInfo& d)
{
    PutText(out, at + 0, d.IP, kBlockTextWidth);
    PutText(out, at + 16, d.SubMask, kBlockTextWidth);
    PutText(out, at + 32, d.Gateway, kBlockTextWidth);
    PutText(out, at + 48, d.Dns1, kBlockTextWidth);
    PutText(out, at + 64, d.Dns2, kBlockTextWidth);
    for (std::size_t i = 0; i < 3; ++i)
        PutU16le(out, at + kBlockPortAt + 2 * i, d.HttpPort);
    PutU16le(out, at + kBlockDataPortAt, d.DataPort);
    PutBytes(out, at + kBlockMacAt, HexToBytes(d.Mac, 6));
    PutU16le(out, at + kBlockEchoAt, d.EchoWord);
    PutBytes(out, at + kBlockDevIdAt, HexToBytes(d.DevId, 7));
    PutU8(out, at + kBlockModeAt, d.IPMode == kModeFixed ? 0 : 1);
    PutTextZ(out, at + kBlockNameAt, d.Name, kBin6801BlockSize - kBlockNameAt);
}

// Up to six pairs of hexadecimal digits of either letter case; a pair that is not one gives 0.
std::array<std::uint8_t, 6> MacKeyBytes(std::string_view key)
{
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    std::array<std::uint8_t, 6> out{};
    // The loop stops after six bytes or when fewer than two characters remain; for example the key
    // "0a1B2" gives 0A 1B 00 00 00 00, the lone final '2' being ignored.
    for (std::size_t i = 0; i < out.size() && 2 * i + 1 < key.size(); ++i) {
        const int high = digit(key[2 * i]);
        const int low = digit(key[2 * i + 1]);
        if (high >= 0 && low >= 0)
            out[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return out;
}

} // namespace

// The first item is always the found record's MAC, so the device is addressed by the MAC it has
// now; `changed` records whether any item after it was added.
TSettingsCommand BuildSq610Settings(const TDevInfo& found, const TDevInfo& edited)
{
    TSq610Items items;
    items.Bytes(kSq610Mac, HexToBytes(found.Mac, 6));
    bool changed = false;
    // Returns false only for a changed address that does not parse; an unchanged one adds nothing
    // and passes even if it is malformed.
    const auto address = [&](std::uint8_t tag, const std::string& was, const std::string& now) {
        if (!DiffersNoCase(was, now))
            return true;
        const std::optional<TIPv4Bytes> bytes = IPStrToBytes(now);
        if (!bytes)
            return false;
        items.Bytes(tag, *bytes);
        changed = true;
        return true;
    };
    const auto text = [&](std::uint8_t tag, const std::string& was, const std::string& now, std::size_t width) {
        if (DiffersNoCase(was, now)) {
            items.Text(tag, now, width);
            changed = true;
        }
    };

    // A new MAC is sent, as a second MAC item, only when it differs and has at least six
    // characters.
    if (edited.Mac != found.Mac && edited.Mac.size() >= 6) {
        items.Bytes(kSq610Mac, HexToBytes(edited.Mac, 6));
        changed = true;
    }
    text(kSq610Name, found.Name, edited.Name, 16);
    // Items land in the datagram in the order of these calls; the checks short-circuit, so a bad
    // IP refuses before the mask and gateway are looked at.
    if (!address(kSq610IP, found.IP, edited.IP) || !address(kSq610Mask, found.SubMask, edited.SubMask)
        || !address(kSq610Gateway, found.Gateway, edited.Gateway))
        return Refused(ApplyOutcome::BadAddress);
    if (edited.HttpPort != found.HttpPort) {
        if (edited.HttpPort > kSq610MaxPort)
            return Refused(ApplyOutcome::PortTooLong);
        // Port 8080 becomes the text "8080"; port 80 becomes "80" followed by two zero bytes.
        items.Text(kSq610Port, DecimalText(edited.HttpPort), 4);
        changed = true;
    }
    text(kSq610DdnsUser, found.DdnsUser, edited.DdnsUser, 16);
    text(kSq610DdnsServer, found.DdnsServer, edited.DdnsServer, 30);
    if (edited.OuterPortFlag != found.OuterPortFlag) {
        // Only the flag's low byte is sent.
        const std::uint8_t flag = static_cast<std::uint8_t>(edited.OuterPortFlag & 0xFF);
        items.Bytes(kSq610OuterPortFlag, std::span<const std::uint8_t>(&flag, 1));
        changed = true;
    }
    text(kSq610DdnsPassword, found.DdnsPassword, edited.DdnsPassword, 16);
    if (!address(kSq610Dns1, found.Dns1, edited.Dns1) || !address(kSq610Dns2, found.Dns2, edited.Dns2))
        return Refused(ApplyOutcome::BadAddress);

    // A change of address mode alone is enough to send; every accepted command ends with the mode
    // item, changed or not.
    if (!changed && edited.IPMode == found.IPMode)
        return Refused(ApplyOutcome::NothingChanged);
    items.Bytes(kSq610Mode, Sq610ModeBytes(edited.IPMode));
    return {ApplyOutcome::Ok, {items.Take()}};
}

// Every field comes from the edited record whether it changed or not; only the first DNS server
// has a place.
TSettingsCommand BuildMoiSettings(const TDevInfo& edited, std::string_view account, std::string_view password)
{
    TBytes out(kMoiSettingsSize, 0);
    PutChars(out, 0, "MO_I");
    // The body length 61 at offset 15 counts bytes 23 to 83, so header and body together make the
    // 84 bytes.
    PutU16le(out, 4, kMoiSetCommand);
    PutU32le(out, kMoiBodyLengthAt, kMoiBodyLength);
    PutText(out, kMoiMacAt, edited.Mac, kMoiTextWidth);
    PutText(out, kMoiAccountAt, account, kMoiTextWidth);
    PutText(out, kMoiPasswordAt, password, kMoiTextWidth);
    if (!PutAddresses(out, {{kMoiIPAt, &edited.IP},
                            {kMoiMaskAt, &edited.SubMask},
                            {kMoiGatewayAt, &edited.Gateway},
                            {kMoiDnsAt, &edited.Dns1}}))
        return Refused(ApplyOutcome::BadAddress);
    // Big-endian here, unlike the little-endian command word and body length.
    PutU16be(out, kMoiPortAt, edited.HttpPort);
    return {ApplyOutcome::Ok, {std::move(out)}};
}

TSettingsCommand BuildUispSettings(const TDevInfo& found, const TDevInfo& edited)
{
    // The datagram is a byte copy of the device's saved answer, so it has that answer's length and
    // every byte not rewritten below keeps the device's own value.
    if (!found.RawReply)
        return Refused(ApplyOutcome::NoSavedAnswer);
    const TRawReply& saved = *found.RawReply;
    TBytes out(saved.begin(), saved.end());

    PutChars(out, 0, "uisp");
    PutBytes(out, kUispMacAt, HexToBytes(edited.Mac, 6));
    PutU16be(out, kUispPortAt, edited.HttpPort);
    if (!PutAddresses(out, {{kUispIPAt, &edited.IP},
                            {kUispGatewayAt, &edited.Gateway},
                            {kUispMaskAt, &edited.SubMask},
                            {kUispDns1At, &edited.Dns1},
                            {kUispDns2At, &edited.Dns2}}))
        return Refused(ApplyOutcome::BadAddress);
    PutU8(out, kUispMarkAt, 0x80);

    // The flags start from the saved byte and are only ORed, so bits already set stay set.
    // Example: saved 0x00 with UiTop1 1, UiMid2 2 and UiLow4 5 gives 0x80 | 0x20 | 0x05 = 0xA5.
    std::uint8_t flags = saved[kUispFlagsAt];
    if (edited.UiTop1 == 1)
        flags |= 0x80;
    flags |= static_cast<std::uint8_t>((static_cast<std::uint32_t>(edited.UiMid2) << 4) & 0xFF);
    flags |= static_cast<std::uint8_t>(edited.UiLow4 & 0x0F);
    PutU8(out, kUispFlagsAt, flags);

    // Starts from 0, not the saved byte: for fixed or any other mode the saved mode bits are
    // dropped and only UiLow3 remains; dynamic and PPPoE keep the saved bits and add 0x80 or 0x08.
    std::uint8_t mode = 0;
    if (edited.IPMode == kModeDynamic)
        mode = saved[kUispModeAt] | 0x80;
    else if (edited.IPMode == kModePppoe)
        mode = saved[kUispModeAt] | 0x08;
    mode |= static_cast<std::uint8_t>(edited.UiLow3 & 0x07);
    PutU8(out, kUispModeAt, mode);

    // The five zero-terminated texts; one that reaches the end of the answer ends there.
    const std::size_t start = 8 + std::size_t{saved[kUispTextsOffsetAt]};
    std::vector<std::string> texts;
    // Five texts are always collected: once `at` passes the end, each remaining text comes out
    // empty.
    for (std::size_t at = start; texts.size() < kUispTextCount;) {
        std::string text;
        while (at < saved.size() && saved[at] != 0)
            text.push_back(static_cast<char>(saved[at++]));
        ++at;
        texts.push_back(std::move(text));
    }
    // Texts 0 and 3 keep what was read; text 1 is emptied, text 2 becomes the DDNS server and text
    // 4 an update request carrying the DDNS account, port and address.
    texts[1].clear();
    texts[2] = edited.DdnsServer;
    texts[4] = "GET /api/userip.asp?username=" + edited.DdnsUser + "&userpwd=" + edited.DdnsPassword
        + "&tcpport=" + DecimalText(edited.HttpPort) + "&lanip=" + edited.IP + "&\r\n\r\n";

    // Each text needs its length plus a terminator; for example texts of 10, 0, 15, 5 and 80
    // characters need 115 bytes, ending at 183 from a start of 68. A total running past the end is
    // refused rather than cut.
    std::size_t needed = 0;
    for (const std::string& text : texts)
        needed += text.size() + 1;
    if (start + needed > out.size())
        return Refused(ApplyOutcome::TextRegionFull);
    // Bytes after the last terminator keep the saved answer's old content.
    std::size_t at = start;
    for (const std::string& text : texts) {
        PutChars(out, at, text);
        at += text.size();
        PutU8(out, at++, 0);
    }
    return {ApplyOutcome::Ok, {std::move(out)}};
}

TBytes BuildBin6801Settings(const TDevInfo& found, const TDevInfo& edited)
{
    TBytes out(kBin6801SettingsSize, 0);
    PutU8(out, 0, 0x10);
    PutU8(out, 1, 0x10);
    PutU8(out, 2, 0x02);
    PutU8(out, 3, 0x0F);
    // The length word at 6 counts the two blocks, 256 bytes; bytes 4 and 5 stay zero, and the
    // blocks end at 8 + 256 = 264.
    PutU16le(out, 6, static_cast<std::uint16_t>(2 * kBin6801BlockSize));
    PutBin6801Block(out, kBin6801FoundAt, found);
    PutBin6801Block(out, kBin6801EditedAt, edited);
    return out;
}

TBytes BuildSetNetworkRequest(const TDevInfo& edited, std::string_view account, std::string_view password)
{
    TBytes out(kSetNetworkRequestSize, 0);
    PutChars(out, 0, "DH");
    PutU8(out, 2, 0x02);
    PutU8(out, 3, 0x01);
    PutTextZ(out, 4, edited.IP, kSeriesTextRoom);
    PutTextZ(out, 20, edited.SubMask, kSeriesTextRoom);
    PutTextZ(out, 36, edited.Gateway, kSeriesTextRoom);
    PutTextZ(out, 52, edited.Dns1, kSeriesTextRoom);
    PutTextZ(out, 68, edited.Dns2, kSeriesTextRoom);
    // The MAC bytes come from MacKey, not from the Mac text.
    PutBytes(out, kSeriesMacAt, MacKeyBytes(edited.MacKey));
    PutU16le(out, kSeriesPortAt, edited.HttpPort);
    PutTextZ(out, kSeriesNameAt, edited.Name, 80);
    PutTextZ(out, kSeriesVersionAt, edited.Version, 32);
    PutTextZ(out, kSeriesAccountAt, account, 32);
    PutTextZ(out, kSeriesPasswordAt, password, 33);
    PutU8(out, kSeriesModeAt, edited.IPMode == kModeFixed ? 0 : 1);
    return out;
}

SetNetworkAnswer CheckSetNetworkAnswer(std::span<const std::uint8_t> datagram)
{
    if (datagram.size() > kSetNetworkAnswerMax)
        return SetNetworkAnswer::NotAnAnswer; // too long for the answer buffer: dropped whole
    const TDatagram d(datagram);
    // The request itself fails the 0x08 check, since its fourth byte is 0x01, so it reads as
    // NotAnAnswer.
    if (d.Size() < 4 || !d.BeginsWith("DH") || d.U8(2) != 0x02 || d.U8(3) != 0x08)
        return SetNetworkAnswer::NotAnAnswer;
    // A recognized answer too short to reach offset 324 reads the value as 0 and so counts as
    // Refused, not as NotAnAnswer.
    return d.U32le(kSeriesResultAt) == kSeriesAccepted ? SetNetworkAnswer::Accepted : SetNetworkAnswer::Refused;
}

} // namespace ipcam
