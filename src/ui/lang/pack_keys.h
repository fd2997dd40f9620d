#pragma once
// Every section and key a language pack holds, with the English pack's text and the window's
// built-in (Simplified Chinese) text. Names keep their exact spelling.

#include <span>
#include <string_view>

namespace ipcam {

inline constexpr std::string_view kLansSection = "Lans";
inline constexpr std::string_view kMessageSection = "StrRes";
inline constexpr std::string_view kFormSectionPrefix = "Form_";
inline constexpr std::string_view kMainFormSection = "Form_frmMain";
inline constexpr std::string_view kAuthFormSection = "Form_frmAuthInput";
inline constexpr std::string_view kUpgradeFormSection = "Form_frmUpgradeSoft";

struct TPackKey {
    std::string_view Section;
    std::string_view Key;
    std::string_view English; // the English pack's text, before escape expansion
    std::string_view BuiltIn; // the window's own text; empty for messages
};

// The window sections' keys, then the message keys of "[StrRes]".
std::span<const TPackKey> PackKeys();

// The entry of a key (section and key compared ignoring ASCII case), or null.
const TPackKey* FindPackKey(std::string_view section, std::string_view key);

// A window control's built-in text; empty when the table has none.
std::string_view BuiltInText(std::string_view section, std::string_view key);

} // namespace ipcam
