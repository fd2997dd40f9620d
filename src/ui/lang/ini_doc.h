#pragma once
// INI texts read the way the Windows profile-string service reads them: section and key names
// match regardless of ASCII letter case, blanks and tabs around names and values are dropped,
// and a value holds at most 2047 characters. The text is taken as bytes; only the length limit
// counts UTF-8 characters, so it applies to decoded (UTF-8) documents.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ipcam {

// The longest value a read returns, in characters; longer values are cut.
constexpr std::size_t kMaxProfileValueChars = 2047;

struct TIniEntry {
    std::string Key;
    std::string Value;
    bool operator==(const TIniEntry&) const = default;
};

struct TIniSection {
    std::string Name;
    std::vector<TIniEntry> Entries; // in file order, duplicates kept
    bool operator==(const TIniSection&) const = default;
};

class TIniDoc {
public:
    TIniDoc() = default;
    // Lines end in CR LF, LF or CR; a leading UTF-8 byte-order mark is skipped. Lines before the
    // first section, and lines without "=", are not entries.
    static TIniDoc Parse(std::string_view text);

    // The first section of that name (ASCII case folded), or null.
    const TIniSection* FindSection(std::string_view name) const;
    // The value of the first matching key in the first matching section, uncut.
    std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;
    // The value, or `fallback` when the key is missing, cut to kMaxProfileValueChars characters.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback) const;

    const std::vector<TIniSection>& Sections() const { return FSections; }
    std::vector<TIniSection>& Sections() { return FSections; }

private:
    std::vector<TIniSection> FSections;
};

// Blanks and tabs removed from both ends (the profile service's trimming; other control
// characters stay).
std::string_view TrimBlanks(std::string_view text);

// The first `maxChars` UTF-8 characters of `text` (a byte that does not continue a character
// starts one).
std::string CutChars(std::string_view text, std::size_t maxChars);

// `text` with `key` of `section` set to `value`, as the profile service writes it: the first
// matching key line of the first matching section is replaced, a missing key is added at the
// end of its section, a missing section is added at the end of the text. Line breaks in the
// key or value are dropped so that one write can never add other keys. New lines end in CR LF.
std::string WriteIniValue(std::string_view text, std::string_view section, std::string_view key,
                          std::string_view value);

} // namespace ipcam
