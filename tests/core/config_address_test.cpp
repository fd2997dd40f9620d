#include "util/address.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ipcam {
namespace {

TEST(IPStrToBytes, DottedAddressesBecomeFourBytesInNetworkOrder)
{
    struct Case { const char* text; std::optional<TIPv4Bytes> expected; };
    const Case cases[] = {
        {"192.168.1.35", TIPv4Bytes{0xC0, 0xA8, 0x01, 0x23}},
        {"0.0.0.0", TIPv4Bytes{0, 0, 0, 0}},
        {"255.255.255.255", TIPv4Bytes{0xFF, 0xFF, 0xFF, 0xFF}},
        {"10.0.0.007", TIPv4Bytes{10, 0, 0, 7}},
        {"1.2.3.4.5", TIPv4Bytes{1, 2, 3, 4}}, // only the first four parts are read
        // Texts that are not convertible: the apply ends with a message instead.
        {"", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1.2.3.", std::nullopt},
        {"1..3.4", std::nullopt},
        {"1.2.3.256", std::nullopt},
        {"1.2.3.-1", std::nullopt},
        {"1.2.3.4x", std::nullopt},
        {" 1.2.3.4", std::nullopt},
        {"a.b.c.d", std::nullopt},
        {"1,2.3.4", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IPStrToBytes(c.text), c.expected);
    }
}

TEST(HexToBytes, PairsOfUpperCaseDigitsGiveBytes)
{
    EXPECT_EQ(HexToBytes("0A1B2C3D4E5F", 6), (std::vector<std::uint8_t>{0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}));
    EXPECT_EQ(HexToBytes("0011AABBCCDD", 6), (std::vector<std::uint8_t>{0x00, 0x11, 0xAA, 0xBB, 0xCC, 0xDD}));
    // Fourteen digits of a device identifier, read as seven bytes.
    EXPECT_EQ(HexToBytes("0102030405FEFF", 7),
              (std::vector<std::uint8_t>{0x01, 0x02, 0x03, 0x04, 0x05, 0xFE, 0xFF}));
    // Only the first 2 * count characters are read.
    EXPECT_EQ(HexToBytes("ABCDEF", 2), (std::vector<std::uint8_t>{0xAB, 0xCD}));
}

TEST(HexToBytes, MissingDigitsCountAsZero)
{
    EXPECT_EQ(HexToBytes("ABC", 3), (std::vector<std::uint8_t>{0xAB, 0xC0, 0x00}));
    EXPECT_EQ(HexToBytes("", 6), std::vector<std::uint8_t>(6, 0));
    EXPECT_TRUE(HexToBytes("AB", 0).empty());
}

TEST(ColonMac, PairsFromTheEndJoinedByColons)
{
    struct Case { const char* text; const char* expected; };
    const Case cases[] = {
        {"0011AABBCCDD", "00:11:AA:BB:CC:DD"},
        {"12345", "23:45"}, // the first character of an odd-length text is dropped
        {"AB", "AB"},
        {"A", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ColonMac(c.text), c.expected);
    }
}

} // namespace
} // namespace ipcam
