// ipcamfinder-cli scan: searches as the window does for a few seconds, then prints the list.

#include "cli/cli_io.h"
#include "cli/commands.h"
#include "cli/device_output.h"
#include "cli/recording.h"
#include "discovery/qt/discovery_engine.h"
#include "ui/lang/qt/lang_runtime.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <optional>

namespace ipcam {

namespace {

void Error(const QString& text) { PrintError("scan", text); }

} // namespace

int RunScan(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Searches the network for S seconds as the window does (every family probed at once, then once a "
        "second) and prints the devices found, in IP order."));
    const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("How long to search (default 3)."),
                                     QStringLiteral("S"), QStringLiteral("3"));
    const QCommandLineOption format(QStringLiteral("format"), QStringLiteral("table, json or tsv (default table)."),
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
                                     QStringLiteral("Print the bound ports, receive buffers and adapters on stderr."));
    parser.addOptions({seconds, format, withLibrary, showSecrets, expect, record, replay, verbose});
    if (const std::optional<int> done = ParseCommandLine(parser, arguments, "scan", 0))
        return *done;

    TOutputFormat outputFormat = TOutputFormat::Table;
    const QString formatName = parser.value(format);
    if (formatName == QLatin1String("json"))
        outputFormat = TOutputFormat::Json;
    else if (formatName == QLatin1String("tsv"))
        outputFormat = TOutputFormat::Tsv;
    else if (formatName != QLatin1String("table")) {
        Error(QStringLiteral("--format must be table, json or tsv"));
        return kExitUsage;
    }
    bool ok = false;
    const double searchSeconds = parser.value(seconds).toDouble(&ok);
    if (!ok || searchSeconds < 0 || searchSeconds > 86400) {
        Error(QStringLiteral("--seconds must be a number of seconds"));
        return kExitUsage;
    }
    std::optional<std::size_t> expected;
    if (parser.isSet(expect)) {
        const int n = parser.value(expect).toInt(&ok);
        if (!ok || n < 0) {
            Error(QStringLiteral("--expect must be a number of devices"));
            return kExitUsage;
        }
        expected = static_cast<std::size_t>(n);
    }
    if (parser.isSet(record) && parser.isSet(replay)) {
        Error(QStringLiteral("--record and --replay cannot be used together"));
        return kExitUsage;
    }

    TDeviceList list;
    const auto reached = [&] { return expected && list.Count() >= *expected; };
    const auto finish = [&]() {
        Print(FormatDevices(list, outputFormat, parser.isSet(showSecrets)));
        if (expected && list.Count() < *expected) {
            Error(GetText("IDS_CLI_EXPECTED").arg(list.Count()).arg(*expected));
            return kExitFailed;
        }
        return kExitDone;
    };

    if (parser.isSet(replay)) {
        const TReplayResult result = Replay(parser.value(replay), list, reached);
        if (!result.Ok) {
            Error(result.Error);
            return kExitFailed;
        }
        return finish();
    }

    TRecorder recorder;
    if (parser.isSet(record) && !recorder.Open(parser.value(record))) {
        Error(GetText("IDS_CLI_CANNOTWRITE").arg(parser.value(record)));
        return kExitFailed;
    }

    TDiscoveryEngine engine(list);
    QObject::connect(&engine, &TDiscoveryEngine::DatagramReceived, [&](const TDatagramEvent& d) { recorder.Datagram(d); });
    QObject::connect(&engine, &TDiscoveryEngine::Ticked, [&](int cycle) { recorder.Tick(cycle); });
    QObject::connect(&engine, &TDiscoveryEngine::LibraryRecordReceived,
                     [&](const TDevInfo& r) { recorder.LibraryRecord(r); });
    QObject::connect(&engine, &TDiscoveryEngine::DeviceMerged, [&](bool) {
        if (reached())
            QCoreApplication::quit();
    });

    if (!engine.StartListeners())
        Error(GetText("IDS_CLI_NOMULTICAST"));
    if (parser.isSet(withLibrary))
        engine.StartLibrary();
    if (parser.isSet(verbose))
        for (const QString& line : engine.Diagnostics())
            std::fprintf(stderr, "%s\n", qPrintable(line));

    if (parser.isSet(withLibrary))
        engine.Find(); // clears the list, probes every family and asks the library
    else
        engine.SearchCycle(0, false);
    engine.StartTimer();
    if (!reached()) {
        QTimer::singleShot(static_cast<int>(searchSeconds * 1000), QCoreApplication::instance(), &QCoreApplication::quit);
        QCoreApplication::exec();
    }
    engine.StopTimer();
    const int code = finish();
    engine.Shutdown();
    recorder.Close();
    return code;
}

} // namespace ipcam
