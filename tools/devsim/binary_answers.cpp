/*
 * Builds the byte images of the simulated device's binary answers, each in a zero-filled
 * TAnswerBytes of fixed size, so bytes never written stay zero and a field that would run past the
 * end is cut there. Local helpers lay down the pieces the answers share: a view of the six MAC
 * bytes, an SQ610 tag and length pair, the MO_I version quad, and the 0x10 0x10 header with its
 * 128-byte settings block. The three 0x10 0x10 answers all go through the one block writer, so the
 * MAC sits at the same block offset in each. The settings readers rebuild some of these answers to
 * compare requests against them.
 */
#include "binary_answers.h"

#include "answer_bytes.h"

#include <QList>

#include <algorithm>

namespace ipcam::devsim {

namespace {

// QByteArrayView does not own its bytes: the view points into d.MacBytes and must not outlive the
// device.
QByteArrayView MacView(const TSimDevice& d)
{
    return QByteArrayView(reinterpret_cast<const char*>(d.MacBytes.data()), 6);
}

// ---- SQ610 -----------------------------------------------------------------------------------

constexpr int kSq610Size = 256;

// An item: tag at `at`, its length at `at` + 1, the value from `at` + 2.
void Sq610Item(TAnswerBytes& out, int at, std::uint8_t tag, std::uint8_t length)
{
    // Only the tag and length are written; the caller puts the value at `at` + 2, so the next item
    // starts at `at` + 2 + length, e.g. the MAC item at 5 with length 6 fills 5 to 12 and the name
    // item follows at 13.
    out.U8(at, tag);
    out.U8(at + 1, length);
}

// ---- MO_I ------------------------------------------------------------------------------------

constexpr int kMoiHeaderSize = 23;

// Two dotted quads joined by ":", as checked when the file was read.
void MoiVersion(TAnswerBytes& out, int at, const QByteArray& version)
{
    const QList<QByteArray> halves = version.split(':');
    for (int half = 0; half < 2; ++half) {
        const QList<QByteArray> parts = halves.value(half).split('.');
        for (int i = 0; i < 4; ++i)
            out.U8(at + 4 * half + i, static_cast<std::uint8_t>(parts.value(i).toUInt()));
    }
}

// ---- uiv2 ------------------------------------------------------------------------------------

constexpr int kUiv2Size = 520;

// ---- 0x10 0x10 -------------------------------------------------------------------------------

constexpr int kBin6801HeaderSize = 8;

void Bin6801Header(TAnswerBytes& out, std::uint16_t command, std::uint16_t carried)
{
    // Called after the buffer's size is fixed, since the length word at 6 is that size less the 8
    // header bytes: the 140-byte query answer carries 132.
    out.U8(0, 0x10);
    out.U8(1, 0x10);
    out.U16le(2, command);
    out.U16le(4, carried);
    out.U16le(6, static_cast<std::uint16_t>(out.Size() - kBin6801HeaderSize));
}

// The device's settings as a 128-byte block starting at `b`.
void Bin6801Block(TAnswerBytes& out, int b, const TSimDevice& d)
{
    out.Text(b + 0, 16, DottedText(d.IP));
    out.Text(b + 16, 16, DottedText(d.SubMask));
    out.Text(b + 32, 16, DottedText(d.Gateway));
    out.Text(b + 48, 16, DottedText(d.Dns1));
    out.Text(b + 64, 16, DottedText(d.Dns2));
    // The same port three times; ReadBin6801Settings wants the wanted block to repeat one port in
    // all three words.
    out.U16le(b + 80, d.HttpPort);
    out.U16le(b + 82, d.HttpPort);
    out.U16le(b + 84, d.HttpPort);
    out.U16le(b + 86, d.DataPort);
    // Block offsets 88 to 93, between the data port at 86 and the echo word at 94.
    out.Bytes(b + kBin6801BlockMacAt, MacView(d));
    out.U16le(b + 94, d.EchoWord);
    // The hex text is decoded and its first seven bytes fill 96 to 102; a shorter id leaves zeros
    // there.
    out.Bytes(b + 96, QByteArray::fromHex(d.DevId).left(7));
    // 0 only for the fixed mode; both other modes give 1.
    out.U8(b + 103, d.Mode == TAddressMode::Fixed ? 0 : 1);
    out.Text(b + 104, 23, d.Name); // zero-terminated within its 24 bytes
}

} // namespace

QByteArray Sq610Answer(const TSimDevice& d)
{
    // Each item begins where the previous value ends, two bytes of tag and length plus its length.
    TAnswerBytes out(kSq610Size);
    out.Text(0, 5, "SQ610");
    Sq610Item(out, 5, 0x10, 6);
    out.Bytes(7, MacView(d));
    Sq610Item(out, 13, 0x20, 16);
    out.Text(15, 16, d.Name);
    Sq610Item(out, 31, 0x21, 16);
    out.Text(33, 16, d.Version);
    Sq610Item(out, 49, 0x11, 4);
    out.Address(51, d.IP);
    Sq610Item(out, 55, 0x12, 4);
    out.Address(57, d.SubMask);
    Sq610Item(out, 61, 0x13, 4);
    out.Address(63, d.Gateway);
    Sq610Item(out, 67, 0x14, 4);
    out.U16le(69, d.HttpPort); // a 16-bit number in a 4-byte item
    Sq610Item(out, 73, 0x1F, 4);
    // Address mode: PPPoE 01 01 FF FF, dynamic FF FF 01 01, fixed FF FF FF FF.
    out.U8(75, d.Mode == TAddressMode::Pppoe ? 0x01 : 0xFF);
    out.U8(76, d.Mode == TAddressMode::Pppoe ? 0x01 : 0xFF);
    out.U8(77, d.Mode == TAddressMode::Dhcp ? 0x01 : 0xFF);
    out.U8(78, d.Mode == TAddressMode::Dhcp ? 0x01 : 0xFF);
    Sq610Item(out, 79, 0x22, 16);
    out.Text(81, 16, d.DdnsUser);
    Sq610Item(out, 97, 0x23, 16);
    out.Text(99, 16, d.DdnsPassword);
    Sq610Item(out, 115, 0x24, 4);
    out.Address(117, d.Dns1);
    Sq610Item(out, 121, 0x28, 4);
    out.Address(123, d.Dns2);
    // The 30-byte DDNS server item fills 127 to 158, so the one-byte flag item sits at 159.
    Sq610Item(out, 127, 0x25, 30);
    out.Text(129, 30, d.DdnsServer);
    Sq610Item(out, 159, 0x26, 1);
    out.U8(161, static_cast<std::uint8_t>(d.OuterPortFlag));
    // Offset 162: a zero tag ends the list; zeros up to 256.
    return out.Data();
}

QByteArray MoiAnswer(const TSimDevice& d)
{
    // A 64-byte body makes an 87-byte answer, so the writes from b + 64 below fall outside it and
    // are dropped.
    TAnswerBytes out(kMoiHeaderSize + d.MoiBodyLength);
    out.Text(0, 4, "MO_I");
    out.U16le(4, 1); // search answer
    // Offsets 6 to 14 stay zero and the body length goes at 15; the settings command is checked
    // against the same header layout.
    out.U32le(15, static_cast<std::uint32_t>(d.MoiBodyLength));
    const int b = kMoiHeaderSize;
    // The MAC text cut at 13 characters; ReadMoiSettings matches a request's MAC against this same
    // cut.
    out.Text(b + 0, 13, d.Mac);
    out.Text(b + 13, 21, d.Name);
    out.Address(b + 34, d.IP);
    out.Address(b + 38, d.SubMask);
    out.Address(b + 42, d.Gateway);
    out.Address(b + 46, d.Dns1);
    out.Address(b + 50, d.Dns2); // not read by the finder
    MoiVersion(out, b + 54, d.Version);
    // Big-endian here, unlike the little-endian port of the 0x10 0x10 and camera-series answers.
    out.U16be(b + 62, d.HttpPort);
    // Offsets from 64 exist only in the 65- and 195-byte bodies; the writes are cut otherwise.
    out.U8(b + 64, d.Mode == TAddressMode::Dhcp ? 1 : 0);
    out.Text(b + 65, 64, d.DdnsServer); // zero-terminated within 65 bytes
    // Offsets 130 to 193, inside the 195-byte body.
    out.Text(b + 130, 64, d.DdnsUser);
    return out.Data();
}

QByteArray Uiv2Answer(const TSimDevice& d)
{
    TAnswerBytes out(kUiv2Size);
    out.Text(0, 4, "uiv2");
    // For "1A-2B", left(2) is "1A" and mid(3, 2) is "2B", decoded to the bytes 0x1A 0x2B at 4 and
    // 5.
    out.Bytes(4, QByteArray::fromHex(d.Version.left(2) + d.Version.mid(3, 2))); // "1A-2B"
    out.Bytes(8, MacView(d));
    out.U16be(14, d.HttpPort);
    out.Address(16, d.IP);
    out.Address(20, d.Gateway);
    out.Address(24, d.SubMask);
    out.Address(28, d.Dns1);
    out.Address(32, d.Dns2);
    // The text list's offset counted from byte 8; ReadUispSettings reads it back from this byte.
    out.U8(52, static_cast<std::uint8_t>(d.UiTextsAt));
    // Bit 7 from UiTop1, bits 4 and 5 from UiMid2, bits 0 to 3 from UiLow4: true, 2 and 5 give
    // 0x80 | 0x20 | 0x05 = 0xA5.
    out.U8(53, static_cast<std::uint8_t>((d.UiTop1 ? 0x80 : 0) | (d.UiMid2 & 0x03) << 4 | (d.UiLow4 & 0x0F)));
    out.U8(54, static_cast<std::uint8_t>((d.Mode == TAddressMode::Dhcp ? 0x80 : 0)
                                         | (d.Mode == TAddressMode::Pppoe ? 0x08 : 0) | (d.UiLow3 & 0x07)));

    // Five zero-terminated texts from 8 + byte 52: the account, one not read, the DDNS
    // server, one not read, and the DDNS registration request.
    QByteArray account = d.AuthUser;
    // An empty password adds no ':', so the account is the user alone.
    if (!d.AuthPassword.isEmpty())
        account += ':' + d.AuthPassword;
    const QByteArray request = "GET /api/userip.asp?username=" + d.DdnsUser + "&userpwd=" + d.DdnsPassword
        + "&tcpport=" + QByteArray::number(d.HttpPort) + "&lanip=" + DottedText(d.IP) + "&\r\n\r\n";
    const QList<QByteArray> texts = {account, "", d.DdnsServer, "", request};
    // Each text takes its length plus one zero byte, so an empty text is a single zero; writes
    // past byte 519 are cut.
    int at = 8 + d.UiTextsAt;
    for (const QByteArray& text : texts) {
        out.Text(at, static_cast<int>(text.size()), text);
        at += static_cast<int>(text.size()) + 1; // and its zero byte
    }
    return out.Data();
}

QByteArray Bin6801SettingsBlock(const TSimDevice& d)
{
    // The block alone, from offset 0, as ReadBin6801Settings compares it with a request's found
    // block.
    TAnswerBytes out(kBin6801BlockSize);
    Bin6801Block(out, 0, d);
    return out.Data();
}

QByteArray Bin6801QueryAnswer(const TSimDevice& d, std::uint16_t carried)
{
    TAnswerBytes out(12 + kBin6801BlockSize);
    Bin6801Header(out, kBin6801QueryAnswer, carried);
    // The buffer is already zero; the write only marks the status word.
    out.U32le(8, 0); // status word
    Bin6801Block(out, 12, d);
    return out.Data();
}

QByteArray Bin6801SettingsAnswer(const TSimDevice& d, std::uint16_t carried)
{
    // 8 + 128 puts the version at 136, and the one extra byte is its zero, the answer's last byte.
    TAnswerBytes out(kBin6801HeaderSize + kBin6801BlockSize + static_cast<int>(d.Version.size()) + 1);
    Bin6801Header(out, kBin6801SettingsAnswer, carried);
    Bin6801Block(out, kBin6801HeaderSize, d);
    out.Text(136, static_cast<int>(d.Version.size()), d.Version);
    return out.Data();
}

QByteArray Bin6801DdnsAnswer(const TSimDevice& d, std::uint16_t carried)
{
    TAnswerBytes out(400);
    Bin6801Header(out, kBin6801DdnsAnswer, carried);
    Bin6801Block(out, kBin6801HeaderSize, d);
    // Byte 137 stays zero between the flag and the port word at 138.
    out.U8(136, d.DdnsEnabled ? 1 : 0);
    out.U16le(138, static_cast<std::uint16_t>(d.DdnsPort));
    out.Text(142, 129, d.DdnsServer); // each zero-terminated within its room
    out.Text(272, 63, d.DdnsUser);
    out.Text(336, 63, d.DdnsPassword);
    return out.Data();
}

QByteArray SeriesAnswer(const TSimDevice& d)
{
    TAnswerBytes out(516);
    out.Text(0, 2, "DH");
    out.U8(2, 0x01);
    out.U8(3, 0x08); // search answer
    out.Text(4, 16, DottedText(d.IP));
    out.Text(20, 16, DottedText(d.SubMask));
    out.Text(36, 16, DottedText(d.Gateway));
    out.Text(52, 16, DottedText(d.Dns1));
    out.Text(68, 16, DottedText(d.Dns2));
    out.Bytes(84, MacView(d));
    out.U16le(90, d.HttpPort);
    // Unlike the 0x10 0x10 block, the device id goes in as its text, not decoded from hex.
    out.Text(92, 32, d.DevId);
    out.Text(124, 80, d.Name);
    out.Text(204, 16, d.Version);
    out.Text(236, 32, d.AuthUser);
    out.Text(268, 32, d.AuthPassword);
    // Only the dynamic mode gives 1; PPPoE gives 0 as fixed does.
    out.U8(301, d.Mode == TAddressMode::Dhcp ? 1 : 0);
    out.U8(302, d.SeriesIgnore ? 1 : 0);
    out.Text(324, 64, d.DdnsServer);
    out.Text(452, 32, d.DdnsUser);
    out.Text(484, 32, d.DdnsPassword);
    return out.Data();
}

QByteArray SeriesSettingsAnswer(QByteArrayView request, bool accepted)
{
    TAnswerBytes out(328);
    out.Text(0, 2, "DH");
    out.U8(2, 0x02);
    out.U8(3, 0x08); // settings answer
    // A request of four bytes or fewer leaves 4 to 323 zero; at most 320 bytes are copied, so a
    // 324-byte request fills 4 to 323 exactly.
    if (request.size() > 4)
        out.Bytes(4, request.sliced(4, std::min<qsizetype>(320, request.size() - 4)));
    out.U32le(324, accepted ? kSeriesAccepted : kSeriesRefused);
    return out.Data();
}

QByteArray PadWithZeros(QByteArray answer, int total)
{
    // Never shortens: an answer of `total` bytes or more comes back as it was.
    if (answer.size() < total)
        answer.append(QByteArray(total - answer.size(), '\0'));
    return answer;
}

} // namespace ipcam::devsim
