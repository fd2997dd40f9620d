// The eight packs as the program carries them: complete, correctly encoded, and translated.
#include "ui/lang/lang_table.h"
#include "ui/lang/pack_keys.h"
#include "ui/lang/qt/pack_codec.h"
#include "ui/lang/qt/pack_store.h"
#include "util/text.h"

#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace ipcam {
namespace {

// Words that a language writes exactly as English does.
const std::map<std::string, std::set<std::string>> kSameAsEnglish{
    {"fr", {"Confirmation", "Information"}},
    {"spa", {"Error"}},
};

// FindLanguage's result is dereferenced without a check, so only codes in the language table may
// be passed.
const TLangInfo& Language(std::string_view code) { return *FindLanguage(code); }

// Decodes the pack carried in the program, using the code page that belongs to `code`.
TLangPack EmbeddedLangPack(std::string_view code) { return DecodePackFile(EmbeddedPack(code), code); }

// "Section/Key", used to name the failing entry in messages.
std::string Show(std::string_view section, std::string_view key) { return std::string(section) + "/" + std::string(key); }

// Every line decodes without error in the code page it is written in: the language names of
// "[Lans]" each in their own language's, every other line in the pack's.
TEST(EmbeddedPacks, DecodeWithoutErrors)
{
    for (const TLangInfo& language : kLanguages) {
        SCOPED_TRACE(std::string(language.Code));
        const QByteArray bytes = EmbeddedPack(language.Code);
        ASSERT_FALSE(bytes.isEmpty());
        // Because the pack ends in CR LF, splitting on LF leaves an empty last piece, which is
        // skipped below.
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        bool inLans = false;
        int lineNumber = 0;
        for (const QByteArray& line : bytes.split('\n')) {
            ++lineNumber;
            SCOPED_TRACE(lineNumber);
            if (line.isEmpty())
                continue;
            EXPECT_TRUE(line.endsWith('\r')); // CR LF line ends
            // Drops the CR just checked, leaving the line's text.
            const QByteArray text = line.chopped(1);
            // Any section header resets the flag, so it holds only for lines under "[Lans]".
            if (text.startsWith('['))
                inLans = text == "[Lans]";
            const qsizetype eq = text.indexOf('=');
            // A "[Lans]" line is "name=code": the name is decoded in the code page of the language
            // it names, while the '=' and the code are decoded in this pack's code page.
            if (inLans && eq >= 0) {
                const QByteArray code = text.mid(eq + 1);
                ASSERT_NE(FindLanguage(code.toStdString()), nullptr);
                EXPECT_TRUE(DecodePackTextStrict(text.left(eq), code.toStdString()));
                EXPECT_TRUE(DecodePackTextStrict(text.mid(eq), language.Code));
            } else {
                // The line is shown in hex, because it cannot be shown as text when it does not
                // decode.
                EXPECT_TRUE(DecodePackTextStrict(text, language.Code)) << text.toHex().toStdString();
            }
        }
    }
}

// The key list comes from the table of window controls and messages, not from any pack.
TEST(EmbeddedPacks, HoldEveryKeyOfTheTableAndNoOther)
{
    for (const TLangInfo& language : kLanguages) {
        SCOPED_TRACE(std::string(language.Code));
        const TLangPack pack = EmbeddedLangPack(language.Code);
        // Every key of the table must be present with a value that is not empty.
        for (const TPackKey& key : PackKeys()) {
            SCOPED_TRACE(Show(key.Section, key.Key));
            const auto value = pack.Doc().Find(key.Section, key.Key);
            ASSERT_TRUE(value.has_value());
            EXPECT_FALSE(value->empty());
        }
        // The reverse check: outside "[Lans]" (section names compared without letter case), each
        // entry must be a table key, and there must be exactly four such sections.
        std::size_t sections = 0;
        for (const TIniSection& section : pack.Doc().Sections()) {
            if (CompareTextNoCase(section.Name, kLansSection) == 0)
                continue;
            ++sections;
            for (const TIniEntry& entry : section.Entries)
                EXPECT_NE(FindPackKey(section.Name, entry.Key), nullptr) << Show(section.Name, entry.Key);
        }
        EXPECT_EQ(sections, 4u);
    }
}

TEST(EmbeddedPacks, ListTheEightLanguagesInOrderWithTheirNames)
{
    // Expected order is kLansOrder; the English pack names every language in English, and every
    // other pack gives each language's name in that language.
    for (const TLangInfo& language : kLanguages) {
        SCOPED_TRACE(std::string(language.Code));
        std::vector<TLangName> expected;
        for (std::string_view code : kLansOrder) {
            const TLangInfo& named = Language(code);
            const std::string_view name = language.Code == kEnglishCode ? named.EnglishName : named.NativeName;
            expected.push_back({std::string(name), std::string(code)});
        }
        EXPECT_EQ(EmbeddedLangPack(language.Code).Languages(), expected);
    }
}

// Every byte of the English pack must be below 0x80, and each text must equal the table's English
// text.
TEST(EnglishPack, HoldsTheEnglishTextsExactlyInPlainAscii)
{
    const QByteArray bytes = EmbeddedPack("en");
    for (char c : bytes)
        ASSERT_LT(static_cast<unsigned char>(c), 0x80);
    const TLangPack pack = EmbeddedLangPack("en");
    for (const TPackKey& key : PackKeys())
        EXPECT_EQ(pack.ReadRaw(key.Section, key.Key, "<missing>"), key.English) << Show(key.Section, key.Key);
}

TEST(SimplifiedChinesePack, HoldsTheWindowsBuiltInTexts)
{
    const TLangPack pack = EmbeddedLangPack("cn");
    for (const TPackKey& key : PackKeys()) {
        // Only keys with a BuiltIn text are compared; keys where it is empty are skipped.
        if (!key.BuiltIn.empty()) {
            EXPECT_EQ(pack.ReadRaw(key.Section, key.Key, "<missing>"), key.BuiltIn) << Show(key.Section, key.Key);
        }
    }
}

TEST(TranslatedPacks, DifferFromEnglishInEveryText)
{
    for (const TLangInfo& language : kLanguages) {
        if (language.Code == kEnglishCode)
            continue;
        SCOPED_TRACE(std::string(language.Code));
        const auto allowed = kSameAsEnglish.find(std::string(language.Code));
        const TLangPack pack = EmbeddedLangPack(language.Code);
        for (const TPackKey& key : PackKeys()) {
            // A missing key reads as "", which differs from English; the completeness test is what
            // catches it.
            const std::string value = pack.ReadRaw(key.Section, key.Key, "");
            // Skipped only when the text equals English and that word is listed for this language
            // in kSameAsEnglish.
            if (value == key.English && allowed != kSameAsEnglish.end() && allowed->second.count(value) != 0)
                continue;
            EXPECT_NE(value, key.English) << Show(key.Section, key.Key);
        }
    }
}

// The Unicode blocks for CJK Unified Ideographs, Hiragana and Katakana, Hangul syllables and
// Cyrillic.
bool InRange(char32_t c, char32_t first, char32_t last) { return c >= first && c <= last; }
bool IsHan(char32_t c) { return InRange(c, 0x4E00, 0x9FFF); }
bool IsKana(char32_t c) { return InRange(c, 0x3040, 0x30FF); }
bool IsHangul(char32_t c) { return InRange(c, 0xAC00, 0xD7A3); }
bool IsCyrillic(char32_t c) { return InRange(c, 0x0400, 0x04FF); }

// True when any code point of the UTF-8 text passes `is`; converting through QString to UCS-4
// tests each multi-byte character whole.
bool HasAny(const std::string& utf8, bool (*is)(char32_t))
{
    for (char32_t c : QString::fromStdString(utf8).toUcs4())
        if (is(c))
            return true;
    return false;
}

// Every text of these packs is written in the language's script.
TEST(TranslatedPacks, WriteEveryTextInTheLanguagesScript)
{
    struct Case { const char* code; bool (*is)(char32_t); };
    // One character of the script per text is enough, so texts that also contain Latin letters or
    // digits still pass; Japanese accepts kana or Han.
    for (const Case& c : {Case{"cn", IsHan}, Case{"b5", IsHan}, Case{"kr", IsHangul}, Case{"ru", IsCyrillic},
                          Case{"jp", [](char32_t ch) { return IsKana(ch) || IsHan(ch); }}}) {
        SCOPED_TRACE(c.code);
        const TLangPack pack = EmbeddedLangPack(c.code);
        for (const TPackKey& key : PackKeys())
            EXPECT_TRUE(HasAny(pack.ReadRaw(key.Section, key.Key, ""), c.is)) << Show(key.Section, key.Key);
    }
    // Japanese beyond the characters it shares with Chinese, and Traditional forms in the Big5
    // pack where the Simplified pack has the simplified ones.
    std::string japanese;
    // A Japanese pack written only in Han characters would pass the check above, so its texts
    // taken together must contain kana somewhere.
    for (const TPackKey& key : PackKeys())
        japanese += EmbeddedLangPack("jp").ReadRaw(key.Section, key.Key, "");
    EXPECT_TRUE(HasAny(japanese, IsKana));
    // The same message in the two Chinese packs must use the traditional and the simplified form
    // of one character.
    const std::string traditional = EmbeddedLangPack("b5").ReadRaw(kMessageSection, "IDS_ERRCONNECT", "");
    const std::string simplified = EmbeddedLangPack("cn").ReadRaw(kMessageSection, "IDS_ERRCONNECT", "");
    EXPECT_NE(traditional.find("\u7DB2"), std::string::npos); // 網
    EXPECT_NE(simplified.find("\u7F51"), std::string::npos);  // 网
}

} // namespace
} // namespace ipcam
