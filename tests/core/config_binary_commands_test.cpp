/*
 * Checks the binary settings datagrams byte for byte. BuildSq610Settings sends only the changed
 * items, and BuildMoiSettings sends an 84-byte frame. BuildUispSettings rewrites a copy of the
 * saved uiv2 answer, and BuildBin6801Settings writes a found block then an edited block.
 * BuildSetNetworkRequest builds a request whose reply CheckSetNetworkAnswer classifies. Expected
 * buffers start zero-filled, or as the saved answer for uisp, and are written at offsets with Put
 * and PutStr, so every unwritten byte must match that base.
 */
#include "config/binary_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>

namespace ipcam {
namespace {

// Expected datagrams are written here byte by byte at their offsets.
void Put(TBytes& bytes, std::size_t at, std::initializer_list<int> values)
{
    // at() throws std::out_of_range, so an expected layout that overruns its buffer fails the test
    // instead of writing past the end.
    for (const int v : values)
        bytes.at(at++) = static_cast<std::uint8_t>(v);
}

void PutStr(TBytes& bytes, std::size_t at, std::string_view text)
{
    // Writes only the characters; the zero-filled buffer supplies any terminator.
    for (const char c : text)
        bytes.at(at++) = static_cast<std::uint8_t>(c);
}

// "SQ610", the target's MAC item (00 11 AA BB CC DD), then `items`, zero bytes to 256.
TBytes Sq610Expected(std::initializer_list<int> items)
{
    TBytes out(256, 0);
    PutStr(out, 0, "SQ610");
    // Every item is one identifier byte, one length byte, then that many value bytes; this one
    // carries the six MAC bytes.
    Put(out, 5, {0x10, 6, 0x00, 0x11, 0xAA, 0xBB, 0xCC, 0xDD});
    // Items start right after the five magic bytes and the eight-byte MAC item.
    Put(out, 13, items);
    return out;
}

// Found SQ610 record with a fixed address; each case edits a copy of it.
TDevInfo Sq610Found()
{
    TDevInfo d;
    d.DevType = DeviceFamily::dfSQ610;
    d.Mac = "0011AABBCCDD";
    d.Name = "Cam";
    d.IP = "192.168.1.10";
    d.SubMask = "255.255.255.0";
    d.Gateway = "192.168.1.1";
    d.HttpPort = 80;
    d.IPMode = kModeFixed;
    d.Dns1 = "8.8.8.8";
    d.Dns2 = "8.8.4.4";
    d.DdnsUser = "du";
    d.DdnsServer = "ds";
    d.DdnsPassword = "dp";
    d.OuterPortFlag = 1;
    return d;
}

// Only changed items are written, in a fixed order: name, address, mask, gateway, port, DNS1,
// DNS2, then the DDNS items. The mode item 0x1F always comes last. It is all 0xFF when the mode is
// unchanged, and dynamic and PPPoE each set a different byte pair to 1. The port is its decimal
// text, zero-padded to four bytes ("81" gives '8','1',0,0). The name is a 16-byte field, cut at 16
// with no terminator.
TEST(Sq610Settings, ChangedItemsThenTheModeItem)
{
    struct Case { const char* what; TDevInfo edited; TBytes expected; };
    TDevInfo dynamic = Sq610Found();
    dynamic.IPMode = kModeDynamic;
    TDevInfo port8080 = Sq610Found();
    port8080.HttpPort = 8080;
    TDevInfo port81 = Sq610Found();
    port81.HttpPort = 81;
    TDevInfo name16 = Sq610Found();
    name16.Name = "ABCDEFGHIJKLMNOP";
    TDevInfo name20 = Sq610Found();
    name20.Name = "ABCDEFGHIJKLMNOPQRST";
    TDevInfo all = Sq610Found();
    all.Name = "Hall";
    all.IP = "10.0.0.35";
    all.SubMask = "255.0.0.0";
    all.Gateway = "10.0.0.1";
    all.HttpPort = 8080;
    all.Dns1 = "1.1.1.1";
    all.Dns2 = "1.0.0.1";
    all.IPMode = kModePppoe;
    TDevInfo ddns = Sq610Found();
    ddns.DdnsUser = "nu";
    ddns.DdnsServer = "ns";
    ddns.OuterPortFlag = 0x102; // only the low byte travels
    ddns.DdnsPassword = "np";

    const Case cases[] = {
        {"mode only", dynamic, Sq610Expected({0x1F, 4, 0xFF, 0xFF, 0x01, 0x01})},
        {"port 8080 as text", port8080, Sq610Expected({0x14, 4, '8', '0', '8', '0', 0x1F, 4, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"port 81 as text", port81, Sq610Expected({0x14, 4, '8', '1', 0, 0, 0x1F, 4, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"name of 16 bytes has no terminator", name16,
         Sq610Expected({0x20, 16, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P',
                        0x1F, 4, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"longer name is cut", name20,
         Sq610Expected({0x20, 16, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P',
                        0x1F, 4, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"every editable setting", all,
         Sq610Expected({0x20, 16, 'H', 'a', 'l', 'l', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                        0x11, 4, 10, 0, 0, 35,
                        0x12, 4, 255, 0, 0, 0,
                        0x13, 4, 10, 0, 0, 1,
                        0x14, 4, '8', '0', '8', '0',
                        0x24, 4, 1, 1, 1, 1,
                        0x28, 4, 1, 0, 0, 1,
                        0x1F, 4, 0x01, 0x01, 0xFF, 0xFF})},
        {"ddns items in their order", ddns,
         Sq610Expected({0x22, 16, 'n', 'u', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                        0x25, 30, 'n', 's', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                        0, 0, 0, 0,
                        0x26, 1, 0x02,
                        0x23, 16, 'n', 'p', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                        0x1F, 4, 0xFF, 0xFF, 0xFF, 0xFF})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case edits the same found record, so only its changed fields produce items.
        const TSettingsCommand command = BuildSq610Settings(Sq610Found(), c.edited);
        ASSERT_TRUE(command.Ok());
        ASSERT_EQ(command.Datagrams.size(), 1u);
        EXPECT_EQ(command.Datagrams[0], c.expected);
    }
}

// NothingChanged covers an identical record, a name that differs only in letter case, and a
// DataPort change, which the command does not carry.
TEST(Sq610Settings, NothingIsSentWithoutAChange)
{
    TDevInfo nameCase = Sq610Found();
    nameCase.Name = "CAM"; // letter case alone is no change
    TDevInfo dataPort = Sq610Found();
    dataPort.DataPort = 9000; // not carried
    for (const TDevInfo& edited : {Sq610Found(), nameCase, dataPort})
        EXPECT_EQ(BuildSq610Settings(Sq610Found(), edited), Refused(ApplyOutcome::NothingChanged));
}

// The port travels as four characters, so it is refused only when the edited value is the one that
// changes.
TEST(Sq610Settings, PortAboveFourDigitsIsRefused)
{
    TDevInfo edited = Sq610Found();
    edited.HttpPort = 10080; // would arrive as 1008
    EXPECT_EQ(BuildSq610Settings(Sq610Found(), edited), Refused(ApplyOutcome::PortTooLong));

    // A long port the device already has is not sent, so it is no obstacle.
    TDevInfo found = Sq610Found();
    found.HttpPort = 10080;
    TDevInfo renamed = found;
    renamed.Name = "Hall";
    const TSettingsCommand c = BuildSq610Settings(found, renamed);
    ASSERT_TRUE(c.Ok());
    EXPECT_EQ(c.Datagrams.at(0), Sq610Expected({0x20, 16, 'H', 'a', 'l', 'l', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                0x1F, 4, 0xFF, 0xFF, 0xFF, 0xFF}));
}

// A changed address must be dotted. An unchanged one is not checked, so an empty Dns2 the device
// reported does not block a mode change.
TEST(Sq610Settings, ChangedAddressThatIsNotDottedIsRefused)
{
    for (const char* bad : {"10.0.0", "10.0.0.256", "", "host"}) {
        SCOPED_TRACE(bad);
        TDevInfo edited = Sq610Found();
        edited.Dns2 = bad;
        EXPECT_EQ(BuildSq610Settings(Sq610Found(), edited).Outcome, ApplyOutcome::BadAddress);
    }
    // An odd address the device reported itself is not sent back when unchanged.
    TDevInfo found = Sq610Found();
    found.Dns2 = "";
    TDevInfo edited = found;
    edited.IPMode = kModeDynamic;
    EXPECT_TRUE(BuildSq610Settings(found, edited).Ok());
}

// Fixed offsets as in the inline comments: 13-byte text fields, four-byte addresses and a
// big-endian port. The name and second DNS are not carried.
TEST(MoiSettings, EightyFourBytesWithBigEndianPort)
{
    TDevInfo edited;
    edited.DevType = DeviceFamily::dfMOI;
    edited.Mac = "ABCDEF012345";
    edited.Name = "not carried";
    edited.IP = "192.168.1.35";
    edited.SubMask = "255.255.255.0";
    edited.Gateway = "192.168.1.1";
    edited.Dns1 = "8.8.8.8";
    edited.Dns2 = "9.9.9.9"; // not carried
    edited.HttpPort = 80;
    const TBytes expected = {
        'M', 'O', '_', 'I', 0x02, 0x00,                             // 0: magic, operation 2
        0, 0, 0, 0, 0, 0, 0, 0, 0,                                  // 6: zero
        0x3D, 0x00, 0x00, 0x00,                                     // 15: body length 61
        0, 0, 0, 0, 0, 0, 0, 0,                                     // 19: zero
        'A', 'B', 'C', 'D', 'E', 'F', '0', '1', '2', '3', '4', '5', 0, // 27: MAC text, width 13
        'a', 'd', 'm', 'i', 'n', 0, 0, 0, 0, 0, 0, 0, 0,            // 40: account
        'p', 'w', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                  // 53: password
        192, 168, 1, 35,                                            // 66: address
        255, 255, 255, 0,                                           // 70: mask
        192, 168, 1, 1,                                             // 74: gateway
        8, 8, 8, 8,                                                 // 78: DNS
        0x00, 0x50,                                                 // 82: port 80, big-endian
    };
    ASSERT_EQ(expected.size(), 84u);
    const TSettingsCommand c = BuildMoiSettings(edited, "admin", "pw");
    ASSERT_TRUE(c.Ok());
    ASSERT_EQ(c.Datagrams.size(), 1u);
    EXPECT_EQ(c.Datagrams[0], expected);
}

// Texts longer than 13 bytes are cut to 13 with no terminator, so MAC, account and password fill
// their fields end to end. Port 8080 is 0x1F90, sent high byte first.
TEST(MoiSettings, LongTextsFillTheirFieldWithoutTerminator)
{
    TDevInfo edited;
    edited.Mac = "ABCDEF0123456789";
    edited.IP = edited.SubMask = edited.Gateway = edited.Dns1 = "0.0.0.0";
    edited.HttpPort = 8080;
    const TSettingsCommand c = BuildMoiSettings(edited, "abcdefghijklmnop", "0123456789abc");
    ASSERT_TRUE(c.Ok());
    const TBytes& d = c.Datagrams.at(0);
    EXPECT_EQ(std::string(d.begin() + 27, d.begin() + 40), "ABCDEF0123456");
    EXPECT_EQ(std::string(d.begin() + 40, d.begin() + 53), "abcdefghijklm");
    EXPECT_EQ(std::string(d.begin() + 53, d.begin() + 66), "0123456789abc");
    EXPECT_EQ(d[66], 0);
    EXPECT_EQ(d[82], 0x1F);
    EXPECT_EQ(d[83], 0x90);
}

// One non-dotted address refuses the whole frame.
TEST(MoiSettings, AddressThatIsNotDottedIsRefused)
{
    TDevInfo edited;
    edited.IP = "192.168.1.35";
    edited.SubMask = "255.255.255.0";
    edited.Gateway = "192.168.1";
    edited.Dns1 = "8.8.8.8";
    EXPECT_EQ(BuildMoiSettings(edited, "admin", ""), Refused(ApplyOutcome::BadAddress));
}

// A saved uiv2 answer: every byte differs from its neighbours, so a write to a wrong place shows.
// Its texts start at 8 + 54 = 62.
TRawReply SavedUiv2Answer()
{
    TRawReply saved{};
    // Byte i is (7i + 3) mod 256; neighbours differ by 7, never by 0.
    for (std::size_t i = 0; i < saved.size(); ++i)
        saved[i] = static_cast<std::uint8_t>((i * 7 + 3) & 0xFF);
    const std::string_view magic = "uiv2";
    std::copy(magic.begin(), magic.end(), saved.begin());
    saved[52] = 54;
    saved[53] = 0x40; // a bit no record field holds
    saved[54] = 0x43; // bit 6 and low bits 3
    // The length is given explicitly: a string_view built from the literal alone would stop at its
    // first NUL.
    const std::string_view texts("admin:pw\0old1\0ddns.old\0keep3\0GET old\0", 37);
    std::copy(texts.begin(), texts.end(), saved.begin() + 62);
    return saved;
}

// Edited uiv2 record; the tests vary only its address mode.
TDevInfo UispEdited(std::uint8_t mode)
{
    TDevInfo d;
    d.DevType = DeviceFamily::dfUiv2;
    d.Mac = "0011AABBCCDD";
    d.HttpPort = 8080;
    d.IP = "192.168.1.35";
    d.Gateway = "192.168.1.1";
    d.SubMask = "255.255.255.0";
    d.Dns1 = "8.8.8.8";
    d.Dns2 = "8.8.4.4";
    d.UiTop1 = 1;
    d.UiMid2 = 2;
    d.UiLow4 = 5;
    d.UiLow3 = 3;
    d.IPMode = mode;
    d.DdnsServer = "ddns.new";
    d.DdnsUser = "du";
    d.DdnsPassword = "dp";
    return d;
}

// The datagram is the saved answer with listed places rewritten: the magic at 0, and the MAC and
// big-endian port from 8. Address, gateway, mask, DNS1 and DNS2 follow from 16, then bytes 44, 53
// and 54, and the text region from 62. Byte 54 depends on the mode: 0x03 fixed, 0xC3 dynamic, 0x4B
// PPPoE.
TEST(UispSettings, SavedAnswerWithTheListedPlacesRewritten)
{
    struct Case { std::uint8_t mode; int byte54; };
    for (const Case& m : {Case{kModeFixed, 0x03}, Case{kModeDynamic, 0xC3}, Case{kModePppoe, 0x4B}}) {
        SCOPED_TRACE(int{m.mode});
        TDevInfo found = UispEdited(kModeFixed);
        found.RawReply = SavedUiv2Answer();
        const TRawReply& saved = *found.RawReply;

        TBytes expected(saved.begin(), saved.end());
        PutStr(expected, 0, "uisp");
        Put(expected, 8, {0x00, 0x11, 0xAA, 0xBB, 0xCC, 0xDD, 0x1F, 0x90});
        Put(expected, 16, {192, 168, 1, 35, 192, 168, 1, 1, 255, 255, 255, 0, 8, 8, 8, 8, 8, 8, 4, 4});
        Put(expected, 44, {0x80});
        // The saved 0x40 bit of byte 53 survives, and the record's Ui fields supply the other
        // bits.
        Put(expected, 53, {0x40 | 0x80 | 0x20 | 0x05, m.byte54});
        // The first and fourth texts are kept and the second is emptied. The third becomes the new
        // DDNS server, and the fifth a request line built from DDNS user, password, HTTP port and
        // address. The region is 105 bytes in all.
        const std::string region("admin:pw\0\0ddns.new\0keep3\0"
                                 "GET /api/userip.asp?username=du&userpwd=dp&tcpport=8080&lanip=192.168.1.35&\r\n\r\n\0",
                                 105);
        PutStr(expected, 62, region);

        const TSettingsCommand c = BuildUispSettings(found, UispEdited(m.mode));
        ASSERT_TRUE(c.Ok());
        ASSERT_EQ(c.Datagrams.size(), 1u);
        EXPECT_EQ(c.Datagrams[0], expected);

        // Every other byte is the saved answer's.
        std::set<std::size_t> allowed = {44, 53, 54};
        for (std::size_t i = 0; i < 36; ++i)
            if (i < 4 || i >= 8)
                allowed.insert(i);
        for (std::size_t i = 62; i < 62 + region.size(); ++i)
            allowed.insert(i);
        for (std::size_t i = 0; i < saved.size(); ++i) {
            if (c.Datagrams[0][i] != saved[i]) {
                EXPECT_TRUE(allowed.count(i)) << "changed at " << i;
            }
        }
    }
}

TEST(UispSettings, WithoutSavedAnswerNothingIsSent)
{
    // The uisp builder needs the found record's saved answer, so a record without one is refused.
    EXPECT_EQ(BuildUispSettings(UispEdited(kModeFixed), UispEdited(kModeFixed)), Refused(ApplyOutcome::NoSavedAnswer));
}

TEST(UispSettings, RewrittenTextsMustEndWithinTheAnswer)
{
    // Texts at 62: a first text of k letters, then four empty ones. Rewritten they need k + 1,
    // 1, 9 ("ddns.new"), 1 and 80 (the request line) bytes: 366 letters end exactly at 520.
    struct Case { std::size_t letters; ApplyOutcome outcome; };
    for (const Case& c : {Case{366, ApplyOutcome::Ok}, Case{367, ApplyOutcome::TextRegionFull}}) {
        SCOPED_TRACE(c.letters);
        TRawReply saved{};
        saved[52] = 54;
        // The zero-initialised rest of the answer gives the first text its terminator and supplies
        // the four empty texts.
        std::fill_n(saved.begin() + 62, c.letters, 'A');
        TDevInfo found = UispEdited(kModeFixed);
        found.RawReply = saved;
        const TSettingsCommand command = BuildUispSettings(found, UispEdited(kModeFixed));
        EXPECT_EQ(command.Outcome, c.outcome);
        if (c.outcome == ApplyOutcome::Ok) {
            ASSERT_EQ(command.Datagrams.size(), 1u);
            const TBytes& d = command.Datagrams[0];
            ASSERT_EQ(d.size(), 520u);
            // The first text's terminator sits right after its 366 letters.
            EXPECT_EQ(d[62 + 366], 0);
            EXPECT_EQ(d[62 + 367], 0); // the emptied second text
            // The request line ends the datagram with CRLF CRLF and its own terminator.
            EXPECT_EQ(std::string(d.end() - 5, d.end()), std::string("\r\n\r\n\0", 5));
        } else {
            EXPECT_TRUE(command.Datagrams.empty());
        }
    }
}

// With 'x' everywhere there is no terminator, so the builder must stop at the answer's end. An
// offset byte of 255 puts the texts at 8 + 255 = 263.
TEST(UispSettings, TextsRunningToTheEndAreRefusedNotOverrun)
{
    // No terminator after the texts' start, and the start as far out as byte 52 can put it.
    for (const std::uint8_t offset : {std::uint8_t{54}, std::uint8_t{255}}) {
        SCOPED_TRACE(int{offset});
        TRawReply saved;
        saved.fill('x');
        saved[52] = offset;
        TDevInfo found = UispEdited(kModeDynamic);
        found.RawReply = saved;
        EXPECT_EQ(BuildUispSettings(found, UispEdited(kModeDynamic)), Refused(ApplyOutcome::TextRegionFull));
    }
}

// Found Bin6801 record with distinct HTTP and data ports and an EchoWord, so each placement shows
// in the bytes.
TDevInfo Bin6801Found()
{
    TDevInfo d;
    d.DevType = DeviceFamily::dfBin6801;
    d.IP = "10.0.0.35";
    d.SubMask = "255.0.0.0";
    d.Gateway = "10.0.0.1";
    d.Dns1 = "10.0.0.2";
    d.Dns2 = "10.0.0.3";
    d.HttpPort = 80;
    d.DataPort = 9000;
    d.Mac = "0011AABBCCDD";
    d.EchoWord = 0x1234;
    d.DevId = "0102030405FEFF";
    d.IPMode = kModeFixed;
    d.Name = "cam";
    return d;
}

// An 8-byte header precedes two 128-byte blocks, from the found record at 8 and the edited record
// at 136. Each block holds five 16-byte address texts, then the HTTP port three times and the data
// port as little-endian words (80 is 50 00, 9000 is 28 23). The MAC, the EchoWord little-endian,
// seven DevId bytes and the mode byte follow. A 24-byte name ends the block, giving 8 + 2 × 128 =
// 264 bytes.
TEST(Bin6801Settings, HeaderThenFoundBlockThenEditedBlock)
{
    TDevInfo edited = Bin6801Found();
    edited.IP = "192.168.1.35";
    edited.SubMask = "255.255.255.0";
    edited.Gateway = "192.168.1.1";
    edited.Dns1 = "8.8.8.8";
    edited.Dns2 = "8.8.4.4";
    edited.HttpPort = 8080;
    edited.Name = "hall";

    TBytes expected(264, 0);
    Put(expected, 0, {0x10, 0x10, 0x02, 0x0F, 0x00, 0x00, 0x00, 0x01});
    PutStr(expected, 8, "10.0.0.35");
    PutStr(expected, 24, "255.0.0.0");
    PutStr(expected, 40, "10.0.0.1");
    PutStr(expected, 56, "10.0.0.2");
    PutStr(expected, 72, "10.0.0.3");
    Put(expected, 88, {0x50, 0x00, 0x50, 0x00, 0x50, 0x00, 0x28, 0x23});
    Put(expected, 96, {0x00, 0x11, 0xAA, 0xBB, 0xCC, 0xDD, 0x34, 0x12});
    Put(expected, 104, {0x01, 0x02, 0x03, 0x04, 0x05, 0xFE, 0xFF, 0x00});
    PutStr(expected, 112, "cam");
    PutStr(expected, 136, "192.168.1.35");
    PutStr(expected, 152, "255.255.255.0");
    PutStr(expected, 168, "192.168.1.1");
    PutStr(expected, 184, "8.8.8.8");
    PutStr(expected, 200, "8.8.4.4");
    Put(expected, 216, {0x90, 0x1F, 0x90, 0x1F, 0x90, 0x1F, 0x28, 0x23});
    Put(expected, 224, {0x00, 0x11, 0xAA, 0xBB, 0xCC, 0xDD, 0x34, 0x12});
    Put(expected, 232, {0x01, 0x02, 0x03, 0x04, 0x05, 0xFE, 0xFF, 0x00});
    PutStr(expected, 240, "hall");

    EXPECT_EQ(BuildBin6801Settings(Bin6801Found(), edited), expected);
}

// The mode byte is 0 for fixed and 1 otherwise, PPPoE included. It sits at 111 in the found block
// and at 239 in the edited one.
TEST(Bin6801Settings, ModeByteOfEachBlock)
{
    struct Case { std::uint8_t found; std::uint8_t edited; int at111; int at239; };
    const Case cases[] = {
        {kModeFixed, kModeFixed, 0, 0},
        {kModeDynamic, kModeDynamic, 1, 1},
        {kModeDynamic, kModeFixed, 1, 0},
        {kModeFixed, kModeDynamic, 0, 1},
        {kModeFixed, kModePppoe, 0, 1},
    };
    for (const Case& c : cases) {
        // The two expected bytes are folded into one number so each trace is distinct.
        SCOPED_TRACE(c.at111 * 10 + c.at239);
        TDevInfo found = Bin6801Found();
        found.IPMode = c.found;
        TDevInfo edited = found;
        edited.IPMode = c.edited;
        const TBytes d = BuildBin6801Settings(found, edited);
        ASSERT_EQ(d.size(), 264u);
        EXPECT_EQ(d[111], c.at111);
        EXPECT_EQ(d[239], c.at239);
    }
}

// The name field keeps 23 bytes and a terminator. Address fields take all 16 bytes with none, so
// the next field follows directly.
TEST(Bin6801Settings, TextsStayInTheirFields)
{
    TDevInfo edited = Bin6801Found();
    edited.Name = "abcdefghijklmnopqrstuvwxyz0123"; // 30 bytes: 23 fit before the terminator
    edited.IP = "255.255.255.2550";              // 16 bytes fill the field
    const TBytes d = BuildBin6801Settings(Bin6801Found(), edited);
    EXPECT_EQ(std::string(d.begin() + 240, d.begin() + 263), "abcdefghijklmnopqrstuvw");
    EXPECT_EQ(d[263], 0);
    EXPECT_EQ(std::string(d.begin() + 136, d.begin() + 152), "255.255.255.2550");
    EXPECT_EQ(d[152], '2'); // the mask follows at once
}

// Edited series record with a colon-separated Mac and a plain MacKey.
TDevInfo SeriesEdited()
{
    TDevInfo d;
    d.DevType = DeviceFamily::dfT352;
    d.IP = "192.168.1.35";
    d.SubMask = "255.255.255.0";
    d.Gateway = "192.168.1.1";
    d.Dns1 = "8.8.8.8";
    d.Dns2 = "8.8.4.4";
    d.Mac = "A0:B1:C2:D3:E4:F5";
    d.MacKey = "a0b1c2d3e4f5"; // either letter case is read
    d.DevId = "not carried";
    d.HttpPort = 8080;
    d.Name = "cam";
    d.Version = "48.2.0.121";
    d.IPMode = kModeFixed;
    return d;
}

// Request layout: a four-byte header, then five 16-byte address texts from 4. The MAC bytes and
// the little-endian port (8080 is 90 1F) sit at 84, the name at 124, the version at 204, the user
// at 236 and the password at 268. The mode byte at 301 is 0 for a fixed address.
TEST(SetNetworkRequest, ThreeHundredTwentyFourBytes)
{
    TBytes expected(324, 0);
    Put(expected, 0, {0x44, 0x48, 0x02, 0x01});
    PutStr(expected, 4, "192.168.1.35");
    PutStr(expected, 20, "255.255.255.0");
    PutStr(expected, 36, "192.168.1.1");
    PutStr(expected, 52, "8.8.8.8");
    PutStr(expected, 68, "8.8.4.4");
    Put(expected, 84, {0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5, 0x90, 0x1F});
    PutStr(expected, 124, "cam");
    PutStr(expected, 204, "48.2.0.121");
    PutStr(expected, 236, "admin");
    PutStr(expected, 268, "pw");
    // 301: 0 for a fixed address

    EXPECT_EQ(BuildSetNetworkRequest(SeriesEdited(), "admin", "pw"), expected);

    TDevInfo dynamic = SeriesEdited();
    dynamic.IPMode = kModeDynamic;
    expected[301] = 1;
    EXPECT_EQ(BuildSetNetworkRequest(dynamic, "admin", "pw"), expected);
}

// Address, name and user each keep their last byte for a terminator: 15 of 16, 79 of 80 and 31 of
// 32. The password keeps 32 bytes, byte 300 after it is zero, and the mode byte at 301 is
// untouched.
TEST(SetNetworkRequest, TextsEndWithinTheirRoom)
{
    TDevInfo edited = SeriesEdited();
    edited.Name = std::string(100, 'n');
    edited.IP = "255.255.255.2550";
    const TBytes d = BuildSetNetworkRequest(edited, std::string(40, 'u'), std::string(40, 'p'));
    ASSERT_EQ(d.size(), 324u);
    EXPECT_EQ(std::string(d.begin() + 4, d.begin() + 19), "255.255.255.255");
    EXPECT_EQ(d[19], 0);
    EXPECT_EQ(std::string(d.begin() + 124, d.begin() + 203), std::string(79, 'n'));
    EXPECT_EQ(d[203], 0);
    EXPECT_EQ(std::string(d.begin() + 236, d.begin() + 267), std::string(31, 'u'));
    EXPECT_EQ(d[267], 0);
    EXPECT_EQ(std::string(d.begin() + 268, d.begin() + 300), std::string(32, 'p'));
    EXPECT_EQ(d[300], 0);
    EXPECT_EQ(d[301], 0);
}

TEST(SetNetworkAnswer, OnlyTheSettingsAnswerCounts)
{
    // Builds a zero datagram of the given size with the head at 0, and the result at 324 when the
    // size reaches 328.
    const auto answer = [](std::size_t size, std::initializer_list<int> head, std::initializer_list<int> result) {
        TBytes d(size, 0);
        Put(d, 0, head);
        if (size >= 328)
            Put(d, 324, result);
        return d;
    };
    struct Case { const char* what; TBytes datagram; SetNetworkAnswer expected; };
    // Only magic 'D','H' with operation 02 08 and a size of at most 328 is an answer. Within an
    // answer, only 00 80 00 00 at 324 is Accepted. Any other value is Refused, including the zeros
    // a shorter answer reads. The echoed request, a search answer, 329 bytes, fewer than four
    // bytes and other magic are NotAnAnswer.
    const Case cases[] = {
        {"accepted", answer(328, {'D', 'H', 0x02, 0x08}, {0x00, 0x80, 0x00, 0x00}), SetNetworkAnswer::Accepted},
        {"refused", answer(328, {'D', 'H', 0x02, 0x08}, {0x01, 0x80, 0x00, 0x00}), SetNetworkAnswer::Refused},
        {"refused, high word", answer(328, {'D', 'H', 0x02, 0x08}, {0x00, 0x80, 0x01, 0x00}), SetNetworkAnswer::Refused},
        {"short answer reads zero", answer(4, {'D', 'H', 0x02, 0x08}, {}), SetNetworkAnswer::Refused},
        {"the request coming back", answer(324, {'D', 'H', 0x02, 0x01}, {}), SetNetworkAnswer::NotAnAnswer},
        {"a search answer", answer(328, {'D', 'H', 0x01, 0x08}, {0x00, 0x80, 0, 0}), SetNetworkAnswer::NotAnAnswer},
        {"too long", answer(329, {'D', 'H', 0x02, 0x08}, {0x00, 0x80, 0, 0}), SetNetworkAnswer::NotAnAnswer},
        {"three bytes", answer(3, {'D', 'H', 0x02}, {}), SetNetworkAnswer::NotAnAnswer},
        {"empty", TBytes{}, SetNetworkAnswer::NotAnAnswer},
        {"other magic", answer(328, {'D', 'h', 0x02, 0x08}, {0x00, 0x80, 0, 0}), SetNetworkAnswer::NotAnAnswer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CheckSetNetworkAnswer(c.datagram), c.expected);
    }
}

} // namespace
} // namespace ipcam
