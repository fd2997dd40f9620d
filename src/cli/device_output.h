#pragma once
// The device list as the command-line tool prints it: an aligned table, the export file's
// tab-separated lines, or JSON.

#include "discovery/device_list.h"

#include <QByteArray>
#include <QString>

namespace ipcam {

enum class TOutputFormat { Table = 1, Json = 2, Tsv = 3 };

// One device as a JSON object text, keys in their documented order; secrets only when asked.
QByteArray DeviceJson(const TDevInfo& device, bool showSecrets);
// A JSON object back into a record (the keys of DeviceJson; missing keys stay empty).
TDevInfo DeviceFromJson(const QByteArray& objectText);

QByteArray FormatDevices(const TDeviceList& list, TOutputFormat format, bool showSecrets);

} // namespace ipcam
