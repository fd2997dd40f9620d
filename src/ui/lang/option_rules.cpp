/*
 * Combines a setting's two copies with its fallback, and reads switch values.
 */
#include "ui/lang/option_rules.h"

namespace ipcam {

std::string ResolveOption(const TIniDoc* programCopy, const TIniDoc* userCopy, std::string_view section,
                          std::string_view key, std::string_view fallback)
{
    // Each copy is read with the value so far as its default, so the user copy overrides, and a
    // key in neither copy keeps the fallback.
    std::string value(fallback);
    if (programCopy != nullptr)
        value = programCopy->ReadString(section, key, value);
    if (userCopy != nullptr)
        value = userCopy->ReadString(section, key, value);
    return value;
}

bool OptionOn(std::string_view value)
{
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
    return value == "1";
}

} // namespace ipcam
