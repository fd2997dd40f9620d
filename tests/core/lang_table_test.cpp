/*
 * Covers the language table that ties pack codes to fonts, scripts and system language settings.
 * LangCodeForLangId and LangCodeForLocale map a numeric language identifier or a locale name to a
 * pack code, and PackCodeFor does the same for a code typed by a user. PackFileName turns a code
 * into the pack's file name and refuses any code that IsPlainLangCode rejects. Throughout, an
 * empty result means nothing matched.
 */
#include "ui/lang/lang_table.h"

#include <gtest/gtest.h>

#include <string>

namespace ipcam {
namespace {

TEST(LangFontFor, GivesEachLanguageItsFaceCharsetAndSize)
{
    // For cn, b5 and jp a size below 9 is raised to 9; for every other code 9 becomes 8. Sizes 8
    // and 12 are shown passing through otherwise.
    struct Case { const char* code; int size; TLangFont expected; };
    for (const Case& c : {
             Case{"cn", 8, {"\u5B8B\u4F53", 134, 9}},
             Case{"cn", 9, {"\u5B8B\u4F53", 134, 9}},
             Case{"cn", 12, {"\u5B8B\u4F53", 134, 12}},
             Case{"b5", 8, {"PMingLiU", 136, 9}},
             Case{"jp", 8, {"Tahoma", 128, 9}},
             Case{"en", 9, {"Tahoma", 1, 8}},
             Case{"en", 8, {"Tahoma", 1, 8}},
             Case{"en", 12, {"Tahoma", 1, 12}},
             Case{"kr", 9, {"Tahoma", 1, 8}},
             Case{"ru", 9, {"Tahoma", 1, 8}},
             Case{"fr", 9, {"Tahoma", 1, 8}},
             Case{"spa", 9, {"Tahoma", 1, 8}},
             Case{"CN", 9, {"Tahoma", 1, 8}}, // the code is compared exactly
             Case{"zz", 9, {"Tahoma", 1, 8}},
         }) {
        SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.size));
        EXPECT_EQ(LangFontFor(c.code, c.size), c.expected);
    }
}

TEST(ScriptFor, NamesTheScriptAFontMustHave)
{
    EXPECT_EQ(ScriptFor("kr"), TScript::Korean);
    EXPECT_EQ(ScriptFor("ru"), TScript::Cyrillic);
    EXPECT_EQ(ScriptFor("b5"), TScript::TraditionalChinese);
    EXPECT_EQ(ScriptFor("jp"), TScript::Japanese);
    EXPECT_EQ(ScriptFor("cn"), TScript::SimplifiedChinese);
    // Languages without a script of their own, and unknown codes, get Latin.
    EXPECT_EQ(ScriptFor("spa"), TScript::Latin);
    EXPECT_EQ(ScriptFor("zz"), TScript::Latin);
}

TEST(LangCodeForLangId, MapsTheTablesIdentifiersAndNothingElse)
{
    struct Case { std::uint16_t id; const char* code; };
    for (const Case& c : {
             // Several identifiers can share one code; the last cases sit near listed ones but are
             // not in the table.
             Case{0x0804, "cn"}, Case{0x0404, "b5"}, Case{0x0C04, "b5"}, Case{0x1004, "b5"},
             Case{0x0409, "en"}, Case{0x0809, "en"}, Case{0x2C09, "en"},
             Case{0x040C, "fr"}, Case{0x140C, "fr"},
             Case{0x040A, "spa"}, Case{0x0C0A, "spa"}, Case{0x500A, "spa"},
             Case{0x0411, "jp"}, Case{0x0412, "kr"}, Case{0x0419, "ru"},
             Case{0x1404, ""},  // Chinese (Macao) is not in the table
             Case{0x4009, ""},  // English (India)
             Case{0x540A, ""},  // Spanish (United States)
             Case{0x0407, ""},  // German
             Case{0x0000, ""},
         }) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(LangCodeForLangId(c.id), c.code);
    }
    // Walking all 65536 identifiers proves the table holds exactly 43, so adding or dropping one
    // changes this count.
    int mapped = 0;
    for (int id = 0; id <= 0xFFFF; ++id)
        mapped += LangCodeForLangId(static_cast<std::uint16_t>(id)).empty() ? 0 : 1;
    EXPECT_EQ(mapped, 43);
}

TEST(LangCodeForLocale, MapsLocaleNamesThroughTheLanguageTable)
{
    struct Case { const char* locale; const char* code; };
    for (const Case& c : {
             // The language part picks the entry, and a region or script decides within Chinese:
             // Hans or CN gives cn, and Hant, TW, HK or SG gives b5. Suffixes after "." or "@" are
             // ignored and "-" works like "_". A language alone maps, but a region outside the
             // table ("en_IN", "zh_MO", "es_US") gives nothing.
             Case{"zh_CN", "cn"}, Case{"zh_CN.GB18030", "cn"}, Case{"zh-Hans-CN", "cn"}, Case{"zh_Hans", "cn"},
             Case{"zh_TW", "b5"}, Case{"zh_HK.UTF-8", "b5"}, Case{"zh_SG", "b5"}, Case{"zh_Hant", "b5"},
             Case{"zh_Hant_TW", "b5"}, Case{"zh_MO", ""},
             Case{"en_US.UTF-8", "en"}, Case{"en_GB", "en"}, Case{"en-NZ", "en"}, Case{"en", "en"}, Case{"en_IN", ""},
             Case{"fr_FR@euro", "fr"}, Case{"fr_CA", "fr"}, Case{"fr_CH", "fr"}, Case{"fr_MA", ""},
             Case{"es_ES", "spa"}, Case{"es_MX", "spa"}, Case{"es_AR", "spa"}, Case{"es_US", ""},
             Case{"ja_JP.eucJP", "jp"}, Case{"ja", "jp"}, Case{"ko_KR", "kr"}, Case{"ru_RU.KOI8-R", "ru"},
             Case{"ru_UA", ""}, Case{"de_DE", ""}, Case{"C", ""}, Case{"POSIX", ""}, Case{"", ""},
             Case{"_", ""}, Case{"--", ""},
         }) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(LangCodeForLocale(c.locale), c.code);
    }
}

TEST(PackCodeFor, TakesPackCodesAndTheUsualLanguageCodes)
{
    struct Case { const char* text; const char* code; };
    for (const Case& c : {
             // Pack codes are accepted in any case and returned in lower case. Usual language
             // codes and tags with a region are mapped too, so "ja" gives "jp", "ko" gives "kr"
             // and "zh-TW" gives "b5".
             Case{"jp", "jp"}, Case{"B5", "b5"}, Case{"spa", "spa"}, Case{"kr", "kr"}, Case{"en", "en"},
             Case{"ja", "jp"}, Case{"zh", "cn"}, Case{"zh-CN", "cn"}, Case{"zh-TW", "b5"}, Case{"zh_Hant", "b5"},
             Case{"es", "spa"}, Case{"es-MX", "spa"}, Case{"ko", "kr"}, Case{"fr-CA", "fr"}, Case{"ru", "ru"},
             Case{"de", ""}, Case{"x", ""}, Case{"", ""}, Case{"../en", ""},
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PackCodeFor(c.text), c.code);
    }
}

TEST(PackFileName, ReplacesTheProgramsExtensionByTheCode)
{
    // Only the text after the last dot is replaced, by "l" and the lower-cased code. A name
    // without a dot gets the new extension appended.
    EXPECT_EQ(PackFileName("ipcamfinder", "cn"), "ipcamfinder.lcn");
    EXPECT_EQ(PackFileName("X.exe", "spa"), "X.lspa");
    EXPECT_EQ(PackFileName("a.b.exe", "en"), "a.b.len");
    EXPECT_EQ(PackFileName("ipcamfinder-cli", "kr"), "ipcamfinder-cli.lkr");
    EXPECT_EQ(PackFileName("ipcamfinder", "EN"), "ipcamfinder.len"); // file names ignore case
}

// A language code comes from the settings file or the command line; it must never reach
// outside the pack folder or name another file.
TEST(PackFileName, RefusesCodesThatAreNotPlain)
{
    // A path separator, dot, blank, control character, empty code or more than sixteen characters
    // makes PackFileName return an empty name, which callers must check for.
    for (const char* code : {"", "../en", "a/b", "a\\b", "e n", "en\n", ".", "12345678901234567"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(PackFileName("ipcamfinder", code), "");
        EXPECT_FALSE(IsPlainLangCode(code));
    }
    EXPECT_TRUE(IsPlainLangCode("1234567890123456"));
}

} // namespace
} // namespace ipcam
