// ipcamfinder-cli upgrade: finds one device and uploads firmware to it by its family's route, as
// the upgrade dialog does.

#include "cli/cli_io.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/device_search.h"
#include "discovery/qt/discovery_engine.h"
#include "ui/lang/qt/lang_runtime.h"
#include "ui/lang/qt/option_file.h"
#include "upgrade/qt/package_file.h"
#include "upgrade/qt/upgrade_task.h"
#include "upgrade/upload_routes.h"
#include "util/text.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>

#include <cstdio>

namespace ipcam {

namespace {

// How long the search may take to list the device, as for `set`.
constexpr int kSearchMs = 5000;

void Error(const QString& text) { PrintError("upgrade", text); }

QString Key(std::string_view key) { return GetText(key); }

// Uses the view's explicit length, so the text does not need a terminating null; bytes are taken
// as Latin-1.
QString Latin(std::string_view text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

// The device's pauses, scaled down for tests by IPCF_UPGRADE_PAUSE_PERCENT (1 to 100); the
// connect and answer waits stay as the device needs them.
TTransferTimings Timings()
{
    // Starts from the default pauses, which are returned unchanged when the variable is unset, not
    // a number, below 1 or at least 100.
    TTransferTimings timings;
    bool ok = false;
    const int percent = qEnvironmentVariableIntValue("IPCF_UPGRADE_PAUSE_PERCENT", &ok);
    if (ok && percent >= 1 && percent < 100) {
        // Only the five pauses are scaled, with integer division: at 10 percent a 3000 ms pause
        // becomes 300 ms, and a 5 ms pause at 10 percent becomes 0.
        for (int* pause : {&timings.BeforeTransferMs, &timings.AfterTransferMs, &timings.BeforeRestartCheckMs,
                           &timings.BetweenRestartAttemptsMs, &timings.AfterRestartCheckMs})
            *pause = *pause * percent / 100;
    }
    return timings;
}

// Picks the largest unit the value reaches, with one decimal: 1536 gives "1.5 KiB", 3 * 1048576
// gives "3.0 MiB", and 900.7 is truncated to "900 B".
QString Bytes(double bytes)
{
    if (bytes >= 1024.0 * 1024.0)
        return QString::number(bytes / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MiB");
    if (bytes >= 1024.0)
        return QString::number(bytes / 1024.0, 'f', 1) + QStringLiteral(" KiB");
    return QString::number(static_cast<qint64>(bytes)) + QStringLiteral(" B");
}

// The progress on standard error: a bar redrawn in place on a terminal (phase, percent, rate and
// time left while sending), one line per phase otherwise.
class TProgressView {
public:
    // `rateFrom`: the bytes reported before sending begins (the TCP route's package header), which
    // the rate does not count.
    TProgressView(bool terminal, std::uint64_t rateFrom) : FTerminal(terminal), FRateFrom(rateFrom) {}

    // Each call either prints a phase line, on a non-terminal only when the phase changes, or
    // redraws the whole bar.
    void Show(const TUpgradeProgress& p)
    {
        // The first call always counts as a new phase, because FPhase starts empty.
        const bool newPhase = !FPhase || *FPhase != p.Phase;
        FPhase = p.Phase;
        if (!FTerminal) {
            if (newPhase)
                std::fprintf(stderr, "%s...\n", qPrintable(Key(PhaseKey(p.Phase))));
            return;
        }
        // The rate counts from the first bytes the device took, after the pauses and the connection.
        if (p.Phase == UpgradePhase::Transfer && !FTransferClock.isValid() && p.Sent > FRateFrom) {
            FTransferClock.start();
            FTransferBase = p.Sent;
        }
        // Phases before the transfer show 0 percent; Restart and Answer show a full bar.
        int percent = 0;
        if (p.Phase == UpgradePhase::Transfer)
            percent = ProgressFigures(p.Sent, p.Total, 0).Percent;
        else if (p.Phase == UpgradePhase::Restart || p.Phase == UpgradePhase::Answer)
            percent = 100;
        constexpr int kWidth = 24;
        // At 50 percent, 50 * 24 / 100 gives 12 '#' and 12 '-'.
        const int filled = percent * kWidth / 100;
        QString line = ForTerminal(Key(PhaseKey(p.Phase))) + QStringLiteral("  [") + QString(filled, QLatin1Char('#'))
            + QString(kWidth - filled, QLatin1Char('-')) + QStringLiteral("] ") + QString::number(percent).rightJustified(3)
            + QLatin1Char('%');
        // The rate appears only after the clock has run 500 ms, and only when ProgressFigures
        // gives a time left. For example, 125 seconds left prints "2:05 left", with the seconds
        // padded to two digits.
        if (p.Phase == UpgradePhase::Transfer && FTransferClock.isValid() && FTransferClock.elapsed() >= 500) {
            const TProgressFigures figures =
                ProgressFigures(p.Sent - FTransferBase, p.Total - FTransferBase, FTransferClock.elapsed());
            if (figures.SecondsLeft)
                line += QStringLiteral("  ") + Bytes(figures.BytesPerSecond) + QStringLiteral("/s  ")
                    + QStringLiteral("%1:%2 left").arg(*figures.SecondsLeft / 60).arg(*figures.SecondsLeft % 60, 2, 10, QLatin1Char('0'));
        }
        // The carriage return goes back to the start of the line, and ESC [K erases what a longer
        // earlier draw left to the right.
        std::fprintf(stderr, "\r%s\033[K", qPrintable(line));
        std::fflush(stderr);
        FDrawn = true;
    }

    // Ends the bar's line so later messages start on a fresh line; on a non-terminal nothing was
    // drawn in place, so nothing is added.
    void End()
    {
        if (FDrawn)
            std::fputc('\n', stderr);
        FDrawn = false;
    }

private:
    // Chooses between the redrawn bar and one line per phase.
    bool FTerminal;
    // The byte count the rate clock must pass before it starts.
    std::uint64_t FRateFrom;
    bool FDrawn = false;
    // The last phase shown; it is empty until the first report.
    std::optional<UpgradePhase> FPhase;
    // This stays invalid until the first transfer bytes past FRateFrom arrive.
    QElapsedTimer FTransferClock;
    // The byte count when the rate clock started, which later figures subtract.
    std::uint64_t FTransferBase = 0;
};

// Runs the family's route off the main thread, shows its progress and reports how it ended.
int RunRoute(const TUpgradeRequest& request)
{
    TUpgradeSettings settings;
    settings.Timings = Timings();
    TUpgradeTask task(request, settings);
    const bool socketRoute = RouteFor(request.Family) == UpgradeRoute::Socket;
    // Only the TCP route reports its package header before sending, so only that route excludes
    // those bytes from the rate.
    TProgressView view(IsTerminal(stderr), socketRoute ? kPackageHeaderSize : 0);
    QEventLoop loop;
    // The loop is the context object, so progress reports are shown on the thread that runs
    // loop.exec().
    QObject::connect(&task, &TUpgradeTask::Progress, &loop, [&view](const TUpgradeProgress& p) { view.Show(p); });
    // Finished quits the loop, and that is what lets this function go on to read the result.
    QObject::connect(&task, &TUpgradeTask::Finished, &loop, &QEventLoop::quit);
    OnInterrupt(&loop, [&task] { task.Cancel(); }); // Ctrl+C closes the connection cleanly and fails
    task.Start();
    // This blocks until the task finishes, whether it succeeds, fails or is cancelled.
    loop.exec();
    // The bar's line is closed before the outcome message is printed.
    view.End();
    const TUpgradeResult& result = task.Result();
    switch (result.Outcome) {
    case UpgradeOutcome::Success:
        std::fprintf(stderr, "%s\n", qPrintable(Key("IDS_UPGRADESUCC")));
        return kExitDone;
    case UpgradeOutcome::UnusableFile: // the file changed after it was checked
        Error(Key("IDS_ERRFILE"));
        return kExitFailed;
    case UpgradeOutcome::Nothing: // the package went away after it was checked
        Error(Key("IDS_CLI_CANNOTREAD").arg(request.FilePath));
        return kExitFailed;
    case UpgradeOutcome::Failure: break;
    }
    QString detail;
    // A failure may carry no detail key; then only the generic failure text is printed.
    if (!result.DetailKey.empty()) {
        detail = QLatin1Char(' ') + Key(result.DetailKey);
        // Only this detail text takes an argument, which is the HTTP status the device answered.
        if (result.DetailKey == "IDS_UPGHTTPSTATUS")
            detail = detail.arg(result.HttpStatus);
    }
    Error(Key("IDS_UPGRADEFAIL") + detail);
    return kExitFailed;
}

} // namespace

// Runs in this order: options, file, MAC, search, family check, credentials, then either the
// socket route or the HTTP checks. Each failure returns its exit code before the device receives
// any upgrade traffic.
int RunUpgrade(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Finds the device with the MAC address MAC and uploads the firmware file F to it by its family's route, as "
        "the upgrade dialog does: system firmware unless --web is given. MO_I, uiv2, camera-series, CTP and 6801 "
        "devices can be upgraded. Ctrl+C cancels a running upgrade. The password may also come from the environment "
        "variable IPCF_PASSWORD."));
    parser.addPositionalArgument(QStringLiteral("MAC"), QStringLiteral("The device's MAC address."));
    const QCommandLineOption file(QStringLiteral("file"), QStringLiteral("The firmware file (a pk2 package for CTP devices)."),
                                  QStringLiteral("F"));
    const QCommandLineOption web(QStringLiteral("web"), QStringLiteral("Upload web-interface firmware."));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("The device's account."), QStringLiteral("U"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("The device's password."),
                                      QStringLiteral("P"));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"),
                                    QStringLiteral("Check the file, find the device and name the route and address; send "
                                                   "no upgrade traffic."));
    parser.addOptions({file, web, user, password, dryRun});
    // A value from ParseCommandLine means parsing already settled the exit, for example help or a
    // usage error.
    if (const std::optional<int> done = ParseCommandLine(parser, arguments, "upgrade", 1))
        return *done;
    const QString path = parser.value(file).trimmed();
    if (path.isEmpty()) {
        Error(QStringLiteral("--file names the firmware file"));
        return kExitUsage;
    }
    const std::optional<std::string> macKey = MacArgument("upgrade", parser.positionalArguments().first());
    if (!macKey)
        return kExitUsage;

    // The file is read before the search: its first bytes for the HTTP routes, the whole
    // package for the TCP route.
    const std::optional<QByteArray> head = ReadFileStart(path, static_cast<qint64>(kFileCheckBytes));
    // Directories are rejected explicitly, even when reading their start does not fail.
    if (!head || QFileInfo(path).isDir()) {
        Error(Key("IDS_CLI_CANNOTREAD").arg(path));
        return kExitFailed;
    }
    // The package is walked for every route, but its summary is used only by the socket route's
    // dry run.
    const std::optional<TPackageSummary> package = WalkPackageFile(path);

    TDeviceList list;
    TDiscoveryEngine engine(list);
    const TSearchResult search = SearchFor(engine, list, *macKey, kSearchMs, "upgrade");
    if (search.Exit)
        return *search.Exit;
    const TDevInfo* listed = search.Device;
    if (!listed) {
        Error(Key("IDS_CLI_NODEVICE").arg(parser.positionalArguments().first()));
        return kExitFailed;
    }
    // The device entry is copied, so the later steps do not depend on the list once the engine is
    // shut down.
    const TDevInfo device = *listed;
    engine.Shutdown(); // the search stops while a device is upgraded, as in the window
    // A device whose family offers no upgrade is treated as a usage error, not a failed run.
    if (!UpgradeOffered(device.DevType)) {
        Error(Key("IDS_CLI_NOUPGRADE"));
        return kExitUsage;
    }

    const UpgradeRoute route = RouteFor(device.DevType);
    const FirmwareKind kind = parser.isSet(web) ? FirmwareKind::WebUI : FirmwareKind::System;
    const TOptionFile options;
    // The account comes from --user, or else from the option file's default.
    QString account = parser.isSet(user) ? parser.value(user) : options.DefaultUser();
    QString secret;
    // The password comes from --password, then IPCF_PASSWORD, and only for CTP devices from the
    // option file; for other families it is otherwise left empty.
    if (parser.isSet(password))
        secret = parser.value(password);
    else if (qEnvironmentVariableIsSet("IPCF_PASSWORD"))
        secret = qEnvironmentVariable("IPCF_PASSWORD");
    else if (device.DevType == DeviceFamily::dfCTP)
        secret = options.DefaultPassword();
    // Both are trimmed, including values taken from the option file or the environment.
    account = QString::fromStdString(Trim(account.toStdString()));
    secret = QString::fromStdString(Trim(secret.toStdString()));

    const QString address = QString::fromStdString(device.IP);
    // The base address is used only to describe the HTTP targets in the summary.
    const std::string base = UpgradeBaseAddress(device.IP, device.HttpPort);
    QByteArray summary = "device: " + ForTerminal(QString::fromStdString(device.Mac)).toUtf8() + " "
        + Latin(FamilyCaption(device.DevType)).toUtf8() + " " + ForTerminal(address).toUtf8() + " port "
        + QByteArray::number(device.HttpPort) + "\n";
    summary += "route: " + QByteArray(RouteName(route).data()) + "\n";

    const TUpgradeRequest request{device.DevType, kind, path, address, device.HttpPort, account, secret};
    if (route == UpgradeRoute::Socket) {
        // Without --dry-run the socket route starts at once and skips the checks below; the file's
        // start is not checked for this route.
        if (!parser.isSet(dryRun)) // the transfer checks the whole package before the device hears anything
            return RunRoute(request);
        if (!package || !package->Ok()) {
            // An unreadable package reports IDS_ERRFILE; a readable but faulty one reports the key
            // for its fault.
            Error(Key(package ? PackageFaultKey(package->Fault) : std::string_view("IDS_ERRFILE")));
            return kExitFailed;
        }
        summary += "target: " + ForTerminal(address).toUtf8() + ":" + QByteArray::number(device.HttpPort) + " (TCP)\n";
        summary += QStringLiteral("package: %1 entries: %2 files, %3 commands, %4 passed over; %5 data bytes\n")
                       .arg(package->EntryCount)
                       .arg(package->Files)
                       .arg(package->Commands)
                       .arg(package->Skipped)
                       .arg(package->DataBytes)
                       .toUtf8();
        Print(summary);
        std::fprintf(stderr, "%s\n", qPrintable(Key("IDS_CLI_DRYRUN")));
        return kExitDone;
    }

    const auto* first = reinterpret_cast<const std::uint8_t*>(head->constData());
    // The HTTP routes accept or refuse the file from its first kFileCheckBytes bytes and the
    // firmware kind.
    if (!HttpRouteTakesFile(route, kind, std::span(first, static_cast<std::size_t>(head->size())))) {
        Error(Key("IDS_ERRFILE"));
        return kExitFailed;
    }
    std::string target;
    switch (route) {
    // This target carries the account and password, and MaskedAddress hides them before the
    // summary prints it.
    case UpgradeRoute::Direct: target = DirectTarget(base, kind, account.toStdString(), secret.toStdString()); break;
    case UpgradeRoute::CgiBin: target = CgiBinTarget(base, kind) + " (HTTP authentication)"; break;
    case UpgradeRoute::Series:
        target = base + " (camera-series client: " + std::string(SeriesUploadPage(kind))
            + "; port 8600 from firmware 48.2.0.121 on)";
        break;
    // The socket route already returned above, so it never reaches this switch.
    case UpgradeRoute::Socket: break;
    }
    summary += "target: " + ForTerminal(QString::fromStdString(MaskedAddress(target))).toUtf8() + "\n";
    // The size is read from the file again, not taken from the bytes already read.
    summary += "file: " + QByteArray::number(QFileInfo(path).size()) + " bytes, "
        + (kind == FirmwareKind::System ? "system firmware" : "web-interface firmware") + "\n";
    // The summary goes out through Print and the dry-run note goes to standard error, so no
    // upgrade request is sent.
    if (parser.isSet(dryRun)) {
        Print(summary);
        std::fprintf(stderr, "%s\n", qPrintable(Key("IDS_CLI_DRYRUN")));
        return kExitDone;
    }
    return RunRoute(request);
}

} // namespace ipcam
