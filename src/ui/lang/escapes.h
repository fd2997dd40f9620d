#pragma once
// The escapes of pack values. Surrounding blanks of a value are dropped when it is read, so a
// value spells blanks, "=" and line breaks with escapes, expanded after reading.

#include <string>
#include <string_view>

namespace ipcam {

// Replaces, in this order and each step over the whole text, "$b" by a blank, "$c" by "=",
// "$n" by CR LF, "$$" by "$" and "$t" by a tab. The order is part of the format: "$$t" ends
// as a tab because "$$" is expanded before "$t". Letter case matters ("$B" stays).
std::string ExpandEscapes(std::string_view text);

// Every occurrence of `from` (non-empty), left to right and not overlapping, replaced by `to`.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

} // namespace ipcam
