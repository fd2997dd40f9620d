/*
 * Tests the address helpers against tables of inputs. They cover a lenient converter for addresses
 * a device reports, a strict parser for typed addresses, a mask contiguity check, a combined
 * address, mask and gateway check, and the hex and colon MAC helpers. Every table-driven test runs
 * one call per row inside SCOPED_TRACE, so a failure names the input that broke it.
 */
#include "util/address.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ipcam {
namespace {

// The lenient reader accepts leading zeros ("007" gives 7) and ignores anything after the fourth
// part. It still refuses fewer than four parts, an empty part, a value above 255, a sign, a
// leading space, letters or a trailing character in the fourth part.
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

TEST(ParseTypedAddress, ExactlyFourDecimalPartsWithoutLeadingZeros)
{
    struct Case { const char* text; std::optional<TIPv4Bytes> expected; };
    const Case cases[] = {
        {"192.168.1.35", TIPv4Bytes{192, 168, 1, 35}},
        {"0.0.0.0", TIPv4Bytes{0, 0, 0, 0}},
        {"255.255.255.255", TIPv4Bytes{255, 255, 255, 255}},
        {"10.0.100.9", TIPv4Bytes{10, 0, 100, 9}},
        // What the device converter reads leniently, a typed address may not be.
        {"1.2.3.4.5", std::nullopt},
        {"1.2.3.4.", std::nullopt},
        {"192.168.001.010", std::nullopt},
        {"10.0.0.07", std::nullopt},
        {"00.1.2.3", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1.2.3.256", std::nullopt},
        {"1.2.3.4 ", std::nullopt},
        {"+1.2.3.4", std::nullopt},
        {"1.2.3.0x4", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseTypedAddress(c.text), c.expected);
    }
}

TEST(IsContiguousMask, OnesThenZeros)
{
    struct Case { TIPv4Bytes mask; bool contiguous; };
    const Case cases[] = {
        {{255, 255, 255, 0}, true},   {{255, 255, 0, 0}, true},     {{255, 255, 255, 252}, true},
        {{255, 255, 255, 255}, true}, {{0, 0, 0, 0}, true},         {{255, 128, 0, 0}, true},
        {{255, 0, 255, 0}, false},    {{255, 255, 255, 253}, false}, {{0, 255, 255, 255}, false},
        {{255, 254, 255, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.mask));
        EXPECT_EQ(IsContiguousMask(c.mask), c.contiguous);
    }
}

TEST(CheckAddressPlan, AddressMaskAndGatewayTogether)
{
    using A = TAddressFault;
    struct Case { const char* name; TIPv4Bytes ip, mask, gateway; A fault; bool outside; };
    const TIPv4Bytes m24{255, 255, 255, 0};
    const Case cases[] = {
        {"fine", {192, 168, 1, 64}, m24, {192, 168, 1, 1}, A::None, false},
        {"noGateway", {192, 168, 1, 64}, m24, {0, 0, 0, 0}, A::None, false},
        {"gatewayElsewhere", {192, 168, 1, 64}, m24, {192, 168, 2, 1}, A::None, true},
        {"addressIsGateway", {192, 168, 1, 1}, m24, {192, 168, 1, 1}, A::AddressIsGateway, false},
        {"networkAddress", {192, 168, 1, 0}, m24, {192, 168, 1, 1}, A::AddressIsNetwork, false},
        {"broadcastAddress", {192, 168, 1, 255}, m24, {192, 168, 1, 1}, A::AddressIsBroadcast, false},
        {"broadcastOfA16", {10, 77, 255, 255}, {255, 255, 0, 0}, {10, 77, 0, 1}, A::AddressIsBroadcast, false},
        {"255IsAHostInA16", {10, 77, 1, 255}, {255, 255, 0, 0}, {10, 77, 0, 1}, A::None, false},
        {"gatewayOnNetwork", {192, 168, 1, 64}, m24, {192, 168, 1, 0}, A::GatewayIsNetwork, false},
        {"gatewayOnBroadcast", {192, 168, 1, 64}, m24, {192, 168, 1, 255}, A::GatewayIsBroadcast, false},
        {"zeroAddress", {0, 0, 0, 0}, m24, {0, 0, 0, 0}, A::AddressIsNetwork, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TAddressPlan plan = CheckAddressPlan(c.ip, c.mask, c.gateway);
        EXPECT_EQ(plan.Fault, c.fault);
        EXPECT_EQ(plan.GatewayOutsideSubnet, c.outside);
    }
}

// Each pair of hex digits becomes one byte, and exactly count bytes are produced.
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

// Missing characters read as '0', so "ABC" with a count of three gives AB, C0 and 00. A count of
// zero gives an empty vector whatever the text.
TEST(HexToBytes, MissingDigitsCountAsZero)
{
    EXPECT_EQ(HexToBytes("ABC", 3), (std::vector<std::uint8_t>{0xAB, 0xC0, 0x00}));
    EXPECT_EQ(HexToBytes("", 6), std::vector<std::uint8_t>(6, 0));
    EXPECT_TRUE(HexToBytes("AB", 0).empty());
}

// Pairs are taken from the end of the text, so an odd length loses its first character and a
// single character gives an empty result.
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
