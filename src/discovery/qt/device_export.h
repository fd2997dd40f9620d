#pragma once
// The device list as JSON and as CSV, for the window's export and `scan --format`: the keys of
// one device in their documented order, texts in UTF-8 as the window shows them, and after them
// whether the PC reaches the device and when it was first and last seen. The tab-separated
// export is the core's (ui/export.h).

#include "discovery/device_list.h"
#include "discovery/sightings.h"
#include "hostnet/net_card.h"

#include <QByteArray>

#include <span>

namespace ipcam {

// One device as a JSON object text, keys in their documented order; secrets only when asked.
// Recordings keep library records in this form.
QByteArray DeviceJson(const TDevInfo& device, bool showSecrets);
// A JSON object back into a record (the keys of DeviceJson; missing keys stay empty).
TDevInfo DeviceFromJson(const QByteArray& objectText);

// What the exports add to each record.
struct TExportExtras {
    std::span<const TNET_CARD> Adapters;   // "Reachable" is judged against these
    const TSightings* Sightings = nullptr; // "FirstSeen", "LastSeen"; none: null in JSON, empty in CSV
    bool ShowSecrets = false;              // "DdnsPassword" and "AuthPassword"
};

enum class TExportFormat { Tsv = 1, Csv = 2, Json = 3 };

// The whole list in display order: JSON, one array of objects; CSV, a header of the same keys,
// one record per device, RFC 4180 quoting, CR LF, UTF-8 without a byte-order mark; TSV, the
// window's text export byte for byte.
QByteArray ExportDevices(const TDeviceList& list, TExportFormat format, const TExportExtras& extras);

} // namespace ipcam
