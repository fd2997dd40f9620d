/*
 * Covers TLangPack, which holds a parsed language pack and reads its texts, and the helpers the
 * interface builds on it. These are the language index lookup, the control key builders, the
 * dialog filter conversion and the PackKeys table of known texts. Decode takes the pack's raw
 * bytes, a default code page and a decoding callback; TagDecode marks which code page each part
 * went through.
 */
#include "ui/lang/lang_pack.h"
#include "ui/lang/pack_keys.h"
#include "util/text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace ipcam {
namespace {

// Writes the code page a text was decoded with in place of each "#".
std::string TagDecode(std::string_view bytes, std::string_view code)
{
    // Each "#" becomes "<code>", so an expected text shows the code page used to decode it.
    std::string out;
    for (char c : bytes)
        out += c == '#' ? "<" + std::string(code) + ">" : std::string(1, c);
    return out;
}

TEST(LangPack, DecodesEachLanguageNameWithItsOwnCodePage)
{
    // Each "[Lans]" line is decoded with the code page named by its own trimmed value, matched in
    // lower case ("JP" gives "<jp>"), while the returned code keeps its case. A value that is not
    // a pack code ("zz") falls back to the pack's code page "cn".
    const TLangPack pack = TLangPack::Decode("[Lans]\r\n#English=en\r\n#ru=ru\r\n#jp= JP \r\n#odd=zz\r\n"
                                             "[StrRes]\r\nIDS_ERROR#=#text\r\n",
                                             "cn", TagDecode);
    const std::vector<TLangName> expected{
        {"<en>English", "en"}, {"<ru>ru", "ru"}, {"<jp>jp", "JP"}, {"<cn>odd", "zz"}};
    EXPECT_EQ(pack.Languages(), expected);
    // Everything outside "[Lans]" is in the pack's own code page.
    EXPECT_EQ(pack.ReadText("StrRes", "IDS_ERROR<cn>", ""), "<cn>text");
}

TEST(LangPack, ReadTextExpandsEscapesAndReadRawDoesNot)
{
    const TLangPack pack(TIniDoc::Parse("[StrRes]\nIDS_NOID=a$n$nb\nIDS_TAB=$$t\n[Lans]\nEnglish=en\n"));
    // Two "$n" become two CRLF pairs, and "$$t" becomes a tab.
    EXPECT_EQ(pack.ReadText("StrRes", "IDS_NOID", ""), "a\r\n\r\nb");
    EXPECT_EQ(pack.ReadText("StrRes", "IDS_TAB", ""), "\t");
    EXPECT_EQ(pack.ReadRaw("StrRes", "IDS_NOID", ""), "a$n$nb");
    // The fallback is read like a value: its escapes are expanded too.
    EXPECT_EQ(pack.ReadText("StrRes", "IDS_NONE", "x$by"), "x y");
    // A default-constructed pack has no sections, so every read returns the fallback.
    EXPECT_EQ(TLangPack().ReadText("StrRes", "IDS_ERROR", "keep"), "keep");
}

TEST(LangIndexFor, PicksTheLastEntryWhoseCodeMatchesIgnoringCase)
{
    const std::vector<TLangName> names{{"English", "en"}, {"Russian", "RU"}, {"Again", "ru"}, {"Korean", "kr"}};
    // "RU" and "ru" both match and the later one, index 2, wins. -1 means no match, which is also
    // the result for an empty code or list.
    EXPECT_EQ(LangIndexFor(names, "ru"), 2);
    EXPECT_EQ(LangIndexFor(names, "EN"), 0);
    EXPECT_EQ(LangIndexFor(names, "zz"), -1);
    EXPECT_EQ(LangIndexFor(names, ""), -1);
    EXPECT_EQ(LangIndexFor({}, "en"), -1);
}

TEST(ControlKeys, AreBuiltFromTheControlsName)
{
    // Each builder joins the control name with a fixed suffix; item, node and column numbers are
    // written in decimal with no padding.
    EXPECT_EQ(FormSection("frmMain"), "Form_frmMain");
    EXPECT_EQ(CaptionKey("btnFind"), "btnFind.Caption");
    EXPECT_EQ(HintKey("spbOpen"), "spbOpen.Hint");
    EXPECT_EQ(ItemKey("cmbIPAssBak", 2), "cmbIPAssBak.Items2.Caption");
    EXPECT_EQ(NodeKey("tree", 10), "tree.Items10.Text");
    EXPECT_EQ(ColumnKey("ListView", 0), "ListView.Columns0.Caption");
    EXPECT_EQ(FilterKey("OpenDialog1"), "OpenDialog1.Filter");
}

TEST(DialogNameFilters, TurnsPackFiltersIntoNameFilters)
{
    using V = std::vector<std::string>;
    // Pack filters alternate description and pattern, separated by "|". A description already
    // showing its pattern in parentheses is kept; otherwise " (patterns)" is appended, with "; "
    // turned into one blank.
    EXPECT_EQ(DialogNameFilters("Firmware(*.bin)|*.bin"), V{"Firmware(*.bin)"});
    EXPECT_EQ(DialogNameFilters("Firmware(*.pk2)|*.pk2"), V{"Firmware(*.pk2)"});
    EXPECT_EQ(DialogNameFilters("Firmware|*.bin; *.pk2"), V{"Firmware (*.bin *.pk2)"});
    EXPECT_EQ(DialogNameFilters("Firmware(*.bin)|*.pk2"), V{"Firmware(*.bin) (*.pk2)"});
    EXPECT_EQ(DialogNameFilters("A(*.a)|*.a|All|*.*"), (V{"A(*.a)", "All (*.*)"}));
    EXPECT_EQ(DialogNameFilters("|*.bin"), V{"(*.bin)"});
    // A description without a pattern yields no filter.
    EXPECT_EQ(DialogNameFilters("Only a description"), V{});
    EXPECT_EQ(DialogNameFilters("Empty|"), V{});
    EXPECT_EQ(DialogNameFilters(""), V{});
}

// Every key is listed once; a second entry (in another letter case) would hide a pack fault.
TEST(PackKeys, ListEachKeyOnceInAKnownSection)
{
    std::set<std::string> seen;
    for (const TPackKey& key : PackKeys()) {
        SCOPED_TRACE(std::string(key.Section) + "/" + std::string(key.Key));
        EXPECT_TRUE(key.Section == kMainFormSection || key.Section == kAuthFormSection ||
                    key.Section == kUpgradeFormSection || key.Section == kMessageSection);
        // Section and key are upper-cased together, because lookups ignore case; a second spelling
        // of a key is then caught as a duplicate.
        std::string folded = std::string(key.Section) + "/" + std::string(key.Key);
        for (char& c : folded)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_TRUE(seen.insert(folded).second);
        EXPECT_FALSE(key.English.empty());
        // Only message-section entries lack built-in text.
        EXPECT_EQ(key.BuiltIn.empty(), key.Section == kMessageSection);
    }
    // BuiltInText ignores letter case and returns empty for a key that has no built-in text.
    EXPECT_EQ(BuiltInText("form_frmmain", "BTNFIND.CAPTION"), "\u67E5\u627E(&F)");
    EXPECT_EQ(BuiltInText("Form_frmMain", "Label13.Caption"), ""); // keeps its text in every language
}

} // namespace
} // namespace ipcam
