#include "ui/ip_text.h"

#include <gtest/gtest.h>

namespace ipcam {
namespace {

TEST(InetAddr, ReadsTheClassicForms)
{
    struct Case { const char* text; const char* dotted; };
    for (const Case& c : {
             Case{"10.0.0.1", "10.0.0.1"},
             Case{"192.168.001.010", "192.168.1.8"},   // a leading zero makes a part octal
             Case{"0x7f.1", "127.0.0.1"},              // two parts: the last fills 24 bits
             Case{"127.1", "127.0.0.1"},
             Case{"10.1.257", "10.1.1.1"},             // three parts: the last fills 16 bits
             Case{"3232235777", "192.168.1.1"},        // one part: all 32 bits
             Case{"0XC0.0xA8.0x1.0x2", "192.168.1.2"}, // hexadecimal in either case
             Case{"0x", "0.0.0.0"},                    // "0x" without digits reads as 0
             Case{"255.255.255.255", "255.255.255.255"},
             Case{"1.2.3.4 ", "1.2.3.4"},              // blanks may follow
             Case{"1.2.3.4\n", "1.2.3.4"},
         }) {
        SCOPED_TRACE(c.text);
        const std::optional<TIPv4> address = InetAddr(c.text);
        ASSERT_TRUE(address.has_value());
        EXPECT_EQ(DottedQuad(*address), c.dotted);
    }
}

TEST(InetAddr, RefusesWhatDenotesNoAddress)
{
    for (const char* text : {"", " 1.2.3.4", "1.2.3.4.5", "1..2", "1.2.3.", ".1", "256.1.1.1", "1.2.3.256",
                             "1.2.65536", "1.16777216", "4294967296", "09", "1.2.3.08", "0xg", "1.2.3.4x", "abc",
                             "1.2.3.4 x", "-1.2.3.4"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(InetAddr(text).has_value());
    }
}

TEST(IPStringAddress, TextThatDenotesNoAddressGivesAllOnes)
{
    EXPECT_EQ(IPStringAddress("10.0.0.1"), (10u << 24) + 1u);
    EXPECT_EQ(IPStringAddress(""), kNoneAddress);
    EXPECT_EQ(IPStringAddress("not an address"), kNoneAddress);
    EXPECT_EQ(DottedQuad(IPStringAddress("")), "255.255.255.255");
}

TEST(AddressFields, FieldZeroIsTheMostSignificantByte)
{
    const TIPv4 address = 0xC0A8010Au; // 192.168.1.10
    EXPECT_EQ(FieldOf(address, 0), 192);
    EXPECT_EQ(FieldOf(address, 3), 10);
    EXPECT_EQ(FieldOf(address, 4), 0);
    EXPECT_EQ(FieldOf(address, -1), 0);
    EXPECT_EQ(DottedQuad(WithField(address, 3, 35)), "192.168.1.35");
    EXPECT_EQ(DottedQuad(WithField(address, 0, 10)), "10.168.1.10");
    EXPECT_EQ(WithField(address, 4, 1), address);
}

// A device that reported no DNS server gets an empty field, not 255.255.255.255, and Apply
// gives its empty text back unless the user typed an address.
TEST(PanelFields, UnchangedFieldsGiveBackTheDevicesOwnText)
{
    EXPECT_FALSE(PanelAddress("").has_value());
    EXPECT_FALSE(PanelAddress("none").has_value());
    ASSERT_TRUE(PanelAddress("8.8.8.8").has_value());

    struct Case { std::optional<std::string> device; bool changed; const char* field; const char* sent; };
    for (const Case& c : {
             Case{std::string(), false, "0.0.0.0", ""},
             Case{std::string(), true, "8.8.4.4", "8.8.4.4"},
             Case{std::string("010.0.0.1"), false, "8.0.0.1", "010.0.0.1"}, // the device's own spelling
             Case{std::string("10.0.0.1"), true, "10.0.0.2", "10.0.0.2"},
             Case{std::nullopt, false, "0.0.0.0", "0.0.0.0"}, // nothing written from a device
         }) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(PanelFieldValue(c.device, c.changed, c.field), c.sent);
    }
}

} // namespace
} // namespace ipcam
