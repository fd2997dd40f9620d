/*
 * Checks the exact bytes of each discovery probe against hand-written expectations. Text queries
 * must carry no terminator and the HDS search must embed the client id it is given. The binary
 * probes and the IPREPLY answer are compared byte for byte. FromText and TFixture from the shared
 * fixture build the expected bytes.
 */
#include "discovery/probes.h"

#include "fixture.h"

#include <gtest/gtest.h>

namespace ipcam {
namespace {

using test::Bytes;
using test::FromText;
using test::TFixture;

TEST(TextProbes, AreExactlyTheirBytesWithoutTerminator)
{
    EXPECT_EQ(TextBytes(kZebrinQuery), FromText("ZEBRINQUERY,0"));
    // "ZEBRINQUERY,0" has 13 characters, so a size of 13 proves no trailing zero byte is added;
    // the other sizes check the same for each query.
    EXPECT_EQ(TextBytes(kZebrinQuery).size(), 13u);
    EXPECT_EQ(TextBytes(kPraxoQuery).size(), 12u);
    EXPECT_EQ(TextBytes(kIpQuery).size(), 7u);
    EXPECT_EQ(TextBytes(kTolvenixQuery), FromText("TOLVENIXQUERY,0"));
    EXPECT_EQ(TextBytes(kTolvenixQuery).size(), 15u);
    EXPECT_EQ(TextBytes(kUicamQuery).size(), 11u);
    const Bytes ctp = {'S', 'E', 'A', 'R', 'C', 'H', ' ', '*', ' ', 'C', 'T', 'P', '/', '1', '.', '0', 13, 10,
                       'F', 'r', 'o', 'm', ':', '0', '.', '0', '.', '0', '.', '0', 13, 10, 13, 10};
    EXPECT_EQ(TextBytes(kCtpSearch), ctp);
}

TEST(TextProbes, HdsSearchCarriesTheClientId)
{
    const std::string id = "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9";
    const Bytes expected = FromText("SEARCH * HDS/1.0\r\nCSeq:1\r\nClient-ID:0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9\r\n"
                                    "Accept-Type:text/HDP\r\nContent-Length:0\r\n\r\n");
    EXPECT_EQ(HdsSearchProbe(id), expected);
    // 116 = 18 for the request line, 8 for "CSeq:1", 48 for "Client-ID:" plus the 36-character id
    // and CR LF, 22 for "Accept-Type:text/HDP", 18 for "Content-Length:0" and 2 for the closing CR
    // LF.
    EXPECT_EQ(HdsSearchProbe(id).size(), 116u);
}

TEST(BinaryProbes, Sq610AsksForItsItemsInOrderAndIs256Bytes)
{
    // Each item is laid out right after the previous one: tag at its offset, length in the next
    // byte, then that many value bytes. For example, the MAC tag at 5 and its length at 6 are
    // followed by six bytes at 7..12, so the name item starts at 13.
    TFixture expected(256);
    expected.Text(0, "SQ610");
    // tag, length, then that many zero bytes
    expected.Raw(5, {0x10, 6});     // MAC        5..12
    expected.Raw(13, {0x20, 16});   // name      13..30
    expected.Raw(31, {0x21, 16});   // version   31..48
    expected.Raw(49, {0x11, 4});    // IP        49..54
    expected.Raw(55, {0x12, 4});    // mask      55..60
    expected.Raw(61, {0x13, 4});    // gateway   61..66
    expected.Raw(67, {0x14, 4});    // port      67..72
    expected.Raw(73, {0x1F, 4});    // mode      73..78
    expected.Raw(79, {0x22, 16});   // DDNS user 79..96
    expected.Raw(97, {0x23, 16});   // DDNS pass 97..114
    expected.Raw(115, {0x24, 4});   // DNS 1    115..120
    expected.Raw(121, {0x28, 4});   // DNS 2    121..126
    expected.Raw(127, {0x25, 30});  // DDNS srv 127..158
    // The last item ends at 161, so bytes 162..255 are only the padding that brings the probe to
    // 256 bytes.
    expected.Raw(159, {0x26, 1});   // outer    159..161
    EXPECT_EQ(Sq610Probe(), expected.Get());
}

TEST(BinaryProbes, MoiAndBin6801AndSeriesSearch)
{
    // 27 bytes: "MO_I", zeros, a 4 at index 15 and a 1 at index 26.
    const Bytes moi = {'M', 'O', '_', 'I', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(MoiProbe(), moi);
    EXPECT_EQ(Bin6801Probe(), (Bytes{0x10, 0x10, 0x01, 0x0F, 0, 0, 0, 0}));
    EXPECT_EQ(SeriesSearchProbe(), (Bytes{0x44, 0x48, 0x01, 0x01}));
}

TEST(IpReplyAnswer, IsIpReplyFollowedByTheSenderAddress)
{
    EXPECT_EQ(IpReplyAnswer("192.168.1.100"), FromText("IPREPLY192.168.1.100"));
    // "IPREPLY" has 7 characters and the address 13, so 20 bytes prove that nothing separates or
    // ends them.
    EXPECT_EQ(IpReplyAnswer("192.168.1.100").size(), 20u);
}

} // namespace
} // namespace ipcam
