// The settings commands of the binary families: the SQ610 item list, MO_I, uisp (built on the
// device's last uiv2 answer), the 0x10 0x10 command with its two settings blocks, and the
// camera-series request.

#include "binary_answers.h"
#include "settings_fields.h"

#include <QList>

#include <array>

namespace ipcam::devsim {

namespace {

// toUpper applies to the digits only, so 31 gives "0x1F".
QString Hex8(int value) { return "0x" + QString("%1").arg(value, 2, 16, QChar('0')).toUpper(); }

// ---- SQ610 -----------------------------------------------------------------------------------

constexpr int kSq610Size = 256;
// The first item follows "SQ610" at offset 5 and must be the target's MAC item (tag 0x10, length
// 6), so the changed items begin at 13.
constexpr int kSq610FirstItemAt = 5;
// The address-mode item always ends the list, whatever came before it.
constexpr std::uint8_t kSq610ModeTag = 0x1F;

// The items that may follow the target's MAC item, in the order they must come.
struct TSq610Item {
    // Length is the exact value length an item must declare; Name is used only in problem texts.
    std::uint8_t Tag;
    int Length;
    const char* Name;
};
// The order is not the answer's: the DDNS server comes before the password. The reader only
// searches forward, so items may be left out but none may come back.
constexpr std::array<TSq610Item, 12> kSq610Items = {{
    {0x10, 6, "MAC"}, {0x20, 16, "name"}, {0x11, 4, "IP"}, {0x12, 4, "mask"}, {0x13, 4, "gateway"},
    {0x14, 4, "HTTP port"}, {0x22, 16, "DDNS user"}, {0x25, 30, "DDNS server"}, {0x26, 1, "outer-port flag"},
    {0x23, 16, "DDNS password"}, {0x24, 4, "DNS 1"}, {0x28, 4, "DNS 2"},
}};

// Reads the value of one optional item (`b` at its value) into the change; an item is sent only
// for a changed value, so one that repeats the device's value is a problem too.
void ReadSq610Item(const TCommandBytes& b, int at, const TSq610Item& item, const TSimDevice& d, TSettingsReading& r)
{
    const auto repeats = [&r, &item] {
        r.Problems.append(QString("the %1 item repeats the device's value").arg(item.Name));
    };
    const auto text = [&](const QByteArray& current, std::optional<QByteArray>& into) {
        // A field with bytes after its zero is reported, but its text is still taken as the
        // change.
        if (!b.TextField(at, item.Length))
            r.Problems.append(QString("the %1 item has bytes after its text's zero byte").arg(item.Name));
        into = b.Text(at, item.Length);
        if (EqualNoCase(*into, current))
            repeats();
    };
    const auto address = [&](const QHostAddress& current, std::optional<QHostAddress>& into) {
        // The change is set before the comparison, so a repeated address is still recorded.
        into = b.Address(at);
        if (into->isEqual(current))
            repeats();
    };
    switch (item.Tag) {
    // The MAC item yields only a problem; no change is set for it.
    case 0x10:
        r.Problems.append(
            QString("changes the MAC to %1, which the device keeps").arg(QString(b.Bytes(at, 6).toHex())));
        break;
    case 0x20: text(d.Name, r.Change.Name); break;
    case 0x11: address(d.IP, r.Change.IP); break;
    case 0x12: address(d.SubMask, r.Change.SubMask); break;
    case 0x13: address(d.Gateway, r.Change.Gateway); break;
    case 0x14: {
        // The port as decimal text of at most four characters.
        const QByteArray digits = b.Text(at, 4);
        // A value that is not a port leaves HttpPort empty; the repeat check runs only for a valid
        // port in a clean field.
        r.Change.HttpPort = DecimalPort(digits);
        if (!r.Change.HttpPort || !b.TextField(at, 4))
            r.Problems.append(QString("the HTTP port item %1 is not one to four digits of a port, then zero bytes")
                                  .arg(Quoted(b.Bytes(at, 4))));
        else if (*r.Change.HttpPort == d.HttpPort)
            repeats();
        break;
    }
    case 0x22: text(d.DdnsUser, r.Change.DdnsUser); break;
    case 0x25: text(d.DdnsServer, r.Change.DdnsServer); break;
    case 0x26:
        r.Change.OuterPortFlag = b.U8(at);
        // The answer wrote only the flag's low byte, so that byte is what the item is compared
        // with.
        if (*r.Change.OuterPortFlag == (d.OuterPortFlag & 0xFF))
            repeats();
        break;
    case 0x23: text(d.DdnsPassword, r.Change.DdnsPassword); break;
    case 0x24: address(d.Dns1, r.Change.Dns1); break;
    case 0x28: address(d.Dns2, r.Change.Dns2); break;
    }
}

std::optional<TAddressMode> Sq610Mode(const TCommandBytes& b, int at)
{
    // Read little-endian, the bytes 01 01 FF FF become 0xFFFF0101, hence the constants below.
    const std::uint32_t value = b.U32le(at); // bytes 0 to 3 of the value, first byte lowest
    switch (value) {
    case 0xFFFF0101: return TAddressMode::Pppoe; // 01 01 FF FF
    case 0x0101FFFF: return TAddressMode::Dhcp;  // FF FF 01 01
    case 0xFFFFFFFF: return TAddressMode::Fixed; // FF FF FF FF
    default: return std::nullopt;
    }
}

// ---- MO_I ------------------------------------------------------------------------------------

constexpr int kMoiSize = 84;
constexpr int kMoiTextWidth = 13;
// Three 13-byte text fields fill 27 to 65; the four addresses follow at 66 and the big-endian port
// at 82 ends at 84, the command's size.
constexpr int kMoiMacAt = 27;
constexpr int kMoiAccountAt = 40;
constexpr int kMoiPasswordAt = 53;

// ---- uisp ------------------------------------------------------------------------------------

constexpr int kUispSize = 520;
constexpr int kUispTextCount = 5;

// The zero-terminated texts of a uiv2 answer from `at`; one that reaches the end ends there.
QList<QByteArray> UiTexts(const QByteArray& answer, int at)
{
    // Always five texts: once `at` passes the end, each further text comes out empty.
    QList<QByteArray> texts;
    while (texts.size() < kUispTextCount) {
        QByteArray text;
        while (at < answer.size() && answer[at] != '\0')
            text.append(answer[at++]);
        ++at;
        texts.append(text);
    }
    return texts;
}

// ---- camera series ---------------------------------------------------------------------------

constexpr int kSeriesRequestSize = 324;

} // namespace

TSettingsReading ReadSq610Settings(const TSimDevices& devices, QByteArrayView datagram)
{
    // "SQ610", the target's MAC item, the changed items in their order, the address-mode item,
    // zero bytes to 256.
    TSettingsReading r;
    r.What = "SQ610 settings";
    const TCommandBytes b(datagram);
    // Without the MAC item at 5 the reading has no device and no problems.
    if (b.U8(kSq610FirstItemAt) != 0x10 || b.U8(kSq610FirstItemAt + 1) != 6)
        return r;
    const std::optional<int> index = devices.FindByMac(TFamily::Sq610, b.Mac(kSq610FirstItemAt + 2));
    if (!index)
        return r;
    r.Device = *index;
    const TSimDevice& d = devices.At(*index);
    // A wrong size is reported but the items are still read.
    if (b.Size() != kSq610Size)
        r.Problems.append(QString("is %1 bytes long, not %2").arg(b.Size()).arg(kSq610Size));

    int at = kSq610FirstItemAt + 8;
    std::size_t next = 0; // the first item of the list that may still come
    // Whether any changed item came before the mode item; with none, a mode equal to the device's
    // means the command changes nothing.
    bool optional = false;
    for (;;) {
        const std::uint8_t tag = b.U8(at);
        const int length = b.U8(at + 1);
        // At offset 256 or a zero tag the list has ended without its mode item.
        if (at >= kSq610Size || tag == 0) {
            r.Problems.append(QString("ends at offset %1 without an address-mode item").arg(at));
            return r;
        }
        if (tag == kSq610ModeTag) {
            const std::optional<TAddressMode> mode = Sq610Mode(b, at + 2);
            if (length != 4)
                r.Problems.append(
                    QString("the address-mode item at offset %1 is %2 bytes long, not 4").arg(at).arg(length));
            else if (!mode)
                r.Problems.append(
                    QString("the address-mode item %1 is none of 01 01 FF FF, FF FF 01 01 and FF FF FF FF")
                        .arg(QString(b.Bytes(at + 2, 4).toHex(' '))));
            else if (!optional && *mode == d.Mode)
                r.Problems.append("changes nothing, so it should not have been sent");
            // Stored even after a length or value problem, and empty when the value was none of
            // the three.
            r.Change.Mode = mode;
            if (!b.Zero(at + 2 + length, kSq610Size - (at + 2 + length)))
                r.Problems.append("has bytes other than zero after the address-mode item");
            return r;
        }
        // Searching from `next` skips list items left out; not finding the tag means it is unknown
        // or comes before an item already read, e.g. the DDNS user (position 6) after the DDNS
        // server (position 7).
        std::size_t position = next;
        while (position < kSq610Items.size() && kSq610Items[position].Tag != tag)
            ++position;
        if (position == kSq610Items.size()) {
            r.Problems.append(
                QString("item %1 at offset %2 is unknown, repeated or out of order").arg(Hex8(tag)).arg(at));
            return r;
        }
        const TSq610Item& item = kSq610Items[position];
        // The length must match the item's and its value must end by byte 256.
        if (length != item.Length || at + 2 + length > kSq610Size) {
            r.Problems.append(QString("the %1 item at offset %2 is %3 bytes long, not %4")
                                  .arg(item.Name).arg(at).arg(length).arg(item.Length));
            return r;
        }
        ReadSq610Item(b, at + 2, item, d, r);
        optional = true;
        // The next item must lie after this one in the list, so a repeat is also refused.
        next = position + 1;
        at += 2 + length;
    }
}

TSettingsReading ReadMoiSettings(const TSimDevices& devices, QByteArrayView datagram)
{
    TSettingsReading r;
    r.What = "MO_I settings";
    const TCommandBytes b(datagram);
    // The device is named by its MAC text as it reports it (at most 13 characters).
    const QByteArray mac = b.Text(kMoiMacAt, kMoiTextWidth);
    // The last device of the family with that MAC text wins; with none, Device stays negative and
    // the reading ends.
    for (const int i : devices.OfFamily(TFamily::Moi))
        if (devices.At(i).Mac.left(kMoiTextWidth) == mac)
            r.Device = i;
    if (r.Device < 0)
        return r;
    const TSimDevice& d = devices.At(r.Device);

    if (b.Size() != kMoiSize)
        r.Problems.append(QString("is %1 bytes long, not %2").arg(b.Size()).arg(kMoiSize));
    // 61 is 84 less the 23-byte header; operation 2 at 4, zeros at 6 to 14 and 19 to 26.
    if (b.U16le(4) != 2 || !b.Zero(6, 9) || b.U32le(15) != 61 || !b.Zero(19, 8))
        r.Problems.append(QString("the header %1 is not \"MO_I\", operation 2, zeros, body length 61, zeros")
                              .arg(QString(b.Bytes(0, 27).toHex(' '))));
    for (const int at : {kMoiMacAt, kMoiAccountAt, kMoiPasswordAt})
        if (!b.TextField(at, kMoiTextWidth))
            r.Problems.append(QString("the text field at offset %1 has bytes after its text's zero byte").arg(at));
    // No DNS 2 in this command; Dns2 is left unset.
    r.Change.IP = b.Address(66);
    r.Change.SubMask = b.Address(70);
    r.Change.Gateway = b.Address(74);
    r.Change.Dns1 = b.Address(78);
    r.Change.HttpPort = b.U16be(82);
    if (*r.Change.HttpPort == 0)
        r.Problems.append("the HTTP port is 0");
    // A wrong account is a flag of its own, not a problem; both texts are compared exactly, cut at
    // 13 like the fields.
    r.WrongAccount = b.Text(kMoiAccountAt, kMoiTextWidth) != d.AuthUser.left(kMoiTextWidth)
        || b.Text(kMoiPasswordAt, kMoiTextWidth) != d.AuthPassword.left(kMoiTextWidth);
    return r;
}

TSettingsReading ReadUispSettings(const TSimDevices& devices, QByteArrayView datagram)
{
    // The device's last uiv2 answer with "uisp" for its magic, the new settings, byte 44 set to
    // 0x80, the flag bytes, and three of its five texts rewritten; every other byte as it was.
    TSettingsReading r;
    r.What = "uiv2 uisp settings";
    const TCommandBytes b(datagram);
    const std::optional<int> index = devices.FindByMac(TFamily::Uiv2, b.Mac(8));
    if (!index)
        return r;
    r.Device = *index;
    const TSimDevice& d = devices.At(*index);
    // The size check ends the reading here because the comparison below writes a 520-byte image by
    // index.
    if (b.Size() != kUispSize) {
        r.Problems.append(QString("is %1 bytes long, not %2").arg(b.Size()).arg(kUispSize));
        return r;
    }
    // Rebuilt from the device's present settings, so the settings must not have changed since the
    // uiv2 answer was sent.
    const QByteArray saved = Uiv2Answer(d);

    r.Change.HttpPort = b.U16be(14);
    if (*r.Change.HttpPort == 0)
        r.Problems.append("the HTTP port is 0");
    r.Change.IP = b.Address(16);
    r.Change.Gateway = b.Address(20);
    r.Change.SubMask = b.Address(24);
    r.Change.Dns1 = b.Address(28);
    r.Change.Dns2 = b.Address(32);

    // Byte 54: fixed mode keeps only the low three bits; the dynamic and PPPoE modes keep the
    // saved byte and set their bit. The device reads it as its answer is read: bit 7 dynamic,
    // else bit 3 PPPoE, else fixed.
    const auto savedMode = static_cast<std::uint8_t>(saved[54]);
    const std::uint8_t low3 = static_cast<std::uint8_t>(d.UiLow3 & 0x07);
    const std::uint8_t mode = b.U8(54);
    // For a fixed device with UiLow3 5, the saved byte is 0x05 and the accepted bytes are 0x05,
    // 0x85 and 0x0D.
    if (mode != low3 && mode != (savedMode | 0x80 | low3) && mode != (savedMode | 0x08 | low3))
        r.Problems.append(QString("byte 54 is %1, not %2 (fixed), %3 (dynamic) or %4 (PPPoE)")
                              .arg(Hex8(mode), Hex8(low3), Hex8(savedMode | 0x80 | low3),
                                   Hex8(savedMode | 0x08 | low3)));
    // Bit 7 is tested first, so a byte with both bits counts as dynamic.
    r.Change.Mode = (mode & 0x80) ? TAddressMode::Dhcp : (mode & 0x08) ? TAddressMode::Pppoe : TAddressMode::Fixed;

    QByteArray expected = saved;
    expected.replace(0, 4, "uisp");
    // Bytes 14 to 35 are taken from the request itself, so any port and addresses pass the
    // comparison.
    expected.replace(14, 22, datagram.sliced(14, 22).toByteArray()); // port and the five addresses, read above
    // The answer leaves byte 44 zero; the request must set it to 0x80.
    expected[44] = char(0x80);
    expected[53] = char(static_cast<std::uint8_t>(saved[53]) | (d.UiTop1 ? 0x80 : 0) | (d.UiMid2 & 0x03) << 4
                        | (d.UiLow4 & 0x0F));
    expected[54] = char(mode);
    // The same rule as the answer: the texts start at 8 plus byte 52.
    const int textsAt = 8 + static_cast<std::uint8_t>(saved[52]);
    QList<QByteArray> texts = UiTexts(saved, textsAt);
    // Texts 0 and 3 stay as saved; the DDNS request is rebuilt with the new port and IP.
    texts[1].clear();
    texts[2] = d.DdnsServer;
    texts[4] = "GET /api/userip.asp?username=" + d.DdnsUser + "&userpwd=" + d.DdnsPassword + "&tcpport="
        + QByteArray::number(*r.Change.HttpPort) + "&lanip=" + DottedText(*r.Change.IP) + "&\r\n\r\n";
    int at = textsAt;
    // Writing over the saved image keeps any bytes after the last zero written, e.g. the tail of a
    // longer old request.
    for (const QByteArray& text : texts) {
        for (const char c : text + '\0')
            if (at < kUispSize)
                expected[at++] = c;
    }
    // Every byte must match; DifferingOffsets names where they do not.
    if (datagram != expected)
        r.Problems.append(QString("differs from the device's last answer with the new settings at offsets %1")
                              .arg(DifferingOffsets(datagram, expected)));
    return r;
}

TSettingsReading ReadBin6801Settings(const TSimDevices& devices, QByteArrayView datagram)
{
    // An 8-byte header, the block of the device's settings as the finder found them, the block
    // of the settings wanted.
    constexpr int kFoundAt = 8;
    // The wanted block starts at 136, so the command is 264 bytes.
    constexpr int kEditedAt = kFoundAt + kBin6801BlockSize;
    TSettingsReading r;
    r.What = "BIN6801 settings";
    const TCommandBytes b(datagram);
    const std::optional<int> index = devices.FindByMac(TFamily::Bin6801, b.Mac(kFoundAt + kBin6801BlockMacAt));
    if (!index)
        return r;
    r.Device = *index;
    const TSimDevice& d = devices.At(*index);

    if (b.Size() != kEditedAt + kBin6801BlockSize)
        r.Problems.append(QString("is %1 bytes long, not %2").arg(b.Size()).arg(kEditedAt + kBin6801BlockSize));
    // Bytes 6 and 7, 00 01, read little-endian as 256, the two blocks.
    if (b.Bytes(0, 8) != QByteArray::fromHex("1010020f00000001"))
        r.Problems.append(
            QString("the header %1 is not 10 10 02 0f 00 00 00 01").arg(QString(b.Bytes(0, 8).toHex(' '))));
    const QByteArray current = Bin6801SettingsBlock(d);
    // The found block must equal the device's present block byte for byte.
    if (b.Bytes(kFoundAt, kBin6801BlockSize) != current)
        r.Problems.append(QString("the block of the found settings differs from the device's at block offsets %1")
                              .arg(DifferingOffsets(b.Bytes(kFoundAt, kBin6801BlockSize), current)));

    const int e = kEditedAt;
    const auto address = [&](int offset, const char* name, std::optional<QHostAddress>& into) {
        into = DottedAddress(b.Text(e + offset, 16));
        if (!into || !b.TextField(e + offset, 16))
            r.Problems.append(QString("the wanted %1 %2 is not a dotted IPv4 address in a 16-byte text field")
                                  .arg(name, Quoted(b.Bytes(e + offset, 16))));
    };
    address(0, "IP", r.Change.IP);
    address(16, "mask", r.Change.SubMask);
    address(32, "gateway", r.Change.Gateway);
    address(48, "DNS 1", r.Change.Dns1);
    address(64, "DNS 2", r.Change.Dns2);
    r.Change.HttpPort = b.U16le(e + 80);
    // All three port words must be one nonzero port.
    if (*r.Change.HttpPort == 0 || b.U16le(e + 82) != *r.Change.HttpPort || b.U16le(e + 84) != *r.Change.HttpPort)
        r.Problems.append(QString("the wanted HTTP port words are %1, %2 and %3, not one port three times")
                              .arg(b.U16le(e + 80)).arg(b.U16le(e + 82)).arg(b.U16le(e + 84)));
    // The device keeps its data port, MAC, echo word and device id: the wanted block repeats them.
    if (b.Bytes(e + 86, 17) != current.mid(86, 17))
        r.Problems.append(
            QString("the wanted block changes the data port, MAC, echo word or device id (block offsets %1)")
                .arg(DifferingOffsets(b.Bytes(e + 86, 17), current.mid(86, 17), 86)));
    if (b.U8(e + 103) > 1)
        r.Problems.append(QString("the wanted mode byte is %1, neither 0 nor 1").arg(b.U8(e + 103)));
    // Only != 0 is passed on, so a byte above 1 is reported yet still counts as not fixed.
    r.Change.Mode = ModeFromNotFixedFlag(b.U8(e + 103) != 0, d.Mode);
    if (!b.TerminatedText(e + 104, 24))
        r.Problems.append("the wanted name is not a zero-terminated text within 24 bytes");
    // Read even when it is not terminated within its room.
    r.Change.Name = b.Text(e + 104, 24);
    return r;
}

TSettingsReading ReadSeriesSettings(const TSimDevices& devices, QByteArrayView datagram)
{
    // "DH" 0x02 0x01 and the settings wanted, texts zero-terminated within their room.
    TSettingsReading r;
    r.What = "SERIES settings";
    const TCommandBytes b(datagram);
    // The MAC at 84, where the search answer put it.
    const std::optional<int> index = devices.FindByMac(TFamily::Series, b.Mac(84));
    if (!index)
        return r;
    r.Device = *index;
    const TSimDevice& d = devices.At(*index);

    if (b.Size() != kSeriesRequestSize)
        r.Problems.append(QString("is %1 bytes long, not %2").arg(b.Size()).arg(kSeriesRequestSize));
    // The text is returned even when its field is reported.
    const auto text = [&](int at, int room, const char* name) {
        if (!b.TerminatedText(at, room))
            r.Problems.append(QString("the %1 at offset %2 is not a zero-terminated text within %3 bytes")
                                  .arg(name)
                                  .arg(at)
                                  .arg(room));
        return b.Text(at, room);
    };
    const auto address = [&](int at, const char* name, std::optional<QHostAddress>& into) {
        const QByteArray value = text(at, 16, name);
        into = DottedAddress(value);
        if (!into)
            r.Problems.append(QString("the %1 %2 is not a dotted IPv4 address").arg(name, Quoted(value)));
    };
    address(4, "IP", r.Change.IP);
    address(20, "mask", r.Change.SubMask);
    address(36, "gateway", r.Change.Gateway);
    address(52, "DNS 1", r.Change.Dns1);
    address(68, "DNS 2", r.Change.Dns2);
    r.Change.HttpPort = b.U16le(90);
    if (*r.Change.HttpPort == 0)
        r.Problems.append("the HTTP port is 0");
    // Where the search answer held the device id, the request must hold zeros.
    if (!b.Zero(92, 32))
        r.Problems.append("bytes 92 to 123 are not zero");
    r.Change.Name = text(124, 80, "name");
    // The version goes back as the finder read it from the search answer (16 bytes).
    const QByteArray version = text(204, 32, "version");
    // The answer's version field is 16 bytes, so only that much of the device's version can come
    // back.
    if (version != d.Version.left(16))
        r.Problems.append(
            QString("the version %1 is not the device's %2").arg(Quoted(version), Quoted(d.Version.left(16))));
    const QByteArray account = text(236, 32, "account");
    // The password's 33 bytes end at 300, right before the mode byte at 301.
    const QByteArray password = text(268, 33, "password");
    if (b.U8(301) > 1)
        r.Problems.append(QString("the mode byte is %1, neither 0 nor 1").arg(b.U8(301)));
    r.Change.Mode = ModeFromNotFixedFlag(b.U8(301) != 0, d.Mode);
    // In the search answer byte 302 carried SeriesIgnore; here it and the rest up to 323 must be
    // zero.
    if (!b.Zero(302, 22))
        r.Problems.append("bytes 302 to 323 are not zero");
    // Unlike MO_I, the full account and password are compared, with no cut.
    r.WrongAccount = account != d.AuthUser || password != d.AuthPassword;
    return r;
}

} // namespace ipcam::devsim
