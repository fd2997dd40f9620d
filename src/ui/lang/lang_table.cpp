/*
 * Maps locale names and system language identifiers to pack codes, and picks a pack's font, script
 * and file name. A locale name goes through LangIdForLocale to an identifier in kLocaleIds, then
 * through LangCodeForLangId to a code in kLangIdCodes. PackCodeFor first tries the text as a pack
 * code known to kLanguages, which FindLanguage searches.
 */
#include "ui/lang/lang_table.h"

#include "util/text.h"

namespace ipcam {

namespace {

// One row of the locale table; the row with an empty Region is used when a locale names no region.
struct TLocaleId {
    std::string_view Language; // ISO 639-1
    std::string_view Region;   // ISO 3166-1 alpha-2; empty for the language's default
    std::uint16_t LangId;
};

// The system language identifiers that have a pack, by language and region.
constexpr std::array<TLocaleId, 50> kLocaleIds{{
    {"zh", "", 0x0804}, {"zh", "CN", 0x0804}, {"zh", "TW", 0x0404}, {"zh", "HK", 0x0C04}, {"zh", "SG", 0x1004},
    {"en", "", 0x0409}, {"en", "US", 0x0409}, {"en", "GB", 0x0809}, {"en", "AU", 0x0C09}, {"en", "CA", 0x1009},
    {"en", "NZ", 0x1409}, {"en", "IE", 0x1809}, {"en", "ZA", 0x1C09}, {"en", "JM", 0x2009}, {"en", "029", 0x2409},
    {"en", "BZ", 0x2809}, {"en", "TT", 0x2C09},
    {"fr", "", 0x040C}, {"fr", "FR", 0x040C}, {"fr", "BE", 0x080C}, {"fr", "CA", 0x0C0C}, {"fr", "CH", 0x100C},
    {"fr", "LU", 0x140C},
    {"es", "", 0x0C0A}, {"es", "ES", 0x0C0A}, {"es", "MX", 0x080A}, {"es", "GT", 0x100A}, {"es", "CR", 0x140A},
    {"es", "PA", 0x180A}, {"es", "DO", 0x1C0A}, {"es", "VE", 0x200A}, {"es", "CO", 0x240A}, {"es", "PE", 0x280A},
    {"es", "AR", 0x2C0A}, {"es", "EC", 0x300A}, {"es", "CL", 0x340A}, {"es", "UY", 0x380A}, {"es", "PY", 0x3C0A},
    {"es", "BO", 0x400A}, {"es", "SV", 0x440A}, {"es", "HN", 0x480A}, {"es", "NI", 0x4C0A}, {"es", "PR", 0x500A},
    {"ja", "", 0x0411}, {"ja", "JP", 0x0411},
    {"ko", "", 0x0412}, {"ko", "KR", 0x0412},
    {"ru", "", 0x0419}, {"ru", "RU", 0x0419},
}};

struct TLangIdCode {
    std::uint16_t LangId;
    std::string_view Code;
};

// The system language table: 43 identifiers with a pack; every other identifier has none.
constexpr std::array<TLangIdCode, 43> kLangIdCodes{{
    {0x0804, "cn"},
    {0x0404, "b5"}, {0x0C04, "b5"}, {0x1004, "b5"},
    {0x0409, "en"}, {0x0809, "en"}, {0x0C09, "en"}, {0x1009, "en"}, {0x1409, "en"}, {0x1809, "en"},
    {0x1C09, "en"}, {0x2009, "en"}, {0x2409, "en"}, {0x2809, "en"}, {0x2C09, "en"},
    {0x040C, "fr"}, {0x080C, "fr"}, {0x0C0C, "fr"}, {0x100C, "fr"}, {0x140C, "fr"},
    {0x040A, "spa"}, {0x080A, "spa"}, {0x0C0A, "spa"}, {0x100A, "spa"}, {0x140A, "spa"}, {0x180A, "spa"},
    {0x1C0A, "spa"}, {0x200A, "spa"}, {0x240A, "spa"}, {0x280A, "spa"}, {0x2C0A, "spa"}, {0x300A, "spa"},
    {0x340A, "spa"}, {0x380A, "spa"}, {0x3C0A, "spa"}, {0x400A, "spa"}, {0x440A, "spa"}, {0x480A, "spa"},
    {0x4C0A, "spa"}, {0x500A, "spa"},
    {0x0411, "jp"},
    {0x0412, "kr"},
    {0x0419, "ru"},
}};

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// A copy of the text with each character passed through fold.
std::string Folded(std::string_view text, char (*fold)(char))
{
    std::string out(text);
    for (char& c : out)
        c = fold(c);
    return out;
}

} // namespace

const TLangInfo* FindLanguage(std::string_view code)
{
    // The first row whose code matches ignoring ASCII case, so "CN" finds the same row as "cn".
    for (const TLangInfo& info : kLanguages)
        if (CompareTextNoCase(info.Code, code) == 0)
            return &info;
    return nullptr;
}

TLangFont LangFontFor(std::string_view code, int size)
{
    // The code is matched exactly here, case included. These three codes take their language's
    // face and charset with size 8 raised to 9; every other code gets Tahoma and charset 1, with
    // size 9 lowered to 8.
    if (code == "cn" || code == "b5" || code == "jp") {
        const TLangInfo* info = FindLanguage(code);
        return {info->FontFace, info->Charset, size == 8 ? 9 : size};
    }
    return {"Tahoma", 1, size == 9 ? 8 : size};
}

TScript ScriptFor(std::string_view code)
{
    const TLangInfo* info = FindLanguage(code);
    // A code with no row is treated as Latin.
    return info != nullptr ? info->Script : TScript::Latin;
}

std::string_view LangCodeForLangId(std::uint16_t langId)
{
    for (const TLangIdCode& entry : kLangIdCodes)
        if (entry.LangId == langId)
            return entry.Code;
    // An empty code for an identifier with no pack.
    return {};
}

std::optional<std::uint16_t> LangIdForLocale(std::string_view localeName)
{
    // Drop the encoding and the modifier: "es_MX.UTF-8@euro" -> "es_MX".
    localeName = localeName.substr(0, localeName.find_first_of(".@"));
    std::string language;
    std::string region;
    std::string script;
    std::size_t part = 0;
    std::size_t start = 0;
    // Using <= makes a trailing separator still give an empty piece, and an empty name still gives
    // one empty language piece.
    while (start <= localeName.size()) {
        std::size_t end = localeName.find_first_of("_-", start);
        if (end == std::string_view::npos)
            end = localeName.size();
        const std::string_view piece = localeName.substr(start, end - start);
        // The first piece is the language in lower case, a four-letter piece before any region is
        // the script, and the first other piece is the region in upper case; later pieces are
        // ignored. "zh-Hant-HK" gives zh, hant, HK.
        if (part == 0)
            language = Folded(piece, LowerAscii);
        else if (piece.size() == 4 && script.empty() && region.empty())
            script = Folded(piece, LowerAscii);
        else if (region.empty())
            region = Folded(piece, UpperAscii);
        ++part;
        start = end + 1;
    }
    // Rejects an empty or one-letter language.
    if (language.size() < 2)
        return std::nullopt;
    // A Chinese locale given by its script alone: Traditional is Taiwan's, Simplified China's.
    if (language == "zh" && region.empty()) {
        if (script == "hant")
            region = "TW";
        else if (script == "hans")
            region = "CN";
    }
    // The region must match exactly, so "en_IN" has no row and gives none instead of the "en" row,
    // while "en" alone uses the empty-region row 0x0409.
    for (const TLocaleId& entry : kLocaleIds)
        if (entry.Language == language && entry.Region == region)
            return entry.LangId;
    return std::nullopt;
}

std::string_view LangCodeForLocale(std::string_view localeName)
{
    const auto langId = LangIdForLocale(localeName);
    // A failure at either step gives an empty code.
    return langId ? LangCodeForLangId(*langId) : std::string_view{};
}

std::string_view PackCodeFor(std::string_view text)
{
    // A text that is already a pack code, such as "RU", comes back in the table's own spelling;
    // anything else is read as a locale name.
    if (const TLangInfo* info = FindLanguage(text))
        return info->Code;
    return LangCodeForLocale(text);
}

bool IsPlainLangCode(std::string_view code)
{
    // One to 16 ASCII letters or digits, so a code cannot bring a path separator or a dot into the
    // name PackFileName builds.
    if (code.empty() || code.size() > 16)
        return false;
    for (char c : code)
        if (!IsAsciiLetter(c) && !IsAsciiDigit(c))
            return false;
    return true;
}

std::string PackFileName(std::string_view programFileName, std::string_view code)
{
    // An unusable code gives an empty name.
    if (!IsPlainLangCode(code))
        return {};
    // Only the file name counts, cut at its last dot: "C:\tools\viewer.exe" with "CN" gives
    // "viewer.lcn", and a name with no dot is kept whole.
    const std::size_t slash = programFileName.find_last_of("/\\");
    if (slash != std::string_view::npos)
        programFileName.remove_prefix(slash + 1);
    const std::size_t dot = programFileName.rfind('.');
    const std::string_view base = dot == std::string_view::npos ? programFileName : programFileName.substr(0, dot);
    return std::string(base) + ".l" + Folded(code, LowerAscii);
}

} // namespace ipcam
