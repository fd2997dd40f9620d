/*
 * Pins down the text helpers the reply parsers use: splitting that keeps empty pieces, MAC
 * normalising and display, and IP comparison. It also covers ASCII-only case-insensitive
 * comparison, strict decimal parsing, trimming and hex output. Most tests run a table of cases
 * through one function under SCOPED_TRACE, so a failure names its input.
 */
#include "util/text.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

namespace ipcam {
namespace {

using ::testing::ElementsAre;

TEST(SplitStr, KeepsEveryPieceEmptyOnesIncluded)
{
    EXPECT_THAT(SplitStr("a,b,,c", ","), ElementsAre("a", "b", "", "c"));
    // A lone separator gives two empty pieces, and empty input gives one empty piece, never an
    // empty list.
    EXPECT_THAT(SplitStr(",", ","), ElementsAre("", ""));
    EXPECT_THAT(SplitStr("", ","), ElementsAre(""));
    EXPECT_THAT(SplitStr("whole", ","), ElementsAre("whole"));
    // A separator of several characters works, and a trailing one leaves a trailing empty piece.
    EXPECT_THAT(SplitStr("a\r\nb\r\n", "\r\n"), ElementsAre("a", "b", ""));
    EXPECT_THAT(SplitStr(" a , b ", ","), ElementsAre(" a ", " b ")); // nothing is trimmed
}

TEST(NormalizeMac, DropsSeparatorsTurnsBlanksIntoZerosAndFoldsCase)
{
    struct Case { const char* in; const char* out; };
    for (const Case& c : {Case{"00-1a-2b-3c-4d-5e", "001A2B3C4D5E"}, Case{"00:1A:2b:3C:4d:5E", "001A2B3C4D5E"},
                          Case{"00 1A2B3C4D5E", "0001A2B3C4D5E"}, Case{"", ""}, Case{"a-:b", "AB"}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(NormalizeMac(c.in), c.out);
    }
}

TEST(DisplayMac, PairsOfUpperCaseDigitsJoinedByColons)
{
    struct Case { const char* key; const char* shown; };
    for (const Case& c : {Case{"001A2B3C4D5E", "00:1A:2B:3C:4D:5E"}, Case{"001a2b3c4d5e", "00:1A:2B:3C:4D:5E"},
                          Case{"0A1B", "0A:1B"},
                          // Keys that are not pairs of hexadecimal digits are shown as they are.
                          Case{"0001A2B3C4D5E", "0001A2B3C4D5E"}, Case{"00ZZ", "00ZZ"}, Case{"", ""}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(DisplayMac(c.key), c.shown);
    }
}

TEST(CompareIP, ComparesPartsAsNumbersWhenTheCountsAgree)
{
    struct Case { const char* a; const char* b; int expected; };
    for (const Case& c : {
             // Per part, 9 sorts before 10 as numbers, although "9" sorts after "1" as text.
             Case{"192.168.1.9", "192.168.1.10", -1},
             Case{"10.0.0.10", "10.0.0.9", 1},
             Case{"10.0.0.1", "10.0.0.1", 0},
             Case{"10.0.x.1", "10.0.0.1", 0},     // a part that is no number counts as 0
             Case{"1..2", "1.0.2", 0},            // an empty part counts as 0
             Case{"1.2.3", "1.2.3.0", -1},        // text order, a prefix first
             Case{"9", "10.0.0.0", 1},            // text order: "9" > "1..."
             Case{"abc", "ABC", 0},               // text order folds case
             Case{"", "", 0},
         }) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(CompareIP(c.a, c.b), c.expected);
    }
}

TEST(CompareTextNoCase, FoldsOnlyAsciiLettersAndComparesBytesUnsigned)
{
    EXPECT_EQ(CompareTextNoCase("abc", "ABC"), 0);
    EXPECT_LT(CompareTextNoCase("abc", "abd"), 0);
    EXPECT_LT(CompareTextNoCase("ab", "abc"), 0);
    EXPECT_GT(CompareTextNoCase("\xC3\xA9", "z"), 0); // a byte above 127 sorts after letters
    EXPECT_NE(CompareTextNoCase("\xC3\xA9", "\xC3\x89"), 0); // no folding beyond ASCII
    EXPECT_GT(CompareTextNoCase("[", "a"), 0); // letters fold to upper case: "[" (0x5B) > "A"
}

TEST(StrToIntDef, ReadsDecimalNumbersOnly)
{
    struct Case { const char* in; int expected; };
    // A leading blank is accepted but a trailing one, a hex prefix or any other stray character
    // gives the default.
    for (const Case& c : {Case{"8080", 8080}, Case{"-5", -5}, Case{"+7", 7}, Case{" 42", 42},
                          Case{"42 ", -1}, Case{"", -1}, Case{"x1", -1}, Case{"0x10", -1},
                          Case{"2147483647", 2147483647}, Case{"2147483648", -1},
                          Case{"-2147483648", -2147483647 - 1}, Case{"99999999999999999999", -1}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(StrToIntDef(c.in, -1), c.expected);
    }
}

TEST(TrimView, RemovesBlanksAndControlCharactersAtBothEnds)
{
    // The literal is split after "\x01" because a hex escape would otherwise swallow the letters
    // "abc" that follow it.
    EXPECT_EQ(TrimView(" \t\r\n\x01" "abc d\x1f "), "abc d");
    // A zero byte counts as a control character and is trimmed at both ends.
    EXPECT_EQ(TrimView(std::string_view("\0 x\0", 4)), "x");
    EXPECT_EQ(TrimView("   "), "");
    // The split literal keeps "a" out of the hex escape.
    EXPECT_EQ(TrimView("\x7F" "a\x7F"), "\x7F" "a\x7F"); // DEL is not a control character here
}

TEST(HexText, WritesUpperCasePairs)
{
    const std::uint8_t bytes[] = {0x00, 0x1a, 0xFF};
    EXPECT_EQ(HexText(bytes), "001AFF");
    EXPECT_EQ(HexText(bytes, ":"), "00:1A:FF");
    // No bytes give an empty string, with or without a separator.
    EXPECT_EQ(HexText({}), "");
}

} // namespace
} // namespace ipcam
