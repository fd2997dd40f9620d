#pragma once
// One language pack read into memory: its sections decoded to UTF-8, the lookups that windows
// and messages use, and the language list of "[Lans]".

#include "ui/lang/ini_doc.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ipcam {

// One entry of "[Lans]": the language's name as the chooser shows it, and its code.
struct TLangName {
    std::string Name;
    std::string Code;
    bool operator==(const TLangName&) const = default;
};

// Turns bytes in the code page of the language `code` into UTF-8.
using TPackDecoder = std::function<std::string(std::string_view bytes, std::string_view code)>;

class TLangPack {
public:
    TLangPack() = default;
    explicit TLangPack(TIniDoc doc) : FDoc(std::move(doc)) {}

    // Reads a pack file's bytes. Every section name, key and value is in the code page of the
    // pack's language `code`, except the names in "[Lans]": each is in the code page of the
    // language it names, so each is decoded with that language's code page.
    static TLangPack Decode(std::string_view bytes, std::string_view code, const TPackDecoder& decode);

    // The value of a key, `fallback` when it is missing, with the escapes expanded (the
    // fallback's too).
    std::string ReadText(std::string_view section, std::string_view key, std::string_view fallback) const;
    // The value as stored, without escape expansion.
    std::string ReadRaw(std::string_view section, std::string_view key, std::string_view fallback) const;
    // The entries of "[Lans]", in file order.
    std::vector<TLangName> Languages() const;

    const TIniDoc& Doc() const { return FDoc; }

private:
    TIniDoc FDoc;
};

// The index of the chooser entry for `code`: the last entry whose code matches ignoring ASCII
// letter case; -1 when none does.
int LangIndexFor(const std::vector<TLangName>& languages, std::string_view code);

// The pack keys of a window's controls.
std::string FormSection(std::string_view formName);                       // "Form_" + name
std::string CaptionKey(std::string_view control);                         // name ".Caption"
std::string HintKey(std::string_view control);                            // name ".Hint"
std::string ItemKey(std::string_view control, std::size_t index);         // name ".Items" i ".Caption"
std::string NodeKey(std::string_view control, std::size_t index);         // name ".Items" i ".Text"
std::string ColumnKey(std::string_view control, std::size_t index);       // name ".Columns" i ".Caption"
std::string FilterKey(std::string_view control);                          // name ".Filter"

// A file dialog's filter as the packs write it ("Firmware(*.bin)|*.bin": pairs of a
// description and ";"-separated patterns, joined by "|") as name filters of the form
// "description (patterns)". A description that already ends with its patterns in parentheses
// is kept as it is.
std::vector<std::string> DialogNameFilters(std::string_view filter);

} // namespace ipcam
