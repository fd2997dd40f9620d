#pragma once
// The device list as the command-line tool prints it: an aligned table, or one of the exports
// (the export file's tab-separated lines, CSV or JSON).

#include "discovery/device_list.h"
#include "discovery/qt/device_export.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace ipcam {

// The table, or the export of that format.
QByteArray FormatDevices(const TDeviceList& list, std::optional<TExportFormat> exportFormat,
                         const TExportExtras& extras);

} // namespace ipcam
