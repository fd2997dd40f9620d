// ipcamfinder-cli check-ddns: finds one device and asks its DDNS server whether the device is
// logged in, as the window's Check button does, and prints the window's message.

#include "cli/cli_io.h"
#include "cli/commands.h"
#include "cli/device_search.h"
#include "discovery/qt/discovery_engine.h"
#include "config/outer_address.h"
#include "config/qt/remote_check.h"
#include "ui/lang/qt/lang_runtime.h"
#include "ui/lang/qt/option_file.h"
#include "util/qt/device_text.h"
#include "util/text.h"

#include <QCommandLineParser>

namespace ipcam {

namespace {

constexpr int kSearchMs = 5000;

void Error(const QString& text) { PrintError("check-ddns", text); }

} // namespace

int RunCheckDdns(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Finds the device with the MAC address MAC and asks the DDNS server of its outer access address whether "
        "the device is logged in (and, when it is not, whether its DDNS password is right), as the window's "
        "Check button does; prints the window's message. Exit 0 when the device is logged in, 1 otherwise. The "
        "DDNS server is the setting DdnsHostLabel followed by the outer address's domain, on port 808."));
    parser.addPositionalArgument(QStringLiteral("MAC"), QStringLiteral("The device's MAC address."));
    if (const std::optional<int> done = ParseCommandLine(parser, arguments, "check-ddns", 1))
        return *done;
    const QString mac = parser.positionalArguments().first();
    const std::optional<std::string> macKey = MacArgument("check-ddns", mac);
    if (!macKey)
        return kExitUsage;

    TDeviceList list;
    TDiscoveryEngine engine(list);
    const TSearchResult search = SearchFor(engine, list, *macKey, kSearchMs, "check-ddns");
    if (search.Exit)
        return *search.Exit;
    const std::optional<TDevInfo> device =
        search.Device ? std::optional<TDevInfo>(*search.Device) : std::nullopt; // a copy: the list ends below
    engine.Shutdown(); // the search is done; only the DDNS server is asked from here on
    if (!device) {
        Error(GetText("IDS_CLI_NODEVICE").arg(mac));
        return kExitFailed;
    }

    const TOptionFile options;
    const std::string outer = OuterAddress(*device, options.DdnsDomainSuffix().toStdString());
    TDdnsService service;
    service.HostLabel = options.DdnsHostLabel().toStdString();
    const TRemoteStep outcome = outer.empty() ? TRemoteStep{} : CheckRemoteAccess(*device, outer, service);
    if (outcome.Message == RemoteMessage::None) {
        Error(GetText("IDS_CLI_NOOUTERADDRESS"));
        return kExitFailed;
    }
    // The pack's line breaks are CR LF; what the server said is shown without control characters.
    QString text = GetText(RemoteMessageKey(outcome.Message));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text += ForTerminal(DeviceText(outcome.Detail));
    Print((text + QLatin1Char('\n')).toUtf8());
    return outcome.Message == RemoteMessage::CheckNorm ? kExitDone : kExitFailed;
}

} // namespace ipcam
