#pragma once
// Device texts are bytes; for display they are read as UTF-8 when they are valid UTF-8,
// otherwise in the code page of the current language.

#include <QByteArray>
#include <QString>

#include <string>

namespace ipcam {

QString DeviceText(const std::string& bytes);
// The code page for texts that are not UTF-8 (a name QStringDecoder knows, e.g. "GBK").
void SetDeviceTextCodePage(const QByteArray& codePage);

} // namespace ipcam
