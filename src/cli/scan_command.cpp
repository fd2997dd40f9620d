// ipcamfinder-cli scan: searches as the window does for a few seconds, then prints the list.

#include "cli/cli_io.h"
#include "cli/commands.h"
#include "cli/device_output.h"
#include "cli/recording.h"
#include "cli/search_start.h"
#include "discovery/address_marks.h"
#include "discovery/qt/device_watch.h"
#include "discovery/qt/discovery_engine.h"
#include "discovery/qt/report_texts.h"
#include "hostnet/qt/net_cards.h"
#include "ui/lang/qt/lang_runtime.h"
#include "ui/lang/qt/option_file.h"
#include "util/qt/device_text.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <climits>
#include <cstdio>
#include <optional>

namespace ipcam {

namespace {

// Every message goes to standard error with the "scan" prefix.
void Error(const QString& text) { PrintError("scan", text); }

// Refresh period of the progress line: a new whole second shows within a quarter of a second.
constexpr int kProgressMs = 250;

// "Searching: 2 s, 5 devices" on standard error, rewritten in place while the search runs and
// cleared before the list is printed; nothing at all when output goes to a file or a pipe.
class TProgressLine {
public:
    explicit TProgressLine(bool shown) : FShown(shown) {}
    // Clearing on destruction keeps a half-written progress line off the terminal on every return
    // path.
    ~TProgressLine() { Clear(); }
    void Show(qint64 seconds, std::size_t devices)
    {
        if (!FShown)
            return;
        const QString text = ForTerminal(GetText("IDS_CLI_SEARCHING").arg(seconds).arg(devices));
        // Seconds are whole numbers, so most 250 ms ticks produce the same text and nothing is
        // redrawn.
        if (FVisible && text == FText)
            return;
        FText = text;
        // "\r" goes back to the start of the line and "\x1b[K" erases what follows. A shorter
        // text, such as 10 devices becoming 9, therefore leaves no stale characters.
        std::fprintf(stderr, "\r%s\x1b[K", text.toUtf8().constData());
        std::fflush(stderr);
        FVisible = true;
    }
    void Clear()
    {
        if (!FVisible)
            return;
        std::fputs("\r\x1b[K", stderr);
        std::fflush(stderr);
        FVisible = false;
    }

private:
    bool FShown = false;
    bool FVisible = false;
    QString FText;
};

// A warning per device that this PC cannot reach (not for a replay: it was recorded elsewhere) or
// whose address clashes; devices that share one address are named once.
void WarnAboutAddresses(const TDeviceList& list, std::span<const TNET_CARD> adapters, const TSightings* sightings,
                        bool replayed)
{
    // marks is indexed by row, in the list's order.
    const std::vector<TRowMarks> marks = MarkRows(list, adapters, sightings);
    QStringList sharedNamed;
    for (std::size_t row = 0; row < list.Count(); ++row) {
        const TDevInfo& d = list.At(row);
        TRowMarks shown = marks[row];
        const QString ip = DeviceText(d.IP);
        // For the second and later device on one address, only the shared-address mark is dropped;
        // its other marks are still printed.
        if (shown.SameIPRows > 0 && sharedNamed.contains(ip))
            shown.SameIPRows = 0;
        if (shown.SameIPRows > 0)
            sharedNamed << ip;
        // A replayed list was seen from another PC, so reachability from this one is not reported.
        if (replayed)
            shown.Reachable = true;
        // Each mark becomes its own stderr line, prefixed with the device's readable MAC.
        for (const QString& text : MarkTexts(d, shown))
            Error(ForTerminal(ReadableMac(d.Mac) + QStringLiteral(": ") + text));
    }
}

} // namespace

int RunScan(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Searches the network for S seconds as the window does (every family probed at once, then once a "
        "second) and prints the devices found, in IP order."));
    const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("How long to search (default 3)."),
                                     QStringLiteral("S"), QStringLiteral("3"));
    const QCommandLineOption format(QStringLiteral("format"),
                                    QStringLiteral("table, json, csv or tsv (default table). JSON and CSV add Reachable, "
                                                   "FirstSeen and LastSeen; tsv is the window's text export."),
                                    QStringLiteral("FORMAT"), QStringLiteral("table"));
    const QCommandLineOption withLibrary(QStringLiteral("with-library"),
                                         QStringLiteral("Also ask the video-server library to search."));
    const QCommandLineOption showSecrets(QStringLiteral("show-secrets"),
                                         QStringLiteral("Include the DDNS and device passwords in JSON."));
    const QCommandLineOption expect(QStringLiteral("expect"),
                                    QStringLiteral("Stop as soon as N devices are listed; exit 1 when fewer were."),
                                    QStringLiteral("N"));
    const QCommandLineOption record(QStringLiteral("record"),
                                    QStringLiteral("Also write every datagram received to FILE."), QStringLiteral("FILE"));
    const QCommandLineOption replay(QStringLiteral("replay"),
                                    QStringLiteral("Send nothing; feed a recording through the same parsing."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption verbose(QStringLiteral("verbose"),
                                     QStringLiteral("Print the bound ports, receive buffers and adapters on stderr, and "
                                                    "at the end the probes sent and answers received per family, what "
                                                    "each listener could not read, failed sends, the multicast joins "
                                                    "and, when nothing answered, the ports a firewall must let in."));
    const QCommandLineOption onvif(QStringLiteral("onvif"),
                                   QStringLiteral("Also find ONVIF devices of any make (WS-Discovery, port 3702)."));
    const QCommandLineOption noOnvif(QStringLiteral("no-onvif"),
                                     QStringLiteral("Do not look for ONVIF devices (default: the saved setting)."));
    parser.addOptions({seconds, format, withLibrary, showSecrets, expect, record, replay, verbose, onvif, noOnvif});
    // When this returns a value (help printed or bad arguments), the command ends with it before
    // anything is bound.
    if (const std::optional<int> done = ParseCommandLine(parser, arguments, "scan", 0))
        return *done;

    // An empty value means table output.
    std::optional<TExportFormat> outputFormat;
    const QString formatName = parser.value(format);
    if (formatName == QLatin1String("json"))
        outputFormat = TExportFormat::Json;
    else if (formatName == QLatin1String("tsv"))
        outputFormat = TExportFormat::Tsv;
    else if (formatName == QLatin1String("csv"))
        outputFormat = TExportFormat::Csv;
    else if (formatName != QLatin1String("table")) {
        Error(QStringLiteral("--format must be table, json, csv or tsv"));
        return kExitUsage;
    }
    bool ok = false;
    const double searchSeconds = parser.value(seconds).toDouble(&ok);
    // The negated range test also rejects NaN, which both comparisons fail.
    if (!ok || !(searchSeconds >= 1 && searchSeconds <= 86400)) {
        Error(QStringLiteral("--seconds must be a number of seconds from 1 to 86400"));
        return kExitUsage;
    }
    std::optional<std::size_t> expected;
    if (parser.isSet(expect)) {
        // toInt fails above INT_MAX, which is why INT_MAX is the stated upper bound.
        const int n = parser.value(expect).toInt(&ok);
        if (!ok || n < 1) {
            Error(QStringLiteral("--expect must be a number of devices from 1 to %1").arg(INT_MAX));
            return kExitUsage;
        }
        expected = static_cast<std::size_t>(n);
    }
    if (parser.isSet(onvif) && parser.isSet(noOnvif)) {
        Error(QStringLiteral("--onvif and --no-onvif cannot be used together"));
        return kExitUsage;
    }
    if (parser.isSet(record) && parser.isSet(replay)) {
        Error(QStringLiteral("--record and --replay cannot be used together"));
        return kExitUsage;
    }

    TDeviceList list;
    // The adapters are read once and shared by the output and the address warnings.
    const std::vector<TNET_CARD> adapters = GetNetCards();
    // Set later, either to the replay's sightings or to the watch's. finish captures it by
    // reference, so it reads whichever was set.
    const TSightings* sightings = nullptr;
    // Never true without --expect; with --expect 3 it holds once three devices are listed.
    const auto reached = [&] { return expected && list.Count() >= *expected; };
    // The list goes to standard output, then warnings and the count go to standard error. Fewer
    // devices than --expect gives exit 1 after everything is printed.
    const auto finish = [&]() {
        Print(FormatDevices(list, outputFormat, {adapters, sightings, parser.isSet(showSecrets)}));
        WarnAboutAddresses(list, adapters, sightings, parser.isSet(replay));
        PrintNote(GetText("IDS_DEVCOUNT") + QLatin1Char(' ') + QString::number(list.Count()));
        if (expected && list.Count() < *expected) {
            Error(GetText("IDS_CLI_EXPECTED").arg(list.Count()).arg(*expected));
            return kExitFailed;
        }
        return kExitDone;
    };

    // A replay opens no socket and builds no engine. `replayed` lives in this block, and finish
    // runs inside it while the pointer is still valid.
    if (parser.isSet(replay)) {
        TSightings replayed;
        sightings = &replayed;
        // Passing `reached` as `stop` ends reading once the expected number of devices is listed.
        const TReplayResult result = Replay(parser.value(replay), list, reached, &replayed);
        if (!result.Ok) {
            Error(result.Error);
            return kExitFailed;
        }
        return finish();
    }

    TRecorder recorder;
    // A file that cannot be opened fails the command before any socket is bound.
    if (parser.isSet(record) && !recorder.Open(parser.value(record))) {
        Error(GetText("IDS_CLI_CANNOTWRITE").arg(parser.value(record)));
        return kExitFailed;
    }

    TEngineSettings settings;
    // --onvif turns ONVIF on, --no-onvif turns it off, and with neither the saved option decides.
    settings.Onvif = parser.isSet(onvif) || (!parser.isSet(noOnvif) && TOptionFile().Onvif());
    TDiscoveryEngine engine(list, settings);
    // These connections are made even without --record; the recorder then writes nothing.
    QObject::connect(&engine, &TDiscoveryEngine::DatagramReceived, [&](const TDatagramEvent& d) { recorder.Datagram(d); });
    QObject::connect(&engine, &TDiscoveryEngine::Ticked, [&](int cycle) { recorder.Tick(cycle); });
    QObject::connect(&engine, &TDiscoveryEngine::LibraryRecordReceived,
                     [&](const TDevInfo& r) { recorder.LibraryRecord(r); });
    // After the recorder's connections: each merge takes the time the recorder has just written
    // for its datagram, so that a replay of the recording gives the same seen times.
    const TDeviceWatch watch(engine, [&] { return recorder.LastTime(); });
    // Points at the watch's sightings, so finish reports first and last seen times from the live
    // search.
    sightings = &watch.Sightings();
    QObject::connect(&engine, &TDiscoveryEngine::DeviceMerged, [&](bool) {
        // Ends the event loop as soon as --expect is met instead of waiting out the full time.
        if (reached())
            QCoreApplication::quit();
    });

    // The last argument asks for a warning when the library was requested but did not load.
    if (const std::optional<int> failed = StartSearchEngine(engine, "scan", parser.isSet(withLibrary), true))
        return *failed;
    if (parser.isSet(verbose))
        for (const QString& line : engine.Diagnostics())
            std::fprintf(stderr, "%s\n", qPrintable(line));

    QElapsedTimer clock;
    clock.start();
    TProgressLine progress(OnTerminal());
    QTimer progressTimer;
    QObject::connect(&progressTimer, &QTimer::timeout, [&] { progress.Show(clock.elapsed() / 1000, list.Count()); });
    // With the library, Find starts the search. Otherwise this sends only the first cycle, and the
    // engine's timer carries on from there.
    if (parser.isSet(withLibrary))
        engine.Find(); // clears the list, probes every family and asks the library
    else
        engine.SearchCycle(0, false);
    engine.StartTimer();
    // If --expect is already met, the event loop is skipped and the list is printed at once.
    if (!reached()) {
        progress.Show(0, list.Count());
        progressTimer.start(kProgressMs);
        // The longest allowed wait, 86400 s, is 86,400,000 ms, which still fits an int.
        QTimer::singleShot(static_cast<int>(searchSeconds * 1000), QCoreApplication::instance(), &QCoreApplication::quit);
        QCoreApplication::exec();
    }
    progressTimer.stop();
    // The progress line is erased before finish prints, so the list does not start mid-line.
    progress.Clear();
    engine.StopTimer();
    const int code = finish();
    // The send and receive counts come after the list, covering the whole search.
    if (parser.isSet(verbose))
        for (const QString& line : DiagnosticsLines(engine.Stats()))
            std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    // The engine shuts down before the recording is closed.
    engine.Shutdown();
    recorder.Close();
    return code;
}

} // namespace ipcam
