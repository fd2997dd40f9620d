/*
 * Reads and rewrites INI texts as byte strings. SplitLines keeps every line's own ending, so
 * WriteIniValue can rebuild the text and change only the one key line it writes. Parse builds
 * sections and entries from the header and key lines. The lookups take the first case-folded
 * match, and ReadString cuts values to the profile service's length with CutChars.
 */
#include "ui/lang/ini_doc.h"

#include "util/text.h"

namespace ipcam {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool SameName(std::string_view a, std::string_view b) { return CompareTextNoCase(a, b) == 0; }

// One line as two views into the split text, so that text must outlive the lines.
struct TLine {
    std::string_view Text;       // without its line end
    std::string_view End;        // "\r\n", "\n", "\r" or empty on the last line
};

// Splits at CR LF, LF or a lone CR and keeps each ending, so "a\r\nb" gives ("a", CR LF) and ("b",
// empty). An empty text gives no lines, and a final line end adds no empty line.
std::vector<TLine> SplitLines(std::string_view text)
{
    std::vector<TLine> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t at = text.find_first_of("\r\n", start);
        if (at == std::string_view::npos) {
            lines.push_back({text.substr(start), {}});
            break;
        }
        std::size_t endSize = (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ? 2 : 1;
        lines.push_back({text.substr(start, at - start), text.substr(at, endSize)});
        start = at + endSize;
    }
    return lines;
}

// A section header: "[" name "]" after optional blanks; the name ends at the first "]".
std::optional<std::string_view> SectionName(std::string_view line)
{
    const std::string_view t = TrimBlanks(line);
    if (t.empty() || t.front() != '[')
        return std::nullopt;
    // Without a "]" the rest of the line is the name, so "[Main" names Main; any text after the
    // "]" is ignored.
    std::string_view name = t.substr(1);
    const std::size_t close = name.find(']');
    if (close != std::string_view::npos)
        name = name.substr(0, close);
    return TrimBlanks(name);
}

struct TKeyLine {
    std::string_view Key;
    std::string_view Value;
};

std::optional<TKeyLine> KeyLine(std::string_view line)
{
    // The first "=" splits the line, so the value can hold further "=" and the key may be empty.
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    return TKeyLine{TrimBlanks(line.substr(0, eq)), TrimBlanks(line.substr(eq + 1))};
}

std::string OneLine(std::string_view text)
{
    std::string out;
    for (char c : text)
        if (c != '\r' && c != '\n')
            out.push_back(c);
    return out;
}

} // namespace

std::string_view TrimBlanks(std::string_view text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && (text[first] == ' ' || text[first] == '\t'))
        ++first;
    while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t'))
        --last;
    return text.substr(first, last - first);
}

std::string CutChars(std::string_view text, std::size_t maxChars)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character and every other byte starts one. The cut
        // falls before the start of character maxChars + 1, so the last kept character stays
        // whole: with maxChars 1, "é!" keeps both bytes of é.
        const bool continues = (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
        if (!continues) {
            if (chars == maxChars)
                return std::string(text.substr(0, i));
            ++chars;
        }
    }
    return std::string(text);
}

TIniDoc TIniDoc::Parse(std::string_view text)
{
    if (StartsWith(text, kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    TIniDoc doc;
    TIniSection* current = nullptr;
    for (const TLine& line : SplitLines(text)) {
        // Headers are tested first, so "[a]=b" opens a section and is not an entry.
        if (const auto name = SectionName(line.Text)) {
            doc.FSections.push_back({std::string(*name), {}});
            // Taken again after every push_back, since growing FSections can move the sections.
            current = &doc.FSections.back();
            continue;
        }
        if (current == nullptr)
            continue;
        if (const auto entry = KeyLine(line.Text))
            current->Entries.push_back({std::string(entry->Key), std::string(entry->Value)});
    }
    return doc;
}

const TIniSection* TIniDoc::FindSection(std::string_view name) const
{
    // Stored names were already trimmed by SectionName, so only the requested name is trimmed
    // here.
    for (const TIniSection& section : FSections)
        if (SameName(section.Name, TrimBlanks(name)))
            return &section;
    return nullptr;
}

std::optional<std::string_view> TIniDoc::Find(std::string_view section, std::string_view key) const
{
    const TIniSection* found = FindSection(section);
    if (found == nullptr)
        return std::nullopt;
    for (const TIniEntry& entry : found->Entries)
        if (SameName(entry.Key, TrimBlanks(key)))
            return std::string_view(entry.Value);
    return std::nullopt;
}

std::string TIniDoc::ReadString(std::string_view section, std::string_view key, std::string_view fallback) const
{
    const auto value = Find(section, key);
    // A missing key's fallback is cut to the same length as a found value.
    return CutChars(value ? *value : fallback, kMaxProfileValueChars);
}

std::string WriteIniValue(std::string_view text, std::string_view section, std::string_view key,
                          std::string_view value)
{
    const std::string sectionName = OneLine(TrimBlanks(section));
    const std::string keyName = OneLine(TrimBlanks(key));
    const std::string keyLine = keyName + "=" + OneLine(value);
    const std::vector<TLine> lines = SplitLines(text);

    // Where the section starts, where its last entry is, and which line holds the key.
    std::optional<std::size_t> header;
    std::optional<std::size_t> lastEntry;
    std::optional<std::size_t> keyAt;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = SectionName(lines[i].Text)) {
            // Scanning stops at the header after the first match, so a later section with the same
            // name is never read or written.
            if (header)
                break; // the first matching section ends here
            if (SameName(*name, sectionName))
                header = i;
            continue;
        }
        if (!header)
            continue;
        if (const auto entry = KeyLine(lines[i].Text)) {
            // lastEntry follows the entry lines, so a new key goes after the section's last entry,
            // ahead of any blank or other lines that end it; in a section with no entries it goes
            // right after the header.
            lastEntry = i;
            if (SameName(entry->Key, keyName)) {
                keyAt = i;
                break;
            }
        }
    }

    std::string out;
    out.reserve(text.size() + keyLine.size() + sectionName.size() + 8);
    const auto append = [&out](const TLine& line) {
        out.append(line.Text);
        out.append(line.End);
    };
    if (!header) {
        // A missing section is appended, with a CR LF first when the text ends without a line
        // break; an empty text gets none, so writing s, k, v into "" gives "[s]\r\nk=v\r\n".
        out.assign(text);
        if (!out.empty() && out.back() != '\n' && out.back() != '\r')
            out += "\r\n";
        out += "[" + sectionName + "]\r\n" + keyLine + "\r\n";
        return out;
    }
    const std::size_t insertAfter = lastEntry.value_or(*header);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (keyAt && i == *keyAt) {
            out += keyLine;
            // The replaced line keeps its own line end, or gets CR LF when it was the last line
            // and had none.
            out.append(lines[i].End.empty() ? std::string_view("\r\n") : lines[i].End);
            continue;
        }
        append(lines[i]);
        if (!keyAt && i == insertAfter) {
            // A last line without an end needs one before the new key line.
            if (lines[i].End.empty())
                out += "\r\n";
            out += keyLine + "\r\n";
        }
    }
    return out;
}

} // namespace ipcam
