/*
 * Expands the escapes of pack values by running ReplaceAll once per escape over the whole text, in
 * a fixed order, each step working on the previous step's output.
 */
#include "ui/lang/escapes.h"

#include <array>
#include <utility>

namespace ipcam {

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    // An empty pattern would be found at the same place forever, so the text is returned
    // unchanged.
    if (from.empty())
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(from, start);
        if (at == std::string_view::npos) {
            out.append(text.substr(start));
            return out;
        }
        out.append(text.substr(start, at - start));
        out.append(to);
        start = at + from.size();
    }
}

std::string ExpandEscapes(std::string_view text)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kSteps{{
        {"$b", " "},
        {"$c", "="},
        {"$n", "\r\n"},
        {"$$", "$"},
        {"$t", "\t"},
    }};
    std::string out(text);
    // Because "$b" runs before "$$", "$$b" ends as "$ " and not "$b"; the find test skips the copy
    // when an escape is absent.
    for (const auto& [escape, replacement] : kSteps)
        if (out.find(escape) != std::string::npos)
            out = ReplaceAll(out, escape, replacement);
    return out;
}

} // namespace ipcam
