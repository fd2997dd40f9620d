/*
 * Implements the client side of the simulator. Parsers turn endpoint, port-list and escaped-text
 * strings into values, and three runners each bind one UDP socket through BindClient and report on
 * stdout and stderr. RunSend sends one payload and prints each answer as a compact JSON line
 * through PrintLine until a deadline, which can shrink once the expected count is reached.
 * RunFlood sends seeded pseudo-random datagrams, about half of them behind a prefix from
 * FloodPrefixes. RunIpReply sends "IPREPLY" and prints the first matching answer. Exit code 2
 * means the socket could not be bound, joined or sent from; 1 means a failed expectation or a
 * time-out.
 */
#include "client_modes.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QUdpSocket>

#include <cctype>
#include <cstdio>
#include <random>

namespace ipcam::devsim {

namespace {

// Writes the object as one compact JSON line and flushes at once, so a reader of a pipe sees each
// answer when it arrives rather than when the buffer fills.
void PrintLine(const QJsonObject& object)
{
    std::fputs(QJsonDocument(object).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// DontShareAddress makes the bind fail instead of sharing a port another socket holds; the failure
// is reported on stderr, and every caller turns false into exit code 2.
bool BindClient(QUdpSocket& socket, const QHostAddress& address, quint16 port)
{
    if (socket.bind(address, port, QAbstractSocket::DontShareAddress))
        return true;
    std::fprintf(stderr, "devsim: cannot bind %s:%u: %s\n", qPrintable(address.toString()), port,
                 qPrintable(socket.errorString()));
    return false;
}

// The first bytes of every family's answer, and of the finder's own "IPREPLY", so that a flood
// reaches each parser and not only the dispatch.
const QList<QByteArray>& FloodPrefixes()
{
    // A function-local static, built on the first call and returned by reference afterwards. The
    // entries built with an explicit length keep every byte given, including a zero byte that the
    // plain C-string constructor would cut off.
    static const QList<QByteArray> prefixes = {
        "SQ610", "ZEBRINREPLY,", "PRAXOREPLY,", "TOLVENIXREPLY,", QByteArray("MO_I\x01\x00", 6), "uiv2",
        "REPLY * CTP/1.0\r\n", "HDS/1.0 200 OK\r\n", QByteArray("\x10\x10\x01\x8F", 4),
        QByteArray("\x10\x10\x12\x8F", 4), QByteArray("\x10\x10\x0F\x8F", 4), QByteArray("DH\x01\x08", 4),
        "IPREPLY",
    };
    return prefixes;
}

} // namespace

std::optional<TEndpoint> ParseEndpoint(const QString& text)
{
    const QRegularExpressionMatch m = QRegularExpression(R"(^(\d{1,3}(?:\.\d{1,3}){3}):(\d{1,5})$)").match(text);
    if (!m.hasMatch())
        return std::nullopt;
    TEndpoint endpoint;
    const uint port = m.captured(2).toUInt();
    // Port 0 and five-digit values above 65535, such as 99999, are refused, so the narrowing cast
    // below cannot wrap.
    if (!endpoint.Address.setAddress(m.captured(1)) || port == 0 || port > 65535)
        return std::nullopt;
    endpoint.Port = static_cast<quint16>(port);
    return endpoint;
}

std::optional<std::vector<quint16>> ParsePortList(const QString& text)
{
    std::vector<quint16> ports;
    // Each comma-separated part is one port or an inclusive FROM-TO range, and a lone port is the
    // range from itself to itself: "4000,10000-10002" yields 4000, 10000, 10001 and 10002.
    // Duplicates are kept.
    for (const QString& part : text.split(',')) {
        const QStringList ends = part.split('-');
        bool okFrom = false, okTo = false;
        const uint from = ends.value(0).toUInt(&okFrom);
        const uint to = ends.size() == 2 ? ends.value(1).toUInt(&okTo) : from;
        // Refuses "1-2-3", non-numbers, an empty part from a stray comma, port 0, ports above
        // 65535, reversed ranges and more than 1000 ports in all. Because to < from is tested
        // first, to - from + 1 is never computed on a reversed range, so it cannot wrap.
        if (ends.size() > 2 || !okFrom || (ends.size() == 2 && !okTo) || from == 0 || to > 65535 || to < from
            || ports.size() + (to - from + 1) > 1000)
            return std::nullopt;
        for (uint p = from; p <= to; ++p)
            ports.push_back(static_cast<quint16>(p));
    }
    return ports;
}

QByteArray UnescapeText(const QString& text)
{
    // Works on the UTF-8 bytes, so non-ASCII characters pass through as their multi-byte encodings
    // and only ASCII escape letters act.
    const QByteArray in = text.toUtf8();
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        // A backslash at the very end has nothing to escape and is copied as it is.
        if (in[i] != '\\' || i + 1 == in.size()) {
            out.append(in[i]);
            continue;
        }
        // Moves past the backslash. A letter not listed below falls to the last branch and is
        // copied, which is how "\\" becomes one backslash.
        const char c = in[++i];
        if (c == 'r') out.append('\r');
        else if (c == 'n') out.append('\n');
        else if (c == 't') out.append('\t');
        else if (c == '0') out.append('\0');
        else if (c == 'x' && i + 2 < in.size() && std::isxdigit(static_cast<unsigned char>(in[i + 1]))
                 && std::isxdigit(static_cast<unsigned char>(in[i + 2]))) {
            out.append(QByteArray::fromHex(in.mid(i + 1, 2)));
            // Skips the two digits just consumed; the loop increment then moves past the second
            // one.
            i += 2;
        } else out.append(c);
    }
    return out;
}

int RunSend(const TSendOptions& o)
{
    QUdpSocket socket;
    if (!BindClient(socket, o.Bind, o.FromPort))
        return 2;
    // A large receive queue is requested so that a burst of answers arriving together is not
    // dropped while earlier ones are printed.
    socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 8 * 1024 * 1024);
    // Joining before the send lets answers addressed to the group reach this socket. A null
    // JoinGroup skips the join.
    if (!o.JoinGroup.isNull() && !socket.joinMulticastGroup(o.JoinGroup)) {
        std::fprintf(stderr, "devsim: cannot join %s: %s\n", qPrintable(o.JoinGroup.toString()),
                     qPrintable(socket.errorString()));
        return 2;
    }
    // A failed or short write counts as failure, because writeDatagram returns -1 or fewer bytes
    // than given.
    if (socket.writeDatagram(o.Payload, o.To.Address, o.To.Port) != o.Payload.size()) {
        std::fprintf(stderr, "devsim: cannot send to %s:%u: %s\n", qPrintable(o.To.Address.toString()), o.To.Port,
                     qPrintable(socket.errorString()));
        return 2;
    }

    QElapsedTimer clock;
    clock.start();
    int answers = 0;
    QSet<QString> senders;
    // The deadline is measured from the clock's start. It begins at WaitMs and can only shrink,
    // once, to the elapsed time plus LingerMs.
    qint64 deadline = o.WaitMs;
    bool lingering = false;
    while (clock.elapsed() < deadline) {
        // With nothing queued, this waits at most the remaining time. A false return, from a
        // time-out or an error, just re-tests the deadline.
        if (!socket.hasPendingDatagrams() && !socket.waitForReadyRead(static_cast<int>(deadline - clock.elapsed())))
            continue;
        while (socket.hasPendingDatagrams()) {
            const QNetworkDatagram d = socket.receiveDatagram();
            if (!d.isValid())
                break;
            // A broadcast or multicast send comes back to this socket, so datagrams equal to the
            // payload are skipped. A device answer byte-identical to the probe is skipped too.
            if (d.data() == o.Payload)
                continue; // our own broadcast or multicast, come back
            // answers counts datagrams and senders counts distinct addresses, so one device
            // answering twice adds two answers and one sender.
            ++answers;
            senders.insert(d.senderAddress().toString());
            QJsonObject line;
            line["sender"] = d.senderAddress().toString();
            line["sender_port"] = d.senderPort();
            line["size"] = static_cast<int>(d.data().size());
            // Milliseconds since the clock started, which was after the send, kept with
            // sub-millisecond precision from the nanosecond count.
            line["ms"] = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            line["hex"] = QString::fromLatin1(d.data().toHex());
            PrintLine(line);
        }
        // After the expected count, collection continues only LingerMs longer. With WaitMs 2000,
        // three answers by 120 ms and LingerMs 300, the deadline becomes 420 ms. std::min never
        // extends it, and lingering keeps it from being moved again.
        if (o.ExpectAnswers >= 0 && answers >= o.ExpectAnswers && !lingering) {
            lingering = true;
            deadline = std::min<qint64>(deadline, clock.elapsed() + o.LingerMs);
        }
    }
    std::fprintf(stderr, "answers: %d from %lld senders", answers, static_cast<long long>(senders.size()));
    if (o.ExpectAnswers >= 0)
        std::fprintf(stderr, " (expected %d)", o.ExpectAnswers);
    std::fprintf(stderr, "\n");
    // The count must match exactly, so more answers than expected also gives 1.
    return o.ExpectAnswers < 0 || answers == o.ExpectAnswers ? 0 : 1;
}

int RunFlood(const TFloodOptions& o)
{
    QUdpSocket socket;
    if (!BindClient(socket, o.Bind, 0))
        return 2;
    // Every draw goes through below() in a fixed order, so one seed reproduces the same prefixes,
    // bytes, sizes and port sequence.
    std::mt19937 random(o.Seed);
    const auto below = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    const QList<QByteArray>& prefixes = FloodPrefixes();
    int sent = 0, failed = 0;
    for (int i = 0; i < o.Count; ++i) {
        QByteArray datagram;
        // The random tail is appended only while the datagram is shorter than the drawn size, so a
        // prefix longer than that size is sent whole: size 3 with "SQ610" sends just "SQ610".
        if (below(2) == 1)
            datagram = prefixes[below(static_cast<int>(prefixes.size()))];
        // The size runs from 0 to MaxSize inclusive, so empty datagrams can be sent.
        const int size = below(o.MaxSize + 1);
        while (datagram.size() < size)
            datagram.append(static_cast<char>(below(256)));
        // Ports are used round-robin: with {4000, 10000}, datagrams 0, 1 and 2 go to 4000, 10000
        // and 4000.
        const quint16 port = o.Ports[static_cast<std::size_t>(i) % o.Ports.size()];
        // A failed send is counted but does not stop the flood; the exit code is 0 whatever the
        // count.
        if (socket.writeDatagram(datagram, o.To, port) == datagram.size())
            ++sent;
        else
            ++failed;
        if (o.IntervalUs > 0)
            QThread::usleep(static_cast<unsigned long>(o.IntervalUs));
    }
    std::fprintf(stderr, "flood: sent %d datagrams, %d failed\n", sent, failed);
    return 0;
}

int RunIpReply(const TIpReplyOptions& o)
{
    QUdpSocket socket;
    if (!BindClient(socket, o.Bind, 0))
        return 2;
    QElapsedTimer clock;
    clock.start();
    // Seven is the length of "IPREPLY". The clock starts before the send, so rtt_ms includes the
    // send itself.
    if (socket.writeDatagram(QByteArray("IPREPLY"), o.To.Address, o.To.Port) != 7) {
        std::fprintf(stderr, "devsim: cannot send to %s:%u: %s\n", qPrintable(o.To.Address.toString()), o.To.Port,
                     qPrintable(socket.errorString()));
        return 2;
    }
    while (clock.elapsed() < o.TimeoutMs) {
        if (!socket.hasPendingDatagrams() && !socket.waitForReadyRead(static_cast<int>(o.TimeoutMs - clock.elapsed())))
            continue;
        const QNetworkDatagram d = socket.receiveDatagram();
        // Accepts only a datagram from the target host that starts with "IPREPLY" and has at least
        // one byte after it. Anything else is dropped and waiting continues, including the bare
        // seven-byte "IPREPLY". The sender port is not checked.
        if (!d.isValid() || !d.senderAddress().isEqual(o.To.Address) || !d.data().startsWith("IPREPLY")
            || d.data().size() <= 7)
            continue;
        QJsonObject line;
        line["answer"] = QString::fromLatin1(d.data());
        // The bytes after the seven-byte prefix are reported unparsed as the address text.
        line["address"] = QString::fromLatin1(d.data().mid(7));
        line["sender_port"] = d.senderPort();
        line["rtt_ms"] = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        PrintLine(line);
        // The first acceptable answer ends the wait.
        return 0;
    }
    std::fprintf(stderr, "devsim: no IPREPLY answer from %s:%u within %d ms\n", qPrintable(o.To.Address.toString()),
                 o.To.Port, o.TimeoutMs);
    return 1;
}

} // namespace ipcam::devsim
