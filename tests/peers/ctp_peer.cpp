/*
 * A scripted device peer on loopback for the upgrade tests. A QThread runs a QTcpServer that
 * serves one connection at a time: the control login and leave mode, or a transfer that it answers
 * message by message. Each transfer answer is chosen by the TPeerScript through a count of
 * transfer messages. Everything received goes into a TPeerLog under FMutex. The constructor
 * returns only once the server is bound, so Port() is set by then. Tests read a copy through
 * Log(), poll WaitConnectionsEnded for finished connections, and Stop (also run by the destructor)
 * sets FStop and waits for the thread.
 */
#include "peers/ctp_peer.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <future>
#include <thread>

namespace ipcam::test {

namespace {

// A connection that says nothing for this long is given up.
constexpr int kIdleLimitMs = 60000;

// Eight bytes that Unscramble XORs over payloads, repeating from the payload's first byte.
const unsigned char kKey[8] = {0x5E, 0xD1, 0x07, 0x9C, 0x3A, 0xF6, 0x28, 0xB4};

// Blocking helpers over a socket owned elsewhere. Each wait goes in slices of at most 50 ms and
// checks FStop and the socket's state between them, so Stop ends any wait promptly.
class TLink {
public:
    TLink(QTcpSocket& socket, const std::atomic<bool>& stop) : FSocket(socket), FStop(stop) {}

    // Exactly `n` bytes; false when the connection ends first.
    bool Read(qint64 n, QByteArray& out)
    {
        out.clear();
        QElapsedTimer idle;
        idle.start();
        // The idle timer restarts whenever bytes arrive, so only a silence of kIdleLimitMs ends a
        // slow read. Reading n - out.size() never takes bytes that belong to the next message.
        while (out.size() < n) {
            if (FSocket.bytesAvailable() > 0) {
                out += FSocket.read(n - out.size());
                idle.restart();
                continue;
            }
            if (FStop || FSocket.state() != QAbstractSocket::ConnectedState || idle.elapsed() > kIdleLimitMs)
                return false;
            FSocket.waitForReadyRead(50);
        }
        return true;
    }

    // A line ending in CR LF, without them; false when the connection ends first or the line is
    // longer than any header line.
    bool ReadLine(QByteArray& line)
    {
        line.clear();
        QElapsedTimer idle;
        idle.start();
        while (!FSocket.canReadLine()) {
            // More than 128 buffered bytes without a line end is treated as a line longer than any
            // header, and the read fails.
            if (FSocket.bytesAvailable() > 128 || FStop || FSocket.state() != QAbstractSocket::ConnectedState
                || idle.elapsed() > kIdleLimitMs)
                return false;
            FSocket.waitForReadyRead(50);
        }
        line = FSocket.readLine(130);
        // A line ended by a lone LF fails too.
        if (!line.endsWith("\r\n"))
            return false;
        line.chop(2);
        return true;
    }

    void Write(const QByteArray& bytes)
    {
        // Writing to a connection the client already closed does nothing.
        if (FSocket.state() != QAbstractSocket::ConnectedState)
            return;
        FSocket.write(bytes);
        FSocket.flush();
        // Waits up to 200 ms so a short answer leaves before the caller goes on.
        FSocket.waitForBytesWritten(200);
    }

    // Waits `ms` while the connection lasts; false when it ended (or the peer stops).
    bool Pause(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms && !FStop && FSocket.state() == QAbstractSocket::ConnectedState)
            FSocket.waitForReadyRead(static_cast<int>(std::min<qint64>(20, ms - clock.elapsed())));
        return !FStop && FSocket.state() == QAbstractSocket::ConnectedState;
    }

private:
    QTcpSocket& FSocket;
    const std::atomic<bool>& FStop;
};

// Accepts only canonical decimals: the parsed value, printed again, must equal the text. "1400"
// passes, while "01400" and "+1400" parse but fail the comparison.
bool Number(const QByteArray& text, qint64& value)
{
    bool ok = false;
    value = text.toLongLong(&ok);
    return ok && value >= 0 && QByteArray::number(value) == text; // decimal, no sign, no fill
}

} // namespace

// XOR with kKey repeated along the payload, so applying it twice restores the bytes. Whole 8-byte
// words go through memcpy, both loaded in native byte order, so each byte still meets kKey[j]. The
// tail uses kKey[i % 8]: for 11 bytes, one word and then bytes 8 to 10 with kKey[0] to kKey[2].
QByteArray Unscramble(QByteArray payload)
{
    char* bytes = payload.data(); // one detach, not one per byte
    std::uint64_t key = 0;
    std::memcpy(&key, kKey, sizeof key);
    qsizetype i = 0;
    for (; i + 8 <= payload.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes + i, sizeof word);
        word ^= key;
        std::memcpy(bytes + i, &word, sizeof word);
    }
    for (; i < payload.size(); ++i)
        bytes[i] = static_cast<char>(static_cast<unsigned char>(bytes[i]) ^ kKey[i % 8]);
    return payload;
}

TCtpPeer::TCtpPeer(TPeerScript script, const QHostAddress& bind, quint16 port) : FScript(std::move(script)), FBind(bind)
{
    std::promise<quint16> bound;
    std::future<quint16> boundPort = bound.get_future();
    // `bound` is a local captured by reference. That is fine because the constructor waits on its
    // future before returning, and set_value comes before any loop.
    FThread.reset(QThread::create([this, port, &bound] {
        QTcpServer server;
        const bool listening = server.listen(FBind, port);
        // Port 0 marks a failed listen; the thread then ends at once.
        FPort = listening ? server.serverPort() : 0;
        bound.set_value(FPort);
        if (!listening)
            return;
        while (!FStop) {
            // After server.close(), no new connections arrive; the thread keeps going until FStop.
            if (!server.isListening() || !server.waitForNewConnection(50))
                continue;
            // The unique_ptr deletes the socket at the end of each connection's iteration.
            std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
            if (!socket)
                continue;
            // Low delay so that small answers leave without being held back.
            socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            TLink link(*socket, FStop);
            // A connection that never sends a valid line keeps the role "empty", as the restart
            // check does.
            QString role = QStringLiteral("empty");
            // Counts transfer messages on this connection; the count is the key into
            // FScript.Actions.
            int transferIndex = 0;
            // Exists only between a FILE header and its MD5, so it doubles as the "inside a file"
            // flag.
            std::unique_ptr<QCryptographicHash> md5;
            bool open = true;
            bool dropped = false;
            const auto mismatch = [this](const QString& text) {
                const std::lock_guard lock(FMutex);
                FLog.Mismatches << text;
            };
            while (open && !FStop) {
                QByteArray line;
                if (!link.ReadLine(line))
                    break;
                QByteArray payload;
                bool transfer = false;
                bool forceRefuse = false;
                bool data = false;
                if (line == "CMD cfgusr CTP/1.0") {
                    role = QStringLiteral("control");
                    qint64 length = -1;
                    QByteArray header;
                    while (link.ReadLine(header) && !header.isEmpty())
                        if (header.startsWith("Content-Length:") && !Number(header.mid(15), length))
                            mismatch(QStringLiteral("Content-Length is not a number: ") + QString::fromLatin1(header));
                    // `length` stays -1 when no Content-Length header came.
                    if (length < 0 || !link.Read(length, payload)) {
                        mismatch(QStringLiteral("login without its body"));
                        break;
                    }
                    const qsizetype colon = payload.indexOf(':');
                    // The expected body is "-login user:password" followed by CR LF CR LF.
                    if (!payload.startsWith("-login ") || !payload.endsWith("\r\n\r\n") || colon < 0)
                        mismatch(QStringLiteral("login body: ") + QString::fromLatin1(payload.toHex()));
                    {
                        const std::lock_guard lock(FMutex);
                        FLog.ControlHeads << line;
                        FLog.User = payload.mid(7, colon - 7);
                        // The user starts after the 7 bytes of "-login ". The password runs from
                        // after the colon and drops the 4-byte ending. For "-login a:b\r\n\r\n"
                        // (14 bytes, colon at 8) that gives mid(9, 1), which is "b".
                        FLog.Password = payload.mid(colon + 1, payload.size() - colon - 5);
                    }
                    // Logs the login but never answers, so the client's answer wait decides.
                    if (FScript.SilentControl)
                        continue;
                    link.Write(FScript.LoginAnswer);
                    continue;
                }
                if (line == "CMD exit CTP/1.0") {
                    {
                        const std::lock_guard lock(FMutex);
                        FLog.ControlHeads << line;
                    }
                    link.Write(FScript.LeaveAnswer);
                    continue;
                }
                const qsizetype blank = line.indexOf(' ');
                const QByteArray kind = line.left(blank);
                qint64 length = 0;
                // A transfer head is "KIND length", with a canonical length of at most 4096.
                if (blank < 0 || !Number(line.mid(blank + 1), length) || length > 4096) {
                    mismatch(QStringLiteral("not a message: ") + QString::fromLatin1(line.toHex()));
                    break;
                }
                if (!link.Read(length, payload)) {
                    mismatch(QStringLiteral("message cut: ") + QString::fromLatin1(line));
                    break;
                }
                transfer = true;
                {
                    const std::lock_guard lock(FMutex);
                    FLog.TransferHeads << line;
                    // Counts the head, its CR LF and the payload.
                    FLog.TransferBytes += line.size() + 2 + payload.size();
                    if (kind == "CMD") {
                        // The first CMD on a connection must be the greeting and turns the role to
                        // "transfer". Later CMDs are commands and are logged unscrambled.
                        if (role != QLatin1String("transfer")) {
                            role = QStringLiteral("transfer");
                            if (payload != "echo hello")
                                FLog.Mismatches << QStringLiteral("the first transfer message is not the greeting");
                        } else {
                            FLog.Commands << Unscramble(payload);
                        }
                    } else if (kind == "FILE") {
                        if (md5)
                            FLog.Mismatches << QStringLiteral("a file began before the last one's digest");
                        // The last space splits the head, so a name with spaces still parses.
                        const qsizetype space = payload.lastIndexOf(' ');
                        TPeerFile file;
                        file.Name = payload.left(space);
                        if (space < 0 || !Number(payload.mid(space + 1), file.Length))
                            FLog.Mismatches << QStringLiteral("file header: ") + QString::fromLatin1(payload);
                        FLog.Files << file;
                        md5 = std::make_unique<QCryptographicHash>(QCryptographicHash::Md5);
                    } else if (kind == "DATA") {
                        data = true; // taken in after the answer, while the sender prepares its next block
                    } else if (kind == "MD5") {
                        // A digest must follow a FILE and be 16 bytes; otherwise the message is
                        // refused.
                        if (!md5 || FLog.Files.isEmpty() || length != 16) {
                            FLog.Mismatches << QStringLiteral("digest outside a file");
                            forceRefuse = true;
                        } else {
                            TPeerFile& file = FLog.Files.last();
                            file.DigestChecked = true;
                            // `md5` runs over the payloads as sent (still scrambled), while Data
                            // holds them unscrambled.
                            file.DigestMatched = payload == md5->result();
                            if (!file.DigestMatched)
                                FLog.Mismatches << QStringLiteral("digest of %1 does not match").arg(QString::fromLatin1(file.Name));
                            if (file.Data.size() != file.Length)
                                FLog.Mismatches << QStringLiteral("%1: %2 of %3 bytes").arg(QString::fromLatin1(file.Name))
                                                       .arg(file.Data.size()).arg(file.Length);
                            // Every block but the last must hold 1400 bytes.
                            for (qsizetype b = 0; b + 1 < file.Blocks.size(); ++b)
                                if (file.Blocks[b] != 1400)
                                    FLog.Mismatches << QStringLiteral("a block before the last holds %1 bytes").arg(file.Blocks[b]);
                            // A digest that does not match overrides the script with a refusal.
                            forceRefuse = !file.DigestMatched;
                            md5.reset();
                        }
                    } else {
                        FLog.Mismatches << QStringLiteral("unknown message: ") + QString::fromLatin1(line);
                    }
                }
                if (!transfer)
                    continue;
                // Stop and wait: nothing may come before the answer.
                if (socket->bytesAvailable() > 0)
                    mismatch(QStringLiteral("a message came before the answer to ") + QString::fromLatin1(line));
                // The index advances for every transfer message, including one forced to a
                // refusal.
                const auto it = FScript.Actions.find(transferIndex++);
                const PeerAction action = forceRefuse ? PeerAction::Refuse
                                                      : (it == FScript.Actions.end() ? PeerAction::Ok : it->second);
                switch (action) {
                case PeerAction::Ok: link.Write("REPLY OK"); break;
                case PeerAction::Continue:
                    // Sends ContinueCount Continues with ContinueGapMs between them, and stops
                    // early if the client closes.
                    for (int i = 0; i < FScript.ContinueCount && open; ++i) {
                        link.Write("REPLY Continue");
                        open = link.Pause(FScript.ContinueGapMs);
                    }
                    if (open)
                        link.Write("REPLY OK");
                    break;
                case PeerAction::ContinueEnded: link.Write("REPLY Continue 0"); break;
                case PeerAction::Refuse: link.Write(FScript.RefuseText); break;
                case PeerAction::NotReply: link.Write("HELLO"); break;
                // Leaves without an answer; the abort below closes the connection, and `dropped`
                // keeps it out of ClientCloses.
                case PeerAction::Drop:
                    open = false;
                    dropped = true;
                    break;
                // No answer. The loop goes on reading lines the client sends only after it gives
                // up.
                case PeerAction::Silent: break;
                }
                // Data is taken in only after the answer, so checking the block never delays the
                // reply.
                if (data) {
                    const std::lock_guard lock(FMutex);
                    if (!md5 || FLog.Files.isEmpty()) {
                        FLog.Mismatches << QStringLiteral("data outside a file");
                    } else {
                        if (length < 1 || length > 1400)
                            FLog.Mismatches << QStringLiteral("data block of %1 bytes").arg(length);
                        md5->addData(payload);
                        FLog.Files.last().Data += Unscramble(payload);
                        FLog.Files.last().Blocks << static_cast<int>(length);
                    }
                }
            }
            // Counts as closed by the client only when the peer did not drop it and the socket
            // ended with RemoteHostClosedError.
            const bool byClient = !dropped && socket->state() != QAbstractSocket::ConnectedState
                && socket->error() == QAbstractSocket::RemoteHostClosedError;
            socket->abort();
            {
                const std::lock_guard lock(FMutex);
                FLog.Roles << role;
                FLog.ClientCloses << byClient;
            }
            // Incremented after the log entries are added, so a waiter that sees the count also
            // sees the roles.
            ++FEnded;
            if (role == QLatin1String("transfer") && FScript.CloseAfterTransfer)
                server.close();
        }
    }));
    FThread->start();
    // Blocks until the thread has tried to bind, so FPort is known.
    boundPort.wait();
}

TCtpPeer::~TCtpPeer() { Stop(); }

void TCtpPeer::Stop()
{
    FStop = true;
    if (FThread)
        FThread->wait();
}

TPeerLog TCtpPeer::Log() const
{
    // A copy under the lock, so a test reads a consistent snapshot while the thread keeps logging.
    const std::lock_guard lock(FMutex);
    return FLog;
}

bool TCtpPeer::WaitConnectionsEnded(int count, int ms) const
{
    QElapsedTimer clock;
    clock.start();
    // Polls every 5 ms and returns false once `ms` has passed without `count` connections ending.
    while (FEnded < count) {
        if (clock.elapsed() > ms)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace ipcam::test
