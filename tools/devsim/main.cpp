// ipcamfinder-devsim: simulated IP cameras and video servers of every family that answers on
// the wire, for tests and demonstrations; and a small client to probe them or the finder.

#include "client_modes.h"
#include "sim_config.h"
#include "sim_devices.h"
#include "sim_log.h"
#include "sim_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

using namespace ipcam::devsim;

namespace {

// The exit code with --mismatches-fail when a command did not match what a device expects.
constexpr int kMismatchExitCode = 3;

// The signal handler writes to element 1 and the event loop reads element 0; both stay -1 until
// QuitOnSignals creates the pair.
int gSignalPipe[2] = {-1, -1};

// Only a one-byte write(), which is async-signal-safe; the quit itself happens later in the event
// loop. The result is ignored, since a handler can do nothing about a failure.
void OnSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(gSignalPipe[1], &c, 1);
}

// SIGTERM and SIGINT end the event loop through a socket pair, outside the signal handler.
void QuitOnSignals(QCoreApplication& app)
{
    // If the pair cannot be made, no handler is installed and both signals keep their default
    // action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, gSignalPipe) != 0)
        return;
    // Parented to app, so it lives as long as the application.
    auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
        char c;
        // Reading the byte drains it, so the notifier does not fire again for the same signal.
        [[maybe_unused]] const ssize_t n = ::read(gSignalPipe[0], &c, 1);
        app.quit();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by the signal resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// Always returns 2, so callers can return its result directly as the exit code.
int Usage(const QString& message)
{
    std::fprintf(stderr, "ipcamfinder-devsim: %s (see --help)\n", qPrintable(message));
    return 2;
}

// An unset option returns the fallback unchecked. A bad value prints a message, clears ok and is
// still returned (0 when not a number), so callers must test ok before using it. ok is never set
// back to true, so several options can be read before one test. With --wait-ms 700000 and a
// maximum of 600000, 700000 comes back and ok is false.
int IntOption(const QCommandLineParser& parser, const QString& name, int fallback, int min, int max, bool& ok)
{
    if (!parser.isSet(name))
        return fallback;
    bool number = false;
    const int value = parser.value(name).toInt(&number);
    if (!number || value < min || value > max) {
        Usage(QString("--%1 takes a number from %2 to %3").arg(name).arg(min).arg(max));
        ok = false;
    }
    return value;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("ipcamfinder-devsim");
    QCoreApplication::setApplicationVersion("0.1.0");

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Simulated IP cameras and video servers, for tests and demonstrations.\n\n"
        "Serve:   ipcamfinder-devsim --config FILE [--bind A] [--no-multicast] [--log FILE] [--seconds S]\n"
        "         [--mismatches-fail]\n"
        "Send:    ipcamfinder-devsim --send HOST:PORT (--hex HEX | --text TEXT) [--expect-answers N]\n"
        "Flood:   ipcamfinder-devsim --flood HOST:PORTS --count N [--seed S]\n"
        "IPREPLY: ipcamfinder-devsim --ipreply HOST:PORT [--timeout-ms MS]\n\n"
        "The device file's format is described in tools/devsim/README.md.");
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        {{"c", "config"}, "The JSON file of simulated devices.", "FILE"},
        {"generate", "Add generated devices: FAMILY,COUNT,IPFROM,MACFROM (may be repeated).", "F,N,IP,MAC"},
        {"bind", "Local address of the sockets (default 0.0.0.0).", "ADDRESS"},
        {"no-multicast", "Join no multicast group; HDS devices answer the sender only."},
        {"log", "Write every received datagram as a JSON line to FILE.", "FILE"},
        {"seconds", "End after S seconds.", "S"},
        {"spread-ms", "Delay each answer by a random time below MS milliseconds.", "MS"},
        {"seed", "Seed of the answer delays and of --flood (default 1).", "N"},
        {"list-addresses", "Print every address the devices and the address pool need, one a line, and end."},
        {"mismatches-fail", "Exit with code 3 when any command did not match what a device expects."},
        {"send", "Send one datagram to HOST:PORT and print the answers.", "HOST:PORT"},
        {"hex", "The datagram to send, in hexadecimal.", "HEX"},
        {"text", "The datagram to send, as text with \\r \\n \\t \\0 \\\\ \\xHH escapes.", "TEXT"},
        {"from", "Local port to send from (default: any).", "PORT"},
        {"join", "Join this multicast group before sending.", "GROUP"},
        {"expect-answers", "Exit 0 only when exactly N answers arrive.", "N"},
        {"wait-ms", "How long to collect answers (default 2000).", "MS"},
        {"flood", "Send random datagrams to HOST and each of PORTS in turn (4000,10000-10002).", "HOST:PORTS"},
        {"count", "Number of datagrams to flood (at most 1000000).", "N"},
        {"max-size", "Largest flood datagram (default 1400).", "BYTES"},
        {"interval-us", "Pause between flood datagrams (default 0).", "US"},
        {"ipreply", "Send \"IPREPLY\" to HOST:PORT and time the answer.", "HOST:PORT"},
        {"timeout-ms", "How long to wait for the IPREPLY answer (default 2000).", "MS"},
    });
    // process() handles --help, --version and unknown options itself, ending the program.
    parser.process(app);

    bool ok = true;
    QHostAddress bind(QHostAddress::AnyIPv4);
    // Only IPv4 is accepted, matching the AnyIPv4 default and the dotted-IPv4 endpoints.
    if (parser.isSet("bind") && (!bind.setAddress(parser.value("bind")) || bind.protocol() != QAbstractSocket::IPv4Protocol))
        return Usage("--bind takes an IPv4 address");
    // Read before the mode is chosen, because both the flood and the server use it. The range
    // stops at 0x7FFFFFFF because IntOption reads a signed int.
    const quint32 seed = static_cast<quint32>(IntOption(parser, "seed", 1, 0, 0x7FFFFFFF, ok));
    if (!ok)
        return 2;

    // The client modes are tested in the order send, flood, ipreply; the first one set wins and
    // the options of the others are ignored.
    if (parser.isSet("send")) {
        TSendOptions o;
        const std::optional<TEndpoint> to = ParseEndpoint(parser.value("send"));
        if (!to)
            return Usage("--send takes HOST:PORT");
        // Exactly one of --hex and --text is needed; both or neither is refused.
        if (parser.isSet("hex") == parser.isSet("text"))
            return Usage("--send needs one of --hex and --text");
        o.To = *to;
        if (parser.isSet("hex")) {
            // Spaces are removed, so "01 02 ff" works. An empty value passes the pattern and sends
            // an empty datagram.
            const QByteArray hex = parser.value("hex").toLatin1().replace(" ", "");
            if (hex.size() % 2 != 0 || !QRegularExpression("^[0-9A-Fa-f]*$").match(QString::fromLatin1(hex)).hasMatch())
                return Usage("--hex takes pairs of hexadecimal digits");
            o.Payload = QByteArray::fromHex(hex);
        } else {
            o.Payload = UnescapeText(parser.value("text"));
        }
        o.Bind = bind;
        // All three options are read before ok is tested, so each bad one prints its own message.
        o.FromPort = static_cast<quint16>(IntOption(parser, "from", 0, 0, 65535, ok));
        o.ExpectAnswers = IntOption(parser, "expect-answers", -1, 0, 1000000, ok);
        o.WaitMs = IntOption(parser, "wait-ms", 2000, 0, 600000, ok);
        // Any address setAddress accepts passes here; whether it is a multicast group is only
        // found out by the join in RunSend.
        if (parser.isSet("join") && !o.JoinGroup.setAddress(parser.value("join")))
            return Usage("--join takes a multicast address");
        return ok ? RunSend(o) : 2;
    }

    if (parser.isSet("flood")) {
        TFloodOptions o;
        const QString target = parser.value("flood");
        // The last colon splits host from ports, so the port list cannot contain a colon. With no
        // colon, colon + 1 is 0 and the whole text is parsed as ports before colon < 0 refuses it.
        const qsizetype colon = target.lastIndexOf(':');
        const std::optional<std::vector<quint16>> ports = ParsePortList(target.mid(colon + 1));
        if (colon < 0 || !o.To.setAddress(target.left(colon)) || !ports)
            return Usage("--flood takes HOST:PORTS, such as 127.0.0.1:9999,10000-10002");
        // --count is required, even though IntOption has a fallback of 0.
        if (!parser.isSet("count"))
            return Usage("--flood needs --count");
        o.Ports = *ports;
        o.Count = IntOption(parser, "count", 0, 0, kMaxFloodCount, ok);
        // 65507 is the largest UDP payload over IPv4.
        o.MaxSize = IntOption(parser, "max-size", 1400, 0, 65507, ok);
        o.IntervalUs = IntOption(parser, "interval-us", 0, 0, 1000000, ok);
        o.Seed = seed;
        o.Bind = bind;
        return ok ? RunFlood(o) : 2;
    }

    if (parser.isSet("ipreply")) {
        TIpReplyOptions o;
        const std::optional<TEndpoint> to = ParseEndpoint(parser.value("ipreply"));
        if (!to)
            return Usage("--ipreply takes HOST:PORT");
        o.To = *to;
        o.TimeoutMs = IntOption(parser, "timeout-ms", 2000, 0, 600000, ok);
        o.Bind = bind;
        return ok ? RunIpReply(o) : 2;
    }

    // Serve.
    if (!parser.isSet("config") && !parser.isSet("generate"))
        return Usage("give --config FILE or --generate, or one of --send, --flood and --ipreply");
    // Serving needs devices from a file, from --generate, or from both.
    QString error;
    TSimConfig config;
    if (parser.isSet("config")) {
        QFile file(parser.value("config"));
        if (!file.open(QIODevice::ReadOnly))
            return Usage(QString("cannot read %1: %2").arg(file.fileName(), file.errorString()));
        std::optional<TSimConfig> read = ParseSimConfig(file.readAll(), error);
        if (!read)
            return Usage(QString("%1: %2").arg(file.fileName(), error));
        config = std::move(*read);
    } else {
        // Parsing "{}" gives a configuration with default settings and no devices, for --generate
        // to fill.
        std::optional<TSimConfig> empty = ParseSimConfig("{}", error);
        config = std::move(*empty);
    }
    // Generators are applied in the order given, after the file's devices; the first failure ends
    // the program with its message.
    for (const QString& generator : parser.values("generate")) {
        const std::optional<TGenerator> generate = ParseGenerateOption(generator, error);
        if (!generate || !AppendGenerated(config, *generate, error))
            return Usage(error);
    }

    // Prints and exits before any socket or log is opened.
    if (parser.isSet("list-addresses")) {
        for (const QHostAddress& a : AddressesToHold(config))
            std::printf("%s\n", qPrintable(a.toString()));
        return 0;
    }

    TServerOptions options;
    options.Bind = bind;
    options.Multicast = !parser.isSet("no-multicast");
    // The configuration's spread is the default, and --spread-ms overrides it.
    options.AnswerSpreadMs = IntOption(parser, "spread-ms", config.AnswerSpreadMs, 0, 60000, ok);
    options.Seed = seed;
    const int seconds = IntOption(parser, "seconds", 0, 0, 86400, ok);
    if (!ok)
        return 2;

    TSimLog log;
    // A failure to open the log ends the program with exit code 2.
    if (!log.Open(parser.value("log"), error))
        return Usage(error);
    // Only Devices and AddressPool are moved out of config; config.Ports is still read below.
    TSimDevices devices(std::move(config.Devices), std::move(config.AddressPool));
    // Each mismatch becomes a JSON log line; the device's MAC is added only when a device was
    // named. The lambda holds log and devices by reference, and both live until main returns.
    devices.SetMismatchSink([&log, &devices](const TMismatch& m) {
        QJsonObject line;
        line["mismatch"] = m.What;
        line["family"] = FamilyName(m.Family);
        if (m.Device >= 0)
            line["device"] = QString::fromUtf8(devices.At(m.Device).Mac);
        log.Write(line);
    });

    TSimServer server(devices, config.Ports, log, options);
    if (!server.Start(error)) {
        std::fprintf(stderr, "ipcamfinder-devsim: %s\n", qPrintable(error));
        return 1;
    }
    // With --bind every answer leaves from that address by design; otherwise say so.
    if (server.DevicesWithoutOwnAddress() > 0 && !parser.isSet("bind"))
        std::fprintf(stderr, "devsim: %d of %d devices answer from another address: this host does not hold theirs\n",
                     server.DevicesWithoutOwnAddress(), devices.Count());
    // Installed only after the server has started, so a failed start leaves the default signal
    // behaviour.
    QuitOnSignals(app);
    // The timer ends the loop the same way a signal does, with exit code 0.
    if (seconds > 0)
        QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);

    QJsonObject ports;
    // The family-to-port object and the ready line are flushed together, so a reader of stdout
    // learns the bound ports once the server is listening.
    for (const auto& [family, port] : server.BoundPorts())
        ports[FamilyName(family)] = port;
    std::printf("devsim ports: %s\n", QJsonDocument(ports).toJson(QJsonDocument::Compact).constData());
    std::printf("devsim ready: %d devices\n", devices.Count());
    std::fflush(stdout);

    // Announce(true) before the loop and Announce(false) after it bracket the whole run.
    server.Announce(true);
    const int code = app.exec();
    server.Announce(false);
    std::fprintf(stderr, "devsim stopped: %lld datagrams received, %lld answers sent, %zu mismatches\n",
                 static_cast<long long>(server.Received()), static_cast<long long>(server.Sent()),
                 devices.Mismatches().size());
    // Mismatches turn a clean exit into 3 only with --mismatches-fail; a nonzero code from the
    // loop is kept.
    if (code == 0 && parser.isSet("mismatches-fail") && !devices.Mismatches().empty())
        return kMismatchExitCode;
    return code;
}
