// ipcam-ctp-peer: the CTP upgrade service of the tests as a program, for the lab's device
// namespace. Run it only there or on loopback.
//
//   ipcam-ctp-peer --bind ADDRESS --port PORT --log FILE [--seconds S] [--refuse-at N]
//       [--silent-at N] [--continue-at N] [--close-after-transfer]
//
// Prints "ctp peer ready: PORT" once it listens; on SIGTERM or SIGINT, or after S seconds
// (default 120), writes what it received to FILE as one JSON object and ends.

#include "peers/ctp_peer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace {

// Written only by OnSignal and polled by the wait loop in main; atomic so the loop sees a store
// made inside the signal handler.
std::atomic<bool> gStop{false};

// The handler only sets the flag; stopping the peer and writing the log happen in main once the
// loop notices it.
void OnSignal(int) { gStop = true; }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOptions({
        {"bind", "Local address.", "ADDRESS", "127.0.0.1"},
        {"port", "TCP port.", "PORT", "0"},
        {"log", "Where the JSON log goes.", "FILE"},
        {"seconds", "End after S seconds.", "S", "120"},
        {"refuse-at", "Refuse transfer message N (0 is the greeting).", "N"},
        {"silent-at", "Do not answer transfer message N.", "N"},
        {"continue-at", "Answer transfer message N with Continue three times, then OK.", "N"},
        {"close-after-transfer", "Close the port after the transfer connection."},
    });
    // On --help or an unknown option this exits the program before any peer is created.
    parser.process(app);
    ipcam::test::TPeerScript script;
    // Each option sets one entry of Actions; when two options name the same message, the later
    // assignment wins, so continue-at overrides silent-at, which overrides refuse-at. A value that
    // is not a number converts to 0, the greeting.
    if (parser.isSet("refuse-at"))
        script.Actions[parser.value("refuse-at").toInt()] = ipcam::test::PeerAction::Refuse;
    if (parser.isSet("silent-at"))
        script.Actions[parser.value("silent-at").toInt()] = ipcam::test::PeerAction::Silent;
    if (parser.isSet("continue-at"))
        script.Actions[parser.value("continue-at").toInt()] = ipcam::test::PeerAction::Continue;
    script.CloseAfterTransfer = parser.isSet("close-after-transfer");

    // Installed before the peer starts, so a signal that arrives while it is listening only ends
    // the wait loop.
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    ipcam::test::TCtpPeer peer(script, QHostAddress(parser.value("bind")), static_cast<quint16>(parser.value("port").toUInt()));
    // Port() is 0 when binding failed. Exit status 2 tells a launching script that no peer ran,
    // unlike the 0 of a normal end.
    if (peer.Port() == 0) {
        std::fprintf(stderr, "ipcam-ctp-peer: cannot listen on %s:%s\n", qPrintable(parser.value("bind")),
                     qPrintable(parser.value("port")));
        return 2;
    }
    // Flushed at once, so a parent reading the pipe learns the chosen port (useful with --port 0)
    // before the wait begins.
    std::printf("ctp peer ready: %u\n", peer.Port());
    std::fflush(stdout);
    // A --seconds value that is not a number converts to 0, so the loop below ends at once.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(parser.value("seconds").toInt());
    // Sleeping in 50 ms steps means a signal ends the wait within about 50 ms.
    while (!gStop && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Stopped before Log(), so the log is read after the peer has been told to end.
    peer.Stop();

    const ipcam::test::TPeerLog log = peer.Log();
    QJsonArray files;
    // The md5 field is computed here from Data, which the log keeps unscrambled. digestMatched is
    // the peer's own check against the data as it arrived.
    for (const ipcam::test::TPeerFile& f : log.Files)
        files.append(QJsonObject{{"name", QString::fromLatin1(f.Name)},
                                 {"length", f.Length},
                                 {"received", f.Data.size()},
                                 {"md5", QString::fromLatin1(QCryptographicHash::hash(f.Data, QCryptographicHash::Md5).toHex())},
                                 {"digestMatched", f.DigestMatched}});
    QJsonArray commands;
    for (const QByteArray& c : log.Commands)
        commands.append(QString::fromLatin1(c));
    // Only part of the log reaches the JSON: Password, ControlHeads, TransferHeads, ClientCloses
    // and TransferBytes are left out.
    const QJsonObject out{{"roles", QJsonArray::fromStringList(log.Roles)},
                          {"user", QString::fromLatin1(log.User)},
                          {"files", files},
                          {"commands", commands},
                          {"mismatches", QJsonArray::fromStringList(log.Mismatches)}};
    QFile file(parser.value("log"));
    // Without --log, or when the file cannot be opened, nothing is written and the exit status is
    // still 0.
    if (!parser.value("log").isEmpty() && file.open(QIODevice::WriteOnly))
        file.write(QJsonDocument(out).toJson(QJsonDocument::Compact) + "\n");
    return 0;
}
