#pragma once
// The simulator's client side, for tests: send one datagram and collect the answers, flood
// random datagrams at a program's ports, and time the finder's "IPREPLY" answer.

#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include <optional>
#include <vector>

namespace ipcam::devsim {

struct TEndpoint {
    QHostAddress Address;
    quint16 Port = 0;
};

// "HOST:PORT" with a dotted IPv4 host.
std::optional<TEndpoint> ParseEndpoint(const QString& text);
// "4000,10000-10002": at most 1000 ports.
std::optional<std::vector<quint16>> ParsePortList(const QString& text);
// A text with the escapes \r \n \t \0 \\ and \xHH.
QByteArray UnescapeText(const QString& text);

struct TSendOptions {
    TEndpoint To;
    QByteArray Payload;
    QHostAddress Bind = QHostAddress(QHostAddress::AnyIPv4);
    quint16 FromPort = 0;
    QHostAddress JoinGroup;   // null: join nothing
    int ExpectAnswers = -1;   // -1: just collect for WaitMs
    int WaitMs = 2000;
    int LingerMs = 300;       // after the expected count, how long to watch for extra answers
};
// Prints each answer as a JSON line on stdout and a summary on stderr. Exit code 0 when the
// number of answers is the expected one (or none was expected), 1 otherwise, 2 when the socket
// could not be set up.
int RunSend(const TSendOptions& options);

constexpr int kMaxFloodCount = 1000000;
struct TFloodOptions {
    QHostAddress To;
    std::vector<quint16> Ports;
    int Count = 0;
    quint32 Seed = 1;
    int MaxSize = 1400;
    int IntervalUs = 0;
    QHostAddress Bind = QHostAddress(QHostAddress::AnyIPv4);
};
// Sends `Count` datagrams, each to the next port of the list in turn: a mix of random bytes
// and random bytes behind the first bytes of a family's answer. The same seed sends the same
// datagrams.
int RunFlood(const TFloodOptions& options);

struct TIpReplyOptions {
    TEndpoint To;
    int TimeoutMs = 2000;
    QHostAddress Bind = QHostAddress(QHostAddress::AnyIPv4);
};
// Sends "IPREPLY" and waits for "IPREPLY" followed by an address from the same host; prints
// the answer and the round-trip time. Exit code 0 on an answer, 1 on a time-out.
int RunIpReply(const TIpReplyOptions& options);

} // namespace ipcam::devsim
