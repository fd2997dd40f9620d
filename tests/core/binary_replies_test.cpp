/*
 * Tests the parsers for five kinds of binary device answer, through ParseReply and through each
 * kind's own parser. The datagrams are built as tag-length-value items after a text prefix, or at
 * fixed offsets with TFixture's chained Text, Raw and Zero. The cases pin down how short, cut or
 * odd datagrams read: missing bytes read as zeros, and texts end at a zero byte or at the end of
 * what is read. The 0x10 0x10 family is an exchange of three answers: the first two each yield the
 * next request as FollowUp, and the last completes a listed row found through IMacLookup.
 */
#include "discovery/binary_replies.h"
#include "discovery/device_list.h"
#include "discovery/reply_dispatch.h"

#include "dev_info_printer.h"
#include "fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace ipcam {
namespace {

using test::Bytes;
using test::FromText;
using test::TFixture;

// ---- SQ610 -------------------------------------------------------------------------------

Bytes Sq610Whole()
{
    // Every SQ610 datagram starts with this five-byte text, and the items follow it.
    Bytes d = FromText("SQ610");
    // Each item is a tag, a length byte and a value. The unknown tag 0x77 is skipped by its
    // length, and the zero tag stops the reading, so the address after it never replaces
    // 192.168.1.30.
    const Bytes items = {
        0x10, 6, 0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E,               // MAC
        0x11, 4, 192, 168, 1, 30,                                  // IP
        0x12, 4, 255, 255, 255, 0,                                 // mask
        0x13, 4, 192, 168, 1, 1,                                   // gateway
        0x14, 4, 0x90, 0x1F, 0, 0,                                 // port 8080, little-endian
        0x1F, 4, 0xFF, 0xFF, 0x01, 0x01,                           // dynamic
        0x20, 16, 'D', 'o', 'o', 'r', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0x21, 16, 'v', '1', '.', '0', '.', '2', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0x22, 16, 'd', 'u', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0x23, 16, 'd', 'p', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0x24, 4, 8, 8, 8, 8,                                       // DNS 1
        0x77, 3, 'z', 'z', 'z',                                    // a tag nobody reads
        0x25, 30, 'd', 'd', 'n', 's', '.', 'e', 'x', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                  0, 0, 0, 0, 0, 0,
        0x26, 1, 1,                                                // outer-port flag
        0x28, 4, 8, 8, 4, 4,                                       // DNS 2
        0x00, 0x11, 4, 9, 9, 9, 9,                                 // tag 0 ends the list
    };
    d.insert(d.end(), items.begin(), items.end());
    return d;
}

TEST(Sq610Reply, ReadsEveryTaggedValue)
{
    // A null lookup is enough for an SQ610 answer to be accepted.
    const TReplyResult result = ParseReply(Sq610Whole(), nullptr);
    ASSERT_TRUE(result.Accepted);
    TDevInfo expected;
    expected.DevType = DeviceFamily::dfSQ610;
    expected.Mac = "001A2B3C4D5E";
    // MacKey comes out the same as Mac here, upper-case hexadecimal without separators.
    expected.MacKey = "001A2B3C4D5E";
    expected.IP = "192.168.1.30";
    expected.SubMask = "255.255.255.0";
    expected.Gateway = "192.168.1.1";
    expected.HttpPort = 8080;
    expected.IPMode = kModeDynamic;
    expected.Name = "Door";
    expected.Version = "v1.0.2";
    expected.DdnsUser = "du";
    expected.DdnsPassword = "dp";
    expected.Dns1 = "8.8.8.8";
    // The server value takes 30 bytes but reads only up to its first zero byte.
    expected.DdnsServer = "ddns.ex";
    expected.OuterPortFlag = 1;
    expected.Dns2 = "8.8.4.4";
    EXPECT_EQ(result.Record, expected);
}

TEST(Sq610Reply, ShortAndOddItemLists)
{
    struct Case { const char* name; Bytes items; void (*check)(const TDevInfo&); };
    const std::vector<Case> cases = {
        {"prefixOnly", {}, [](const TDevInfo& r) { EXPECT_EQ(r.IP, ""); EXPECT_EQ(r.IPMode, 0); EXPECT_EQ(r.HttpPort, 0); }},
        {"portLittleEndian", {0x14, 2, 0x50, 0x00}, [](const TDevInfo& r) { EXPECT_EQ(r.HttpPort, 80); }},
        {"pppoeByteZero", {0x1F, 4, 0x01, 0x01, 0x01, 0x01}, [](const TDevInfo& r) { EXPECT_EQ(r.IPMode, kModePppoe); }},
        {"fixedMode", {0x1F, 4, 0xFF, 0xFF, 0xFF, 0xFF}, [](const TDevInfo& r) { EXPECT_EQ(r.IPMode, kModeFixed); }},
        // A value cut by the datagram's end reads zeros.
        {"addressCutShort", {0x11, 4, 10, 1}, [](const TDevInfo& r) { EXPECT_EQ(r.IP, "10.1.0.0"); }},
        // The tag's width, not the length byte, says how much is read.
        {"nameReadsPastItsLength", {0x20, 2, 'a', 'b', 0x11, 4, 10, 0, 0, 1},
         [](const TDevInfo& r) { EXPECT_EQ(r.Name, std::string("ab\x11\x04\x0a")); EXPECT_EQ(r.IP, "10.0.0.1"); }},
        // A length byte beyond the datagram ends the list; the lone tag is not read.
        {"tagWithoutLength", {0x11, 4, 10, 0, 0, 2, 0x12}, [](const TDevInfo& r) { EXPECT_EQ(r.IP, "10.0.0.2"); EXPECT_EQ(r.SubMask, ""); }},
        // An item whose length runs past the end simply ends the list.
        {"lengthPastTheEnd", {0x77, 200, 1, 2}, [](const TDevInfo& r) { EXPECT_EQ(r.Mac, ""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes d = FromText("SQ610");
        d.insert(d.end(), c.items.begin(), c.items.end());
        // ParseSq610Reply returns a value even for a bare prefix, as prefixOnly shows.
        const auto r = ParseSq610Reply(d);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->DevType, DeviceFamily::dfSQ610);
        c.check(*r);
    }
}

// ---- MO_I --------------------------------------------------------------------------------

TFixture MoiAnswer(std::uint32_t bodyLength)
{
    // A 23-byte header and a 195-byte body; the body offsets below are given as 23 plus an offset
    // within the body.
    TFixture f(23 + 195);
    // Bytes 4 and 5 must be 1 and 0: changing either one makes ParseMoiReply refuse the answer.
    f.Text(0, "MO_I").Raw(4, {1, 0});
    // The body length is written little-endian at offset 15, and it is the only value the tests
    // vary.
    f.Raw(15, {static_cast<int>(bodyLength & 0xFF), static_cast<int>((bodyLength >> 8) & 0xFF),
               static_cast<int>((bodyLength >> 16) & 0xFF), static_cast<int>(bodyLength >> 24)});
    f.Text(23 + 0, "00A1B2C3D4E5F");                  // MAC text, all 13 bytes
    f.Text(23 + 13, "Caf\xC3\xA9 1");                  // name in UTF-8
    f.Raw(23 + 34, {192, 168, 3, 40});                 // IP
    f.Raw(23 + 38, {255, 255, 0, 0});                  // mask
    f.Raw(23 + 42, {192, 168, 3, 1});                  // gateway
    f.Raw(23 + 46, {1, 1, 1, 1});                      // DNS
    f.Raw(23 + 50, {9, 9, 9, 9});                      // not used
    f.Raw(23 + 54, {1, 2, 3, 4}).Raw(23 + 58, {5, 6, 7, 8});
    f.Raw(23 + 62, {0x1F, 0x90});                      // port 8080, big-endian
    f.Raw(23 + 64, {1});                               // dynamic, in a long body
    f.Text(23 + 65, "moi.example");
    f.Text(23 + 130, "moiuser");
    return f;
}

TEST(MoiReply, ShortAndLongBodies)
{
    TDevInfo shortBody;
    shortBody.DevType = DeviceFamily::dfMOI;
    shortBody.Mac = "00A1B2C3D4E5F";
    shortBody.MacKey = "00A1B2C3D4E5F";
    shortBody.Name = "Caf\xC3\xA9 1";
    shortBody.IP = "192.168.3.40";
    shortBody.SubMask = "255.255.0.0";
    shortBody.Gateway = "192.168.3.1";
    shortBody.Dns1 = "1.1.1.1";
    // The version joins the dotted four-byte groups at body offsets 54 and 58 with a colon.
    shortBody.Version = "1.2.3.4:5.6.7.8";
    shortBody.HttpPort = 8080;
    // Body lengths 64 and 65 both give fixed even though the mode byte holds 1; only the 195-byte
    // body reads that byte and the two DDNS texts.
    shortBody.IPMode = kModeFixed;
    EXPECT_EQ(ParseReply(MoiAnswer(64), nullptr).Record, shortBody);
    EXPECT_EQ(ParseReply(MoiAnswer(65), nullptr).Record, shortBody);

    TDevInfo longBody = shortBody;
    longBody.IPMode = kModeDynamic;
    longBody.DdnsServer = "moi.example";
    longBody.DdnsUser = "moiuser";
    EXPECT_EQ(ParseReply(MoiAnswer(195), nullptr).Record, longBody);
    // In a long body a mode byte of 2 reads as fixed.
    EXPECT_EQ(ParseMoiReply(MoiAnswer(195).Raw(23 + 64, {2}))->IPMode, kModeFixed);
}

TEST(MoiReply, RejectsOtherCommandsAndBodyLengths)
{
    // Only 64, 65 and 195 are accepted. Lengths next to them are refused, and so is 64 with a
    // higher byte set.
    for (const std::uint32_t length : {0u, 4u, 63u, 66u, 194u, 196u, 0x10000u + 64u}) {
        SCOPED_TRACE(length);
        EXPECT_FALSE(ParseReply(MoiAnswer(length), nullptr).Accepted);
    }
    EXPECT_FALSE(ParseMoiReply(MoiAnswer(64).Raw(4, {2, 0})).has_value());
    EXPECT_FALSE(ParseMoiReply(MoiAnswer(64).Raw(4, {1, 1})).has_value());
    // The program's own probe (command 0, body length 4) is not an answer.
    const Bytes probe = {'M', 'O', '_', 'I', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    // Not even a follow-up: the result equals a default TReplyResult.
    EXPECT_EQ(ParseReply(probe, nullptr), TReplyResult{});
}

// ---- uiv2 --------------------------------------------------------------------------------

TFixture Uiv2Answer()
{
    // 520 bytes, the size of the raw copy the parser keeps.
    TFixture f(520);
    f.Text(0, "uiv2").Raw(4, {0x01, 0xA2});
    f.Raw(8, {0x00, 0x11, 0x22, 0xAA, 0xBB, 0xCC});
    f.Raw(14, {0x00, 0x50});                    // port 80, big-endian
    f.Raw(16, {10, 0, 0, 7}).Raw(20, {10, 0, 0, 1}).Raw(24, {255, 0, 0, 0});
    f.Raw(28, {10, 0, 0, 2}).Raw(32, {10, 0, 0, 3});
    f.Raw(52, {54});                            // texts start at 8 + 54 = 62
    f.Raw(53, {0xB5});                          // 1011 0101: top bit, middle 3, low 5
    f.Raw(54, {0x8D});                          // 1000 1101: dynamic (bit 3 too), low three 5
    f.Text(62, "admin:se:cret");                // 62..74, zero at 75
    f.Text(76, "unused");                       // 76..81, zero at 82
    f.Text(83, "ui.example");                   // 83..92, zero at 93
    f.Text(94, "x");                            // zero at 95
    // The DDNS account is read from the values after username= and userpwd=, each ending at the
    // next &.
    f.Text(96, "GET /api/userip.asp?username=uu&userpwd=pp&tcpport=80&lanip=10.0.0.7&\r\n\r\n");
    return f;
}

TEST(Uiv2Reply, ReadsFixedFieldsBitsAndTheTextList)
{
    const TFixture answer = Uiv2Answer();
    const TReplyResult result = ParseReply(answer, nullptr);
    ASSERT_TRUE(result.Accepted);
    TDevInfo expected;
    expected.DevType = DeviceFamily::dfUiv2;
    // The version is bytes 4 and 5 as hexadecimal, joined by a dash.
    expected.Version = "01-A2";
    expected.Mac = "001122AABBCC";
    expected.MacKey = "001122AABBCC";
    expected.HttpPort = 80;
    expected.IP = "10.0.0.7";
    expected.Gateway = "10.0.0.1";
    expected.SubMask = "255.0.0.0";
    expected.Dns1 = "10.0.0.2";
    expected.Dns2 = "10.0.0.3";
    expected.UiLow4 = 5;
    expected.UiMid2 = 3;
    expected.UiTop1 = 1;
    expected.UiLow3 = 5;
    expected.IPMode = kModeDynamic;
    // The first text splits at its first colon, so the password keeps the second colon.
    expected.AuthUser = "admin";
    expected.AuthPassword = "se:cret";
    // The second text is not read; the third is the DDNS server.
    expected.DdnsServer = "ui.example";
    expected.DdnsUser = "uu";
    expected.DdnsPassword = "pp";
    // The raw copy is the whole 520-byte answer.
    TRawReply raw{};
    std::copy(answer.Get().begin(), answer.Get().end(), raw.begin());
    expected.RawReply = raw;
    EXPECT_EQ(result.Record, expected);
}

TEST(Uiv2Reply, ModeBitsAccountAndShortAnswers)
{
    // 0x08 reads as PPPoE and 0x07 as fixed, where the fixture's 0x8D reads as dynamic.
    EXPECT_EQ(ParseUiv2Reply(Uiv2Answer().Raw(54, {0x08}))->IPMode, kModePppoe);
    EXPECT_EQ(ParseUiv2Reply(Uiv2Answer().Raw(54, {0x07}))->IPMode, kModeFixed);
    // Zero clears the old text so that none of it is left after the new one; without a colon the
    // whole text becomes the user.
    const auto noColon = ParseUiv2Reply(Uiv2Answer().Zero(62, 13).Text(62, "adminXsecret"));
    EXPECT_EQ(noColon->AuthUser, "adminXsecret");
    EXPECT_EQ(noColon->AuthPassword, "");
    // Without its markers the request line gives no DDNS account.
    const auto noMarkers = ParseUiv2Reply(Uiv2Answer().Zero(96, 100).Text(96, "GET /x?user=a&pwd=b&"));
    EXPECT_EQ(noMarkers->DdnsUser, "");
    EXPECT_EQ(noMarkers->DdnsPassword, "");
    // The last marker value runs to the end when no "&" follows.
    EXPECT_EQ(ParseUiv2Reply(Uiv2Answer().Zero(96, 100).Text(96, "userpwd=tail"))->DdnsPassword, "tail");

    // Four bytes: padded with zeros to 520, texts from offset 8 are all empty.
    const Bytes magicOnly = FromText("uiv2");
    // A four-byte answer is still parsed, as if padded with zeros to 520 bytes.
    const auto tiny = ParseUiv2Reply(magicOnly);
    ASSERT_TRUE(tiny.has_value());
    EXPECT_EQ(tiny->IP, "0.0.0.0");
    EXPECT_EQ(tiny->Version, "00-00");
    ASSERT_TRUE(tiny->RawReply.has_value());
    EXPECT_EQ((*tiny->RawReply)[0], 'u');
    EXPECT_EQ((*tiny->RawReply)[519], 0);
}

TEST(Uiv2Reply, TextsThatReachTheEndOfTheAnswerEndThere)
{
    // Texts start at 8 + 255 = 263; the first one runs to byte 519 without a zero byte.
    TFixture f(600);
    // An offset byte of 255 puts the texts at 263, and every byte from there to 599 is 'a'.
    f.Text(0, "uiv2").Raw(52, {255});
    for (std::size_t i = 263; i < 600; ++i)
        f.Raw(i, {'a'});
    const auto r = ParseUiv2Reply(f);
    ASSERT_TRUE(r.has_value());
    // The first text runs from 263 to byte 519, which is 257 bytes, because reading stops at 520;
    // nothing is left for the DDNS server.
    EXPECT_EQ(r->AuthUser, std::string(520 - 263, 'a'));
    EXPECT_EQ(r->DdnsServer, "");
    EXPECT_EQ((*r->RawReply)[519], 'a'); // only the first 520 bytes are kept
}

// ---- 0x10 0x10 family ---------------------------------------------------------------------

struct TListed final : IMacLookup {
    // Matches MACs byte for byte against a fixed list of rows.
    std::vector<TDevInfo> Rows;
    const TDevInfo* FindDeviceByMac(std::string_view mac) const override
    {
        for (const TDevInfo& r : Rows)
            if (r.Mac == mac)
                return &r;
        return nullptr;
    }
};

// Every body byte holds its own offset, so a copy from the wrong place shows.
Bytes Numbered(std::size_t size, std::initializer_list<int> header)
{
    // Each byte first holds its index modulo 256, and then the header bytes overwrite the start.
    Bytes d(size);
    for (std::size_t i = 0; i < size; ++i)
        d[i] = static_cast<std::uint8_t>(i);
    std::size_t i = 0;
    for (const int b : header)
        d[i++] = static_cast<std::uint8_t>(b);
    return d;
}

TEST(Bin6801, QueryAnswerIsAnsweredWithTheSettingsRequest)
{
    // An answer of 140 bytes with 0x01 in byte 2 and 0x8F in byte 3. It is not accepted and gives
    // an empty record, but it yields a request.
    const Bytes answer = Numbered(140, {0x10, 0x10, 0x01, 0x8F, 0xAB, 0xCD, 0x84, 0x00});
    const TReplyResult result = ParseReply(answer, nullptr);
    EXPECT_FALSE(result.Accepted);
    EXPECT_EQ(result.Record, TDevInfo{});
    // The request keeps bytes 4 and 5 of the answer and sets bytes 2, 3 and 6 anew. It then
    // appends answer bytes 12 to 139, which is 128 bytes, making 136 in all.
    Bytes expected = {0x10, 0x10, 0x12, 0x0F, 0xAB, 0xCD, 0x80, 0x00};
    for (int i = 12; i < 140; ++i) // bytes 12 to 139 of the answer
        expected.push_back(static_cast<std::uint8_t>(i));
    EXPECT_EQ(result.FollowUp, expected);

    // A bare header: the copied body reads zeros.
    const Bytes bare = {0x10, 0x10, 0x01, 0x8F, 0x01, 0x02, 0x00, 0x00};
    // A short answer still gives a 136-byte request, with its body all zeros.
    Bytes expectedBare(136, 0);
    expectedBare[0] = expectedBare[1] = 0x10;
    expectedBare[2] = 0x12;
    expectedBare[3] = 0x0F;
    expectedBare[4] = 0x01;
    expectedBare[5] = 0x02;
    expectedBare[6] = 0x80;
    EXPECT_EQ(ParseReply(bare, nullptr).FollowUp, expectedBare);
}

TFixture Bin6801Settings(std::string_view version)
{
    // 136 fixed bytes, followed by the version text and its terminating zero.
    TFixture f(136 + version.size() + 1);
    f.Raw(0, {0x10, 0x10, 0x12, 0x8F, 0x05, 0x06, 0x80, 0x00});
    f.Text(8, "192.168.2.10").Text(24, "255.255.255.0").Text(40, "192.168.2.1");
    f.Text(56, "1.2.3.4").Text(72, "0123456789abcdef"); // DNS 2 fills its 16 bytes
    f.Raw(88, {0x50, 0x00, 0x11, 0x11, 0x22, 0x22, 0x88, 0x13}); // HTTP 80, two unread words, data 5000
    f.Raw(96, {0x00, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E});  // MAC
    f.Raw(102, {0x34, 0x12});                         // echo word
    // These seven bytes show up as DevId, upper-case hexadecimal text "0123456789ABCD".
    f.Raw(104, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD});
    f.Raw(111, {7});                                  // any non-zero: dynamic
    f.Text(112, "Hall \xE5\x8E\x85");                  // UTF-8 name
    f.Text(136, version);
    return f;
}

TEST(Bin6801, SettingsAnswerIsParsedAndAnsweredWithTheDdnsRequest)
{
    const TFixture answer = Bin6801Settings("10.2.3");
    const TReplyResult result = ParseReply(answer, nullptr);
    EXPECT_TRUE(result.Accepted);
    TDevInfo expected;
    expected.DevType = DeviceFamily::dfBin6801;
    expected.IP = "192.168.2.10";
    expected.SubMask = "255.255.255.0";
    expected.Gateway = "192.168.2.1";
    expected.Dns1 = "1.2.3.4";
    // All 16 bytes are used because no zero byte ends this text.
    expected.Dns2 = "0123456789abcdef";
    expected.HttpPort = 80;
    expected.DataPort = 5000;
    expected.Mac = "000A0B0C0D0E";
    expected.MacKey = "000A0B0C0D0E";
    // The echo word reads little-endian: 0x34 0x12 gives 0x1234.
    expected.EchoWord = 0x1234;
    expected.DevId = "0123456789ABCD";
    expected.IPMode = kModeDynamic;
    expected.Name = "Hall \xE5\x8E\x85";
    expected.Version = "10.2.3";
    EXPECT_EQ(result.Record, expected);

    // The DDNS request takes bytes 4 and 5 of this answer and then its bytes 8 to 135, the
    // settings block.
    Bytes request = {0x10, 0x10, 0x0F, 0x0F, 0x05, 0x06, 0x80, 0x00};
    request.insert(request.end(), answer.Get().begin() + 8, answer.Get().begin() + 136);
    EXPECT_EQ(result.FollowUp, request);
}

TEST(Bin6801, OnlyVersionsZeroAndTenAreMergedButTheDdnsRequestGoesOutAnyway)
{
    struct Case { const char* version; bool accepted; };
    // Only versions whose text before a dot is 0 or 10 are merged. A version without a dot, or an
    // empty one, is not. The 136-byte DDNS request goes out either way.
    for (const Case& c : {Case{"0.9", true}, Case{"10.", true}, Case{"1.0", false}, Case{"100.1", false},
                          Case{"0", false}, Case{"", false}, Case{"10", false}}) {
        SCOPED_TRACE(c.version);
        const TReplyResult result = ParseReply(Bin6801Settings(c.version), nullptr);
        EXPECT_EQ(result.Accepted, c.accepted);
        EXPECT_EQ(result.FollowUp.size(), 136u);
    }
    // A zero mode byte gives fixed.
    EXPECT_EQ(ParseReply(Bin6801Settings("0.1").Raw(111, {0}), nullptr).Record.IPMode, kModeFixed);
}

TFixture Bin6801Ddns()
{
    TFixture f(400);
    f.Raw(0, {0x10, 0x10, 0x0F, 0x8F, 0, 0, 0x80, 0x01});
    f.Raw(96, {0x00, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E});
    // The MAC at 96 finds the listed row, and the three DDNS texts sit at 142, 272 and 336.
    f.Text(142, "d.example").Text(272, "duser").Text(336, "dsecret");
    return f;
}

TEST(Bin6801, DdnsAnswerCompletesTheListedDevice)
{
    TListed listed;
    TDevInfo row;
    row.DevType = DeviceFamily::dfBin6801;
    row.Mac = "000A0B0C0D0E";
    row.IP = "192.168.2.10";
    row.Name = "Hall";
    row.DdnsServer = "old";
    listed.Rows.push_back(row);

    // The record is the listed row with only its three DDNS fields replaced.
    const TReplyResult result = ParseReply(Bin6801Ddns(), &listed);
    EXPECT_TRUE(result.Accepted);
    // The exchange ends with this answer, so there is no follow-up.
    EXPECT_TRUE(result.FollowUp.empty());
    TDevInfo expected = row;
    expected.DdnsServer = "d.example";
    expected.DdnsUser = "duser";
    expected.DdnsPassword = "dsecret";
    EXPECT_EQ(result.Record, expected);

    // Not listed (the lookup is exact, so lower-case digits would not match either): an
    // empty record, which the merge ignores.
    TListed other;
    other.Rows.push_back(row);
    other.Rows[0].Mac = "000a0b0c0d0e";
    const TReplyResult unknown = ParseReply(Bin6801Ddns(), &other);
    EXPECT_TRUE(unknown.Accepted);
    EXPECT_EQ(unknown.Record.DevType, DeviceFamily::dfNone);
    EXPECT_EQ(ParseReply(Bin6801Ddns(), nullptr).Record, TDevInfo{});
}

TEST(Bin6801, OtherCommandsAndBareHeadersYieldNothing)
{
    // These all give the default result: headers too short for bytes 2 and 3, 0x0F in byte 3 where
    // the accepted answers have 0x8F, a byte 2 of 0x02, or a second byte of 0x11.
    for (const Bytes& d : {Bytes{0x10, 0x10}, Bytes{0x10, 0x10, 0x01}, Bytes{0x10, 0x10, 0x01, 0x0F, 0, 0, 0, 0},
                           Bytes{0x10, 0x10, 0x12, 0x0F}, Bytes{0x10, 0x10, 0x02, 0x0F}, Bytes{0x10, 0x11, 0x01, 0x8F}}) {
        SCOPED_TRACE(d.size());
        EXPECT_EQ(ParseReply(d, nullptr), TReplyResult{});
    }
}

// ---- camera series -------------------------------------------------------------------------

TFixture T352Answer()
{
    TFixture f(1024);
    f.Raw(0, {'D', 'H', 0x01, 0x08});
    f.Text(4, "192.168.5.60").Text(20, "255.255.255.0").Text(36, "192.168.5.1");
    f.Text(52, "192.168.5.2").Text(68, "192.168.5.3");
    // The MAC bytes become colon-separated text in Mac, and MacKey drops the colons.
    f.Raw(84, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E});
    // Read little-endian: 0x90 0x1F gives 8080.
    f.Raw(90, {0x90, 0x1F});
    f.Text(92, "T352-0001").Text(124, "Yard").Text(204, "2.1.0");
    f.Text(236, "admin").Text(268, "pw");
    // Mode byte at 301: 1 reads as dynamic and 2 as fixed.
    f.Raw(301, {1});
    // The text at 388 is not read.
    f.Text(324, "t.example").Text(388, "unused").Text(452, "tu").Text(484, "tp");
    return f;
}

TEST(T352Reply, ReadsTheSearchAnswer)
{
    const auto r = ParseT352Reply(T352Answer());
    ASSERT_TRUE(r.has_value());
    TDevInfo expected;
    expected.DevType = DeviceFamily::dfT352;
    expected.IP = "192.168.5.60";
    expected.SubMask = "255.255.255.0";
    expected.Gateway = "192.168.5.1";
    expected.Dns1 = "192.168.5.2";
    expected.Dns2 = "192.168.5.3";
    expected.Mac = "00:1A:2B:3C:4D:5E";
    expected.MacKey = "001A2B3C4D5E";
    expected.HttpPort = 8080;
    expected.DevId = "T352-0001";
    expected.Name = "Yard";
    expected.Version = "2.1.0";
    expected.AuthUser = "admin";
    expected.AuthPassword = "pw";
    expected.IPMode = kModeDynamic;
    expected.DdnsServer = "t.example";
    expected.DdnsUser = "tu";
    expected.DdnsPassword = "tp";
    expected.DdnsEnabled = true;
    expected.DdnsPort = 808;
    EXPECT_EQ(*r, expected);
    EXPECT_EQ(ParseT352Reply(T352Answer().Raw(301, {2}))->IPMode, kModeFixed);
}

TEST(T352Reply, IgnoredAnswersAndOtherDatagrams)
{
    // Byte 302 decides whether the answer is used: 1 drops it, while 2, like the fixture's 0,
    // keeps it.
    EXPECT_FALSE(ParseT352Reply(T352Answer().Raw(302, {1})).has_value());
    EXPECT_TRUE(ParseT352Reply(T352Answer().Raw(302, {2})).has_value());
    EXPECT_FALSE(ParseT352Reply(T352Answer().Raw(3, {0x01})).has_value()); // the search request itself
    // Three bytes are too few for the header.
    EXPECT_FALSE(ParseT352Reply(Bytes{'D', 'H', 0x01}).has_value());
    // A short answer reads zeros: every text empty.
    const auto shortAnswer = ParseT352Reply(Bytes{'D', 'H', 0x01, 0x08});
    ASSERT_TRUE(shortAnswer.has_value());
    EXPECT_EQ(shortAnswer->Mac, "00:00:00:00:00:00");
    EXPECT_EQ(shortAnswer->IP, "");
}

} // namespace
} // namespace ipcam
