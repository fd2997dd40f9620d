/*
 * Builds a TLangPack from raw pack bytes: it parses the INI structure first, then decodes every
 * name and value to UTF-8 through the given decoder. It then answers the text lookups that windows
 * make. It also builds the key names for controls and turns a pack's dialog filter strings into
 * name filters.
 */
#include "ui/lang/lang_pack.h"

#include "ui/lang/escapes.h"
#include "ui/lang/lang_table.h"
#include "ui/lang/pack_keys.h"
#include "util/text.h"

namespace ipcam {

TLangPack TLangPack::Decode(std::string_view bytes, std::string_view code, const TPackDecoder& decode)
{
    TIniDoc doc = TIniDoc::Parse(bytes);
    for (TIniSection& section : doc.Sections()) {
        // Tested on the raw name before it is decoded, so the comparison sees the stored bytes.
        const bool lans = CompareTextNoCase(section.Name, kLansSection) == 0;
        section.Name = decode(section.Name, code);
        for (TIniEntry& entry : section.Entries) {
            // The code is plain ASCII in every code page, so it is looked up as stored.
            const TLangInfo* named = lans ? FindLanguage(entry.Value) : nullptr;
            // In "[Lans]" the key is a language's name, decoded with the code page of the language
            // its value names; a value that names no known language falls back to the pack's own
            // code.
            entry.Key = decode(entry.Key, named != nullptr ? named->Code : code);
            entry.Value = decode(entry.Value, code);
        }
    }
    return TLangPack(std::move(doc));
}

std::string TLangPack::ReadText(std::string_view section, std::string_view key, std::string_view fallback) const
{
    return ExpandEscapes(FDoc.ReadString(section, key, fallback));
}

std::string TLangPack::ReadRaw(std::string_view section, std::string_view key, std::string_view fallback) const
{
    return FDoc.ReadString(section, key, fallback);
}

std::vector<TLangName> TLangPack::Languages() const
{
    std::vector<TLangName> names;
    if (const TIniSection* lans = FDoc.FindSection(kLansSection))
        for (const TIniEntry& entry : lans->Entries)
            names.push_back({entry.Key, CutChars(entry.Value, kMaxProfileValueChars)});
    return names;
}

int LangIndexFor(const std::vector<TLangName>& languages, std::string_view code)
{
    // The loop does not stop at a match, so when codes repeat the last one wins.
    int found = -1;
    for (std::size_t i = 0; i < languages.size(); ++i)
        if (CompareTextNoCase(languages[i].Code, code) == 0)
            found = static_cast<int>(i);
    return found;
}

std::string FormSection(std::string_view formName) { return std::string(kFormSectionPrefix) + std::string(formName); }
std::string CaptionKey(std::string_view control) { return std::string(control) + ".Caption"; }
std::string HintKey(std::string_view control) { return std::string(control) + ".Hint"; }
std::string ItemKey(std::string_view control, std::size_t index)
{
    // For example, ItemKey("Menu", 2) gives "Menu.Items2.Caption"; the index is written in decimal
    // without padding.
    return std::string(control) + ".Items" + std::to_string(index) + ".Caption";
}
std::string NodeKey(std::string_view control, std::size_t index)
{
    return std::string(control) + ".Items" + std::to_string(index) + ".Text";
}
std::string ColumnKey(std::string_view control, std::size_t index)
{
    return std::string(control) + ".Columns" + std::to_string(index) + ".Caption";
}
std::string FilterKey(std::string_view control) { return std::string(control) + ".Filter"; }

std::vector<std::string> DialogNameFilters(std::string_view filter)
{
    std::vector<std::string> out;
    if (filter.empty())
        return out;
    const std::vector<std::string_view> parts = SplitView(filter, "|");
    // Parts are taken in pairs, so an odd last part has no patterns and is dropped.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        const std::string_view description = parts[i];
        std::string patterns;
        for (std::string_view pattern : SplitView(parts[i + 1], ";")) {
            pattern = TrimBlanks(pattern);
            if (pattern.empty())
                continue;
            if (!patterns.empty())
                patterns += ' ';
            patterns.append(pattern);
        }
        // A pair whose patterns are all blank adds no filter.
        if (patterns.empty())
            continue;
        const std::string tail = "(" + patterns + ")";
        const std::string_view trimmed = TrimBlanks(description);
        // "Firmware(*.bin)|*.bin" keeps "Firmware(*.bin)", while "Images|*.jpg; *.png" gives
        // "Images (*.jpg *.png)"; a blank description gives just the patterns in parentheses.
        if (trimmed.size() >= tail.size() && trimmed.substr(trimmed.size() - tail.size()) == tail)
            out.emplace_back(trimmed);
        else if (trimmed.empty())
            out.push_back(tail);
        else
            out.push_back(std::string(trimmed) + " " + tail);
    }
    return out;
}

} // namespace ipcam
