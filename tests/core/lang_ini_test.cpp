/*
 * Covers TIniDoc, which parses INI text once and then answers lookups, and WriteIniValue, which
 * edits the raw text rather than a parsed document. The expected results fix how line ends, letter
 * case, blanks, duplicate keys and sections, and long values are treated. The last test parses
 * WriteIniValue's output again to show that a written value cannot add a section.
 */
#include "ui/lang/ini_doc.h"

#include <gtest/gtest.h>

#include <string>

namespace ipcam {
namespace {

// Keys written with other letter case, with blanks or a tab around "=", and sections named in
// other case are all found, as the profile-string service finds them.
TEST(IniDoc, LooksUpSectionsAndKeysIgnoringCaseAndBlanks)
{
    // Both the stored key and the value are trimmed of blanks and tabs, so "  IDS_WARNING   =
    // Warning  " reads back as "Warning".
    const TIniDoc doc = TIniDoc::Parse("[StrRes]\r\n"
                                       "IDS_ERROR\t=Error\r\n"
                                       "  IDS_WARNING   =   Warning  \r\n"
                                       "[Form_frmMain]\r\n"
                                       "btnUpgrade.caption=Upgrade\r\n");
    struct Case { const char* section; const char* key; const char* expected; };
    for (const Case& c : {Case{"StrRes", "IDS_ERROR", "Error"}, Case{"strres", "ids_error", "Error"},
                          Case{"STRRES", "IDS_WARNING", "Warning"}, Case{" StrRes ", " IDS_WARNING\t", "Warning"},
                          Case{"Form_frmMain", "btnUpgrade.Caption", "Upgrade"},
                          Case{"form_FRMMAIN", "BTNUPGRADE.CAPTION", "Upgrade"}}) {
        SCOPED_TRACE(std::string(c.section) + " / " + c.key);
        EXPECT_EQ(doc.ReadString(c.section, c.key, "missing"), c.expected);
    }
    // The fallback is returned only when the key or section is absent; the checks below show that
    // an empty value is still a found value.
    EXPECT_EQ(doc.ReadString("StrRes", "IDS_NONE", "missing"), "missing");
    EXPECT_EQ(doc.ReadString("Nowhere", "IDS_ERROR", "missing"), "missing");
}

TEST(IniDoc, ReadsOddLinesAsTheServiceDoes)
{
    const TIniDoc doc = TIniDoc::Parse("\xEF\xBB\xBF"             // byte-order mark
                                       "orphan=before any section\n"
                                       "[A]\r"                     // a lone CR ends a line too
                                       "no equals sign here\n"
                                       "url=http://x/?a=b\r\n"     // the first "=" splits
                                       "dup=first\n"
                                       "DUP=second\n"
                                       "empty=\n"
                                       "[a]\n"
                                       "dup=other section\n"
                                       "[B\n"                      // no closing bracket
                                       "k=v");                    // no final line end
    // A key above the first section header belongs to no section, so not even section A holds it.
    EXPECT_EQ(doc.Find("A", "orphan"), std::nullopt);
    EXPECT_EQ(doc.ReadString("A", "no equals sign here", "-"), "-");
    EXPECT_EQ(doc.ReadString("A", "url", ""), "http://x/?a=b");
    // "DUP" is the same key as "dup" and the first one is kept. "[a]" is kept as a separate
    // section, but a lookup stops at the first matching name, "[A]", so "other section" is never
    // read.
    EXPECT_EQ(doc.ReadString("a", "dup", ""), "first");
    EXPECT_EQ(doc.ReadString("A", "empty", "fallback"), "");
    EXPECT_EQ(doc.ReadString("B", "k", ""), "v");
    // The orphan key makes no unnamed section; the three entries are A, a and B in file order.
    ASSERT_EQ(doc.Sections().size(), 3u);
    EXPECT_EQ(doc.Sections()[0].Name, "A");
}

TEST(IniDoc, CutsValuesAt2047Characters)
{
    // The cut counts characters, not bytes. The ASCII value keeps 2047 bytes, and the 2100
    // three-byte characters keep 2047 characters (6141 bytes), so no character is split.
    const std::string ascii(3000, 'x');
    std::string cjk;
    for (int i = 0; i < 2100; ++i)
        cjk += "\xE4\xB8\xAD"; // one three-byte character
    const TIniDoc doc = TIniDoc::Parse("[S]\nascii=" + ascii + "\ncjk=" + cjk + "\nshort=abc\n");
    EXPECT_EQ(doc.ReadString("S", "ascii", ""), std::string(2047, 'x'));
    const std::string cut = doc.ReadString("S", "cjk", "");
    EXPECT_EQ(cut.size(), 2047u * 3);
    EXPECT_EQ(cut, cjk.substr(0, 2047 * 3));
    EXPECT_EQ(doc.ReadString("S", "short", ""), "abc");
    // A fallback is cut in the same way when the key is missing.
    EXPECT_EQ(doc.ReadString("S", "missing", ascii), std::string(2047, 'x'));
}

TEST(WriteIniValue, ReplacesTheFirstMatchingKeyAndKeepsEverythingElse)
{
    // Only the first "lan" of the global section is rewritten. The section is matched in any case,
    // and the key is written in the caller's spelling with no blanks. The later duplicate and the
    // other section's "lan" stay as they were.
    const std::string text = "; a note\r\n[Other]\r\nlan=keep\r\n[global]\r\nLAN = fr\r\nx=1\r\nlan=dup\r\n";
    EXPECT_EQ(WriteIniValue(text, "Global", "lan", "ru"),
              "; a note\r\n[Other]\r\nlan=keep\r\n[global]\r\nlan=ru\r\nx=1\r\nlan=dup\r\n");
}

TEST(WriteIniValue, AddsMissingKeysAndSections)
{
    struct Case { const char* name; std::string text; std::string expected; };
    for (const Case& c : {
             // A new key goes after the section's last entry, before any blank lines. A text
             // without a final line end gets one before a new section is appended, and the file's
             // own LF ends are kept.
             Case{"emptyFile", "", "[Global]\r\nlan=ru\r\n"},
             Case{"noFinalLineEnd", "[Other]\r\na=1", "[Other]\r\na=1\r\n[Global]\r\nlan=ru\r\n"},
             Case{"keyAfterLastEntryNotAfterBlankLines", "[Global]\r\na=1\r\n\r\n[Next]\r\nb=2\r\n",
                  "[Global]\r\na=1\r\nlan=ru\r\n\r\n[Next]\r\nb=2\r\n"},
             Case{"keyInEmptySection", "[Global]\n[Next]\n", "[Global]\nlan=ru\r\n[Next]\n"},
             Case{"sectionAtEndWithoutLineEnd", "[Global]", "[Global]\r\nlan=ru\r\n"},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WriteIniValue(c.text, "Global", "lan", "ru"), c.expected);
    }
}

// A value holding line breaks must not add keys or sections of its own.
TEST(WriteIniValue, NeverWritesMoreThanOneLine)
{
    // Line breaks in the value are dropped, so "[Evil]" and "x=1" stay part of the one "lan" line.
    const std::string written = WriteIniValue("[Global]\r\n", "Global", "lan", "ru\r\n[Evil]\r\nx=1");
    EXPECT_EQ(written, "[Global]\r\nlan=ru[Evil]x=1\r\n");
    const TIniDoc doc = TIniDoc::Parse(written);
    EXPECT_EQ(doc.FindSection("Evil"), nullptr);
}

} // namespace
} // namespace ipcam
