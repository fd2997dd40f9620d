// ipcamfinder-cli wifi: shows, scans for or changes the Wi-Fi settings of a camera of the camera
// series through its CGI pages.

#include "cli/cli_io.h"
#include "cli/commands.h"
#include "cli/device_search.h"
#include "discovery/qt/discovery_engine.h"
#include "config/apply.h"
#include "ui/lang/qt/lang_runtime.h"
#include "ui/lang/qt/option_file.h"
#include "util/qt/device_text.h"
#include "util/text.h"

#include <QCommandLineParser>

#include <cstdio>

namespace ipcam {

namespace {

// How long, in milliseconds, SearchFor is given to find the camera by its MAC before the command
// gives up.
constexpr int kSearchMs = 5000;
// Printed in place of a non-empty key unless --show-secrets is given.
constexpr char kHidden[] = "***";

// Every error of this command goes through PrintError under the command name "wifi".
void Error(const QString& text) { PrintError("wifi", text); }

// Camera bytes become a QString through DeviceText, and ForTerminal then prepares that text for
// printing.
QString Text(const std::string& bytes) { return ForTerminal(DeviceText(bytes)); }

// A key as shown: hidden unless secrets are wanted; an empty key stays visibly empty.
QString Secret(const std::string& bytes, bool show)
{
    return show || bytes.empty() ? Text(bytes) : QString::fromLatin1(kHidden);
}

// One printed setting. Name is both the JSON key and the table label, and Value is already
// formatted. Number makes the JSON writer emit Value bare instead of quoted.
struct TField {
    const char* Name;
    QString Value;
    bool Number;
};

// Builds one fixed order for both outputs: seven scalar settings, the four keys, the four key bit
// counts, then wpa_psk, 16 entries in all. The keys and the WPA key pass through Secret, so they
// are hidden in JSON as well as in the table.
QList<TField> Fields(const WifiSettings& w, bool showSecrets)
{
    QList<TField> fields = {
        {"enable", QString::number(w.Enable), true},      {"ssid", Text(w.Ssid), false},
        {"mode", QString::number(w.Mode), true},          {"encrypt", QString::number(w.Encrypt), true},
        {"authtype", QString::number(w.AuthType), true},  {"defkey", QString::number(w.DefKey), true},
        {"keyformat", QString::number(w.KeyFormat), true},
    };
    // Parallel to w.Keys and w.KeyBits and indexed by the same i, so the loops below must stay at
    // 4.
    static const char* const kKeys[] = {"key1", "key2", "key3", "key4"};
    static const char* const kBits[] = {"key1_bits", "key2_bits", "key3_bits", "key4_bits"};
    for (std::size_t i = 0; i < 4; ++i)
        fields.append({kKeys[i], Secret(w.Keys[i], showSecrets), false});
    for (std::size_t i = 0; i < 4; ++i)
        fields.append({kBits[i], QString::number(w.KeyBits[i]), true});
    fields.append({"wpa_psk", Secret(w.WpaPsk, showSecrets), false});
    return fields;
}

void PrintSettings(const WifiSettings& w, bool json, bool showSecrets)
{
    const QList<TField> fields = Fields(w, showSecrets);
    if (json) {
        // The object is written by hand on one line. For example, enable 1 and ssid home give
        // {"enable": 1, "ssid": "home", ...}.
        QByteArray out = "{";
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i > 0)
                out += ", ";
            out += JsonString(QString::fromLatin1(fields[i].Name)) + ": "
                + (fields[i].Number ? fields[i].Value.toUtf8() : JsonString(fields[i].Value));
        }
        Print(out + "}\n");
        return;
    }
    QList<QStringList> rows = {{QStringLiteral("Setting"), QStringLiteral("Value")}};
    for (const TField& f : fields)
        rows.append({QString::fromLatin1(f.Name), f.Value});
    Print(AlignedTable(rows));
}

// The JSON carries both signal strings and the mode. The table shows only the first signal and
// leaves the mode out.
void PrintAccessPoints(const std::vector<TWifiListEntry>& list, bool json)
{
    if (json) {
        QByteArray out = "[";
        for (std::size_t i = 0; i < list.size(); ++i) {
            const TWiFiRecord& r = list[i].Record;
            // The ",\n " separator puts each access point after the first on its own line.
            // Security and Mode are written as bare numbers, and every other value is a JSON
            // string.
            out += QByteArray(i > 0 ? ",\n " : "") + "{\"ssid\": " + JsonString(Text(r.Ssid))
                + ", \"signal\": " + JsonString(Text(r.Dbm0)) + ", \"signal2\": " + JsonString(Text(r.Dbm1))
                + ", \"security\": " + QByteArray::number(r.Security) + ", \"mode\": " + QByteArray::number(r.Mode)
                + ", \"mac\": " + JsonString(Text(r.Mac)) + "}";
        }
        Print(out + "]\n");
        return;
    }
    QList<QStringList> rows = {
        {QStringLiteral("SSID"), QStringLiteral("Signal"), QStringLiteral("Security"), QStringLiteral("MAC")}};
    for (const TWifiListEntry& e : list)
        rows.append({Text(e.Record.Ssid), Text(e.Record.Dbm0), QString::number(e.Record.Security), Text(e.Record.Mac)});
    Print(AlignedTable(rows));
}

} // namespace

// Returns the process exit code: kExitUsage for option or device-type problems, kExitFailed when
// the camera is not found or a camera call fails, and kExitDone otherwise.
int RunWifi(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Finds the camera-series camera with the MAC address MAC and prints its Wi-Fi settings (keys as *** "
        "unless --show-secrets), lists the access points it sees (--scan), or changes its network name and "
        "WPA key (--ssid, --wpa-psk). A change reads the camera's settings first and sends them back with what "
        "is given, always on channel 5 (the camera's page expects it); nothing is sent when they cannot be read. "
        "The camera then restarts. The account is taken as set takes it; the password may also come from the "
        "environment variable IPCF_PASSWORD."));
    parser.addPositionalArgument(QStringLiteral("MAC"), QStringLiteral("The camera's MAC address."));
    const QCommandLineOption scan(QStringLiteral("scan"), QStringLiteral("List the access points the camera sees."));
    const QCommandLineOption ssid(QStringLiteral("ssid"), QStringLiteral("New network name."), QStringLiteral("S"));
    const QCommandLineOption wpaPsk(QStringLiteral("wpa-psk"), QStringLiteral("New WPA key (with --ssid)."),
                                    QStringLiteral("K"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("The camera's account."), QStringLiteral("U"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("The camera's password."),
                                      QStringLiteral("P"));
    const QCommandLineOption format(QStringLiteral("format"), QStringLiteral("table or json (default table)."),
                                    QStringLiteral("FORMAT"), QStringLiteral("table"));
    const QCommandLineOption showSecrets(QStringLiteral("show-secrets"), QStringLiteral("Show the Wi-Fi keys."));
    parser.addOptions({scan, ssid, wpaPsk, user, password, format, showSecrets});
    // A value from ParseCommandLine ends the command at once with that exit code.
    if (const std::optional<int> done = ParseCommandLine(parser, arguments, "wifi", 1))
        return *done;
    // Option combinations and the format are checked before the search, so a usage error costs no
    // waiting.
    if (parser.isSet(scan) && parser.isSet(ssid)) {
        Error(QStringLiteral("--scan and --ssid cannot be used together"));
        return kExitUsage;
    }
    if (parser.isSet(wpaPsk) && !parser.isSet(ssid)) {
        Error(QStringLiteral("--wpa-psk goes with --ssid"));
        return kExitUsage;
    }
    const QString formatName = parser.value(format);
    if (formatName != QLatin1String("table") && formatName != QLatin1String("json")) {
        Error(QStringLiteral("--format must be table or json"));
        return kExitUsage;
    }
    const bool json = formatName == QLatin1String("json");
    const QString mac = parser.positionalArguments().first();
    // MacArgument reports its own error, so a bad MAC returns here without calling Error.
    const std::optional<std::string> macKey = MacArgument("wifi", mac);
    if (!macKey)
        return kExitUsage;

    TDeviceList list;
    TDiscoveryEngine engine(list);
    // search.Exit ends the command with the search's own code. Otherwise Device is null when no
    // camera answered with that MAC.
    const TSearchResult search = SearchFor(engine, list, *macKey, kSearchMs, "wifi");
    if (search.Exit)
        return *search.Exit;
    const std::optional<TDevInfo> device =
        search.Device ? std::optional<TDevInfo>(*search.Device) : std::nullopt; // a copy: the list ends below
    engine.Shutdown(); // the search is done; only the camera's pages are asked from here on
    if (!device) {
        Error(GetText("IDS_CLI_NODEVICE").arg(mac));
        return kExitFailed;
    }
    // Only the dfT352 family is served. A camera of any other family is a usage error, not a
    // failure.
    if (device->DevType != DeviceFamily::dfT352) {
        Error(GetText("IDS_CLI_NOTSERIES"));
        return kExitUsage;
    }

    // The account as set takes it for this family: the default user and no password unless given.
    const TOptionFile options;
    // The device serves as both found and edited only to obtain the prefill account. For dfT352,
    // RuleOf asks an account without offering the password, so PrefillUser is DefaultUser and
    // PrefillPassword is empty.
    const TApplyPlan plan = PlanApply(*device, *device,
                                      {options.DefaultUser().toStdString(), options.DefaultPassword().toStdString()});
    std::string account = plan.PrefillUser;
    std::string secret = plan.PrefillPassword;
    // Precedence for the user: --user, then the prefill. For the password: --password, then
    // IPCF_PASSWORD, then the empty prefill.
    if (parser.isSet(user))
        account = parser.value(user).toStdString();
    if (parser.isSet(password))
        secret = parser.value(password).toStdString();
    else if (qEnvironmentVariableIsSet("IPCF_PASSWORD"))
        secret = qEnvironmentVariable("IPCF_PASSWORD").toStdString();

    IT352Series& series = engine.Series();
    // The series object must be pointed at the camera before ScanWifi, GetWifiParams or SetWifi is
    // called.
    series.SetDevice(*device);
    if (parser.isSet(scan)) {
        std::vector<TWifiListEntry> accessPoints;
        // A negative result means the scan failed, and nothing is printed.
        if (series.ScanWifi(account, secret, accessPoints) < 0) {
            Error(GetText("IDS_CLI_WIFISCANFAILED"));
            return kExitFailed;
        }
        PrintAccessPoints(accessPoints, json);
        return kExitDone;
    }
    // The change below is made through this pointer, and SetWifi is given only the account. A
    // change therefore starts only after reading succeeds, and nothing is sent otherwise.
    WifiSettings* settings = series.GetWifiParams(account, secret);
    if (!settings) {
        Error(GetText("IDS_CLI_WIFIUNREADABLE"));
        return kExitFailed;
    }
    if (!parser.isSet(ssid)) {
        PrintSettings(*settings, json, parser.isSet(showSecrets));
        return kExitDone;
    }
    // Only the SSID, and the WPA key when given, are replaced. Every other setting goes back as it
    // was read. Both are stored as UTF-8 bytes.
    settings->Ssid = parser.value(ssid).toUtf8().toStdString();
    if (parser.isSet(wpaPsk))
        settings->WpaPsk = parser.value(wpaPsk).toUtf8().toStdString();
    // Both 1 and 2 count as success and differ only in the message and its prefix. Any other
    // result is a failure.
    switch (series.SetWifi(account, secret)) {
    case 1:
        std::fprintf(stderr, "%s\n", qPrintable(GetText("IDS_CLI_WIFITAKEN")));
        return kExitDone;
    case 2:
        std::fprintf(stderr, "ipcamfinder-cli wifi: %s\n", qPrintable(GetText("IDS_CLI_WIFINORESTART")));
        return kExitDone;
    default:
        Error(GetText("IDS_CLI_WIFINOTTAKEN"));
        return kExitFailed;
    }
}

} // namespace ipcam
