#pragma once
// Paths between Qt and the platform layer, which takes them as the system's bytes (UTF-8 on
// Windows).

#include <QString>

#include <string>

namespace ipcam {

std::string NativePath(const QString& path);
// The path with "/" as its separator, as Qt writes paths.
QString FromNativePath(const std::string& path);

} // namespace ipcam
