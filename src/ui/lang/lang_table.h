#pragma once
// The eight languages of the packs: codes, names, code pages, fonts, and the mapping from the
// system's language to a pack.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ipcam {

// The writing system a language needs from a font.
enum class TScript {
    Latin = 0,
    Cyrillic = 1,
    SimplifiedChinese = 2,
    TraditionalChinese = 3,
    Japanese = 4,
    Korean = 5,
};

struct TLangInfo {
    std::string_view Code;        // what the program stores and uses ("cn", "en", ...)
    std::string_view EnglishName; // the name in the English pack
    std::string_view NativeName;  // the name in every other pack, UTF-8
    int CodePage;                 // the pack file's code page
    std::string_view Encoding;    // the converter's name for that code page
    std::string_view FontFace;
    int Charset;
    TScript Script;
};

// The packs in the order they are carried in the program; the item name is the code.
inline constexpr std::array<TLangInfo, 8> kLanguages{{
    {"cn", "Simplified Chinese", "\u7B80\u4F53\u4E2D\u6587", 936, "GBK", "\u5B8B\u4F53", 134, TScript::SimplifiedChinese},
    {"en", "English", "English", 1252, "windows-1252", "Tahoma", 1, TScript::Latin},
    {"spa", "Spanish", "Espa\u00F1ol", 1252, "windows-1252", "Tahoma", 1, TScript::Latin},
    {"b5", "Traditional Chinese", "\u7E41\u9AD4\u4E2D\u6587", 950, "Big5", "PMingLiU", 136, TScript::TraditionalChinese},
    {"fr", "French", "Fran\u00E7ais", 1252, "windows-1252", "Tahoma", 1, TScript::Latin},
    {"ru", "Russian", "\u0420\u0443\u0441\u0441\u043A\u0438\u0439", 1251, "windows-1251", "Tahoma", 1, TScript::Cyrillic},
    {"jp", "Japanese", "\u65E5\u672C\u8A9E", 932, "Shift_JIS", "Tahoma", 128, TScript::Japanese},
    {"kr", "Korean", "\uD55C\uAD6D\uC5B4", 949, "windows-949", "Tahoma", 1, TScript::Korean},
}};

// The order in which every pack's "[Lans]" section lists the languages.
inline constexpr std::array<std::string_view, 8> kLansOrder{"en", "cn", "b5", "fr", "jp", "ru", "spa", "kr"};

// The fallback language.
inline constexpr std::string_view kEnglishCode = "en";

// The language of a code, letter case ignored; null for a code without a pack.
const TLangInfo* FindLanguage(std::string_view code);

// What a window's font becomes for a language: face, character set and size. The code is
// compared exactly: "cn", "b5" and "jp" have their own faces and turn size 8 into 9; every
// other code gets "Tahoma" with the default character set and turns size 9 into 8.
struct TLangFont {
    std::string_view Face;
    int Charset = 1;
    int Size = 0;
    bool operator==(const TLangFont&) const = default;
};
TLangFont LangFontFor(std::string_view code, int size);

// The script a font must have to show the language (Latin for an unknown code).
TScript ScriptFor(std::string_view code);

// The pack code of a 16-bit system language identifier; empty for an identifier not in the
// table.
std::string_view LangCodeForLangId(std::uint16_t langId);

// The system language identifier of a locale name such as "zh_TW", "fr-CA", "es_MX.UTF-8",
// "zh_Hant_HK" or "ja"; none for a language or region the table does not know.
std::optional<std::uint16_t> LangIdForLocale(std::string_view localeName);

// The pack code for a locale name; empty when it has none.
std::string_view LangCodeForLocale(std::string_view localeName);

// The pack code a user means by `text`: a pack code ("jp", "B5"; letter case ignored) or a
// language or locale name ("ja", "zh", "zh-TW", "es", "ko_KR"); empty when no pack fits.
std::string_view PackCodeFor(std::string_view text);

// True for a code that may name a pack file: 1 to 16 ASCII letters and digits.
bool IsPlainLangCode(std::string_view code);

// The file name of a language's pack: the program file's name with its extension replaced by
// ".l" and the code in lower case ("ipcamfinder" and "cn" give "ipcamfinder.lcn", "X.exe" and
// "en" give "X.len"). Empty for a code that is not plain, so that no outside text can turn
// the name into a path.
std::string PackFileName(std::string_view programFileName, std::string_view code);

} // namespace ipcam
