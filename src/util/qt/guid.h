#pragma once
// Identifiers made from a newly generated GUID.

#include <string>

namespace ipcam {

// 36 characters, XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX, upper-case, without braces.
std::string NewClientId();

} // namespace ipcam
