/*
 * Turns the device list into the text the CLI prints. When an export format is given,
 * ExportDevices produces the output. Otherwise it builds an aligned table with one row per listed
 * device, in list order, with name, IP and MAC passed through ForTerminal.
 */
#include "cli/device_output.h"

#include "cli/cli_io.h"

#include "discovery/dev_info.h"
#include "util/text.h"
#include "util/qt/device_text.h"

#include <QList>
#include <QStringList>

namespace ipcam {

namespace {

// An ONVIF row's MAC text is its key; only the neighbour table's MAC is shown.
std::string ShownMacKey(const TDevInfo& d)
{
    // For ONVIF rows the MacKey is shown as it is, even when it is empty.
    if (d.DevType == DeviceFamily::dfOnvif)
        return d.MacKey;
    // For other rows the MacKey is shown, or the normalized Mac from the neighbour table when
    // MacKey is empty.
    return d.MacKey.empty() ? NormalizeMac(d.Mac) : d.MacKey;
}

} // namespace

QByteArray FormatDevices(const TDeviceList& list, std::optional<TExportFormat> exportFormat,
                         const TExportExtras& extras)
{
    // An export format skips the table entirely.
    if (exportFormat)
        return ExportDevices(list, *exportFormat, extras);
    QList<QStringList> rows = {{QStringLiteral("Mode"), QStringLiteral("Name"), QStringLiteral("IP"),
                                QStringLiteral("Port"), QStringLiteral("MAC")}};
    for (std::size_t i = 0; i < list.Count(); ++i) {
        const TDevInfo& d = list.At(i);
        rows.append({QString::fromLatin1(FamilyCaption(d.DevType).data(), static_cast<qsizetype>(FamilyCaption(d.DevType).size())),
                     ForTerminal(DeviceText(d.Name)), ForTerminal(DeviceText(d.IP)), QString::number(d.HttpPort),
                     ForTerminal(QString::fromStdString(DisplayMac(ShownMacKey(d))))});
    }
    return AlignedTable(rows);
}

} // namespace ipcam
