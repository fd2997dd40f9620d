/*
 * Covers ResolveOption, which takes a program-folder document and a per-user document, either of
 * which may be null. It returns the text found for a section and key, or else the given default.
 */
#include "ui/lang/option_rules.h"

#include <gtest/gtest.h>

#include <optional>

namespace ipcam {
namespace {

// A per-user value overrides the program folder's value, which overrides the default; a copy
// that exists but lacks the key does not hide the other.
TEST(ResolveOption, PerUserBeatsProgramFolderBeatsDefault)
{
    const TIniDoc fr = TIniDoc::Parse("[Global]\r\nlan=fr\r\n");
    const TIniDoc ru = TIniDoc::Parse("[global]\r\nLAN = ru\r\n");
    const TIniDoc none = TIniDoc::Parse("[Global]\r\nother=1\r\n");
    const TIniDoc emptyValue = TIniDoc::Parse("[Global]\r\nlan=\r\n");
    // A null pointer means that copy of the settings file is absent.
    struct Case { const char* name; const TIniDoc* program; const TIniDoc* user; const char* expected; };
    for (const Case& c : {
             Case{"neither", nullptr, nullptr, "def"},
             Case{"programOnly", &fr, nullptr, "fr"},
             Case{"userOnly", nullptr, &ru, "ru"},
             Case{"both", &fr, &ru, "ru"},
             Case{"userWithoutKey", &fr, &none, "fr"},
             Case{"programWithoutKey", &none, &ru, "ru"},
             Case{"bothWithoutKey", &none, &none, "def"},
             Case{"emptyUserValueStillWins", &fr, &emptyValue, ""},
         }) {
        SCOPED_TRACE(c.name);
        // The "ru" document spells section and key in other letter case, with blanks around "=",
        // so the lookup follows TIniDoc's rules. An empty value counts as found.
        EXPECT_EQ(ResolveOption(c.program, c.user, "Global", "lan", "def"), c.expected);
    }
}

TEST(ResolveOption, ExpandsNothing)
{
    const TIniDoc doc = TIniDoc::Parse("[Global]\r\nDefaultPassword=a$bb\r\n");
    // The value comes back raw, so "$b" is not turned into a blank.
    EXPECT_EQ(ResolveOption(nullptr, &doc, kGlobalSection, kDefaultPasswordKey, kDefaultPasswordValue), "a$bb");
    // With neither document, the default constant is returned unchanged.
    EXPECT_EQ(ResolveOption(nullptr, nullptr, kGlobalSection, kDefaultPasswordKey, kDefaultPasswordValue), "kepru");
}

} // namespace
} // namespace ipcam
