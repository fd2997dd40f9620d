// The TCP firmware transfer on loopback and MD5, each side by side with its reference, in one run:
//
// - TransferPackage: the transfer phase of a 16 MiB package (greeting, every entry, the digests)
//   against the test tree's device peer, which unscrambles and checks every digest;
// - TransferToMinimalPeer: the same against a peer that only frames each message and answers
//   "REPLY OK" on blocking sockets: the sender's own cost, without the checking peer's;
// - the same two with the transfer's earlier transport beside them (QtSocket: Qt's buffered
//   QTcpSocket, write and flush, waitForReadyRead, read), driving the same messages;
// - StopAndWaitBound: the most a stop-and-wait exchange of 1,400-byte blocks allows on this
//   loopback: a minimal echo peer on blocking sockets reads each 1,411-byte message and answers
//   "REPLY OK", nothing else;
// - Md5Qt and Md5Openssl: MD5 of the same 256 MiB with Qt's QCryptographicHash in 1,400-byte
//   steps (as the transfer feeds it), and with `openssl dgst -md5` reading that data from a file.
//
// The figures at the end take each benchmark's fastest iteration (the machine may be shared):
// each transfer's payload rate as a fraction of the bound, and Qt's MD5 rate as a multiple of
// openssl's. IPCAM_BENCH_MIB sets the package size (default 16) and the MD5 data is 16 times
// that. Loopback only: run it under `unshare -n` (after `ip link set lo up`).

#include "upgrade/qt/cancel_token.h"
#include "upgrade/qt/md5.h"
#include "upgrade/qt/package_file.h"
#include "upgrade/qt/socket_thread.h"
#include "upgrade/transfer_messages.h"

#include "peers/ctp_peer.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace ipcam;

int PackageMiB()
{
    bool ok = false;
    const int mib = qEnvironmentVariableIntValue("IPCAM_BENCH_MIB", &ok);
    return ok && mib > 0 ? mib : 16;
}

double gBoundRate = 0;
double gMd5QtRate = 0;
double gMd5OpensslRate = 0;

void PutU32(QByteArray& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>(v >> (8 * i)));
}

// Four files of a quarter each, in one package.
QByteArray Package(std::uint32_t bytes)
{
    QByteArray out("PK2\0", 4);
    out.append(QByteArray(20, 'x'));
    PutU32(out, 4);
    for (int f = 0; f < 4; ++f) {
        out.append("FILE", 4);
        out.append(QByteArray(20, '\0'));
        const QByteArray name = "part" + QByteArray::number(f) + ".img";
        PutU32(out, static_cast<std::uint32_t>(name.size()));
        out.append(name);
        const std::uint32_t size = bytes / 4;
        PutU32(out, size);
        QByteArray data(static_cast<qsizetype>(size), '\0');
        for (qsizetype i = 0; i < data.size(); ++i)
            data[i] = static_cast<char>(i * 13 + f);
        out.append(data);
    }
    return out;
}

void NoDelay(int fd)
{
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

bool ReadExactly(int fd, char* into, std::size_t n)
{
    for (std::size_t got = 0; got < n;) {
        const ssize_t r = ::recv(fd, into + got, n - got, 0);
        if (r <= 0)
            return false;
        got += static_cast<std::size_t>(r);
    }
    return true;
}

// A listening loopback socket of the system's, for the peers below.
class TListener {
public:
    TListener()
    {
        FFd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(FFd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(FFd, 1);
        socklen_t length = sizeof address;
        ::getsockname(FFd, reinterpret_cast<sockaddr*>(&address), &length);
        FPort = ntohs(address.sin_port);
    }
    ~TListener() { ::close(FFd); }
    int Fd() const { return FFd; }
    // Ends a wait in accept.
    void Wake() const { ::shutdown(FFd, SHUT_RDWR); }
    quint16 Port() const { return FPort; }

private:
    int FFd = -1;
    quint16 FPort = 0;
};

// A peer that only frames each message ("KIND n\r\n" and n bytes) and answers "REPLY OK", on
// blocking sockets, for one connection on a thread of its own.
class TMinimalPeer {
public:
    explicit TMinimalPeer(const TListener& listener)
        : FThread([fd = listener.Fd()] {
              const int c = ::accept(fd, nullptr, nullptr);
              NoDelay(c);
              std::string buffer;
              char chunk[4096];
              const auto more = [&] {
                  const ssize_t r = ::recv(c, chunk, sizeof chunk, 0);
                  if (r > 0)
                      buffer.append(chunk, static_cast<std::size_t>(r));
                  return r > 0;
              };
              for (;;) {
                  std::size_t end = buffer.find("\r\n");
                  while (end == std::string::npos && buffer.size() < 64 && more())
                      end = buffer.find("\r\n");
                  if (end == std::string::npos)
                      break;
                  const std::size_t n = std::strtoul(buffer.c_str() + buffer.find(' ') + 1, nullptr, 10);
                  while (buffer.size() < end + 2 + n && more()) {
                  }
                  if (buffer.size() < end + 2 + n)
                      break;
                  buffer.erase(0, end + 2 + n);
                  ::send(c, "REPLY OK", 8, MSG_NOSIGNAL);
              }
              ::close(c);
          })
    {
    }
    void Join() { FThread.join(); }

private:
    std::thread FThread;
};

// The sender under measurement: connects, then sends the greeting and every entry.
class TSender {
public:
    virtual ~TSender() = default;
    virtual bool Connect(quint16 port) = 0;
    virtual TransferResult Send(TPackageReader& reader, std::int32_t count) = 0;
    virtual void Close() = 0;
};

// The transfer as it is: TSocketThread on the system's socket.
class TNativeSender final : public TSender {
public:
    bool Connect(quint16 port) override
    {
        TTransferTimings timings;
        timings.ConnectWaitMs = 20;
        FLink = std::make_unique<TSocketThread>(QStringLiteral("127.0.0.1"), port, timings, FCancel);
        return FLink->Connect() == TransferResult::Ok;
    }
    TransferResult Send(TPackageReader& reader, std::int32_t count) override
    {
        FLink->SetMessage(GreetingMessage());
        TransferResult r = FLink->SendMessage().Result;
        for (std::int32_t i = 0; i < count && r == TransferResult::Ok; ++i)
            r = FLink->SendEntry(reader);
        return r;
    }
    void Close() override { FLink->CloseSocket(); }

private:
    TCancelToken FCancel;
    std::unique_ptr<TSocketThread> FLink;
};

// The transfer's earlier transport, for comparison: Qt's buffered QTcpSocket with the Nagle
// algorithm off, each message written and flushed, each answer awaited with waitForReadyRead in
// 20 ms slices and read in blocks of at most 199 bytes; the next message is prepared while the
// answer is awaited, as the transfer does.
class TQtSocketSender final : public TSender {
public:
    bool Connect(quint16 port) override
    {
        FSocket = std::make_unique<QTcpSocket>();
        FSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        FSocket->connectToHost(QHostAddress(QHostAddress::LocalHost), port);
        if (!FSocket->waitForConnected(2000))
            return false;
        FSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        return true;
    }
    TransferResult Send(TPackageReader& reader, std::int32_t count) override
    {
        if (!Write(GreetingMessage()) || !Answered())
            return TransferResult::Refused;
        for (std::int32_t i = 0; i < count; ++i) {
            if (reader.BeginEntry() != TransferResult::Ok)
                return TransferResult::BadPackage;
            TEntryMessage message = reader.NextMessage();
            while (!message.Done) {
                if (message.Result != TransferResult::Ok || !Write(message.Bytes))
                    return TransferResult::SendFailed;
                message = reader.NextMessage();
                if (!Answered())
                    return TransferResult::Refused;
            }
        }
        return TransferResult::Ok;
    }
    void Close() override
    {
        FSocket->disconnectFromHost();
        if (FSocket->state() != QAbstractSocket::UnconnectedState)
            FSocket->waitForDisconnected(2000);
    }

private:
    bool Write(const TBytes& message)
    {
        const auto size = static_cast<qint64>(message.size());
        if (FSocket->write(reinterpret_cast<const char*>(message.data()), size) != size)
            return false;
        FSocket->flush();
        return true;
    }
    bool Answered()
    {
        while (FSocket->bytesAvailable() == 0) {
            if (FSocket->state() != QAbstractSocket::ConnectedState)
                return false;
            FSocket->waitForReadyRead(20);
        }
        TBytes block(kReceiveBlockSize);
        const qint64 n = FSocket->read(reinterpret_cast<char*>(block.data()), static_cast<qint64>(block.size()));
        block.resize(static_cast<std::size_t>(std::max<qint64>(n, 0)));
        return ParseReplyBlock(block).Kind == ReplyKind::Ok;
    }

    std::unique_ptr<QTcpSocket> FSocket;
};

enum class PeerKind { Checking, Minimal };
enum class SenderKind { Native, QtSocket };

std::map<std::pair<PeerKind, SenderKind>, double> gTransferRates; // payload bytes per second

void Transfer(benchmark::State& state, PeerKind peerKind, SenderKind senderKind)
{
    const std::uint32_t bytes = static_cast<std::uint32_t>(PackageMiB()) << 20;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.pk2"));
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(Package(bytes));
    }
    const TListener listener;
    double best = 0; // the fastest iteration: the machine may be shared
    std::int64_t payload = 0;
    for (auto _ : state) {
        std::unique_ptr<test::TCtpPeer> checking;
        std::unique_ptr<TMinimalPeer> minimal;
        quint16 port = listener.Port();
        if (peerKind == PeerKind::Checking) {
            checking = std::make_unique<test::TCtpPeer>();
            port = checking->Port();
        } else {
            minimal = std::make_unique<TMinimalPeer>(listener);
        }
        std::unique_ptr<TSender> sender;
        if (senderKind == SenderKind::Native)
            sender = std::make_unique<TNativeSender>();
        else
            sender = std::make_unique<TQtSocketSender>();
        if (!sender->Connect(port)) {
            state.SkipWithError("no connection to the peer");
            if (minimal) {
                listener.Wake();
                minimal->Join();
            }
            return;
        }
        TFileSource source(path);
        TMd5Digest digest;
        TPackageReader reader(source, digest);
        QElapsedTimer clock;
        clock.start();
        const std::int32_t count = reader.ReadHeader().value_or(0);
        const TransferResult r = sender->Send(reader, count);
        const double s = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        sender->Close();
        bool taken = r == TransferResult::Ok;
        if (minimal) {
            minimal->Join();
        } else {
            checking->WaitConnectionsEnded(1, 10000);
            const test::TPeerLog log = checking->Log();
            taken = taken && log.Mismatches.isEmpty() && log.Files.size() == 4 && log.Files.last().DigestMatched;
        }
        if (!taken) {
            state.SkipWithError("the peer did not take the package");
            return;
        }
        state.SetIterationTime(s);
        best = std::max(best, bytes / s);
        payload += bytes;
    }
    state.SetBytesProcessed(payload);
    gTransferRates[{peerKind, senderKind}] = best;
}

void TransferPackage(benchmark::State& state) { Transfer(state, PeerKind::Checking, SenderKind::Native); }
void TransferPackageQtSocket(benchmark::State& state) { Transfer(state, PeerKind::Checking, SenderKind::QtSocket); }
void TransferToMinimalPeer(benchmark::State& state) { Transfer(state, PeerKind::Minimal, SenderKind::Native); }
void TransferToMinimalPeerQtSocket(benchmark::State& state) { Transfer(state, PeerKind::Minimal, SenderKind::QtSocket); }
BENCHMARK(TransferPackage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(TransferPackageQtSocket)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(TransferToMinimalPeer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(TransferToMinimalPeerQtSocket)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void StopAndWaitBound(benchmark::State& state)
{
    const std::int64_t blocks = (std::int64_t{PackageMiB()} << 20) / 1400;
    constexpr std::size_t kMessage = 1411;
    const TListener listener;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(listener.Port());
    double best = 0; // the fastest iteration: the machine may be shared
    std::int64_t payload = 0;
    for (auto _ : state) {
        std::thread echo([fd = listener.Fd(), blocks] {
            const int c = ::accept(fd, nullptr, nullptr);
            NoDelay(c);
            std::vector<char> message(kMessage);
            for (std::int64_t i = 0; i < blocks && ReadExactly(c, message.data(), message.size()); ++i)
                ::send(c, "REPLY OK", 8, MSG_NOSIGNAL);
            ::close(c);
        });
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        NoDelay(fd);
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        std::vector<char> message(kMessage, 'd');
        char answer[8];
        QElapsedTimer clock;
        clock.start();
        for (std::int64_t i = 0; i < blocks; ++i) {
            ::send(fd, message.data(), message.size(), MSG_NOSIGNAL);
            if (!ReadExactly(fd, answer, sizeof answer))
                break;
        }
        const double s = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        ::close(fd);
        echo.join();
        state.SetIterationTime(s);
        best = std::max(best, static_cast<double>(blocks * 1400) / s);
        payload += blocks * 1400;
    }
    state.SetBytesProcessed(payload);
    gBoundRate = best;
}
BENCHMARK(StopAndWaitBound)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

QByteArray Md5Data()
{
    QByteArray data(static_cast<qsizetype>(PackageMiB()) << 24, '\0');
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>((i * 2654435761u) >> 13);
    return data;
}

void Md5Qt(benchmark::State& state)
{
    const QByteArray data = Md5Data();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.constData());
    double best = 0; // the fastest iteration: the machine may be shared
    std::int64_t total = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        TMd5Digest digest;
        for (qsizetype at = 0; at < data.size(); at += 1400)
            digest.Add(std::span(bytes + at, static_cast<std::size_t>(std::min<qsizetype>(1400, data.size() - at))));
        benchmark::DoNotOptimize(digest.Result());
        const double s = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        state.SetIterationTime(s);
        best = std::max(best, static_cast<double>(data.size()) / s);
        total += data.size();
    }
    state.SetBytesProcessed(total);
    gMd5QtRate = best;
}
BENCHMARK(Md5Qt)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void Md5Openssl(benchmark::State& state)
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty()) {
        state.SkipWithError("openssl is not installed");
        return;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("md5.bin"));
    const QByteArray data = Md5Data();
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(data);
    }
    const QByteArray expected = QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex();
    double best = 0; // the fastest iteration: the machine may be shared
    std::int64_t total = 0;
    for (auto _ : state) {
        QProcess process;
        QElapsedTimer clock;
        clock.start();
        process.start(openssl, {QStringLiteral("dgst"), QStringLiteral("-md5"), path});
        process.waitForFinished(600000);
        const double s = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        if (!process.readAllStandardOutput().contains(expected)) {
            state.SkipWithError("openssl gave another digest");
            return;
        }
        state.SetIterationTime(s);
        best = std::max(best, static_cast<double>(data.size()) / s);
        total += data.size();
    }
    state.SetBytesProcessed(total);
    gMd5OpensslRate = best;
}
BENCHMARK(Md5Openssl)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double mib = 1024.0 * 1024.0;
    if (gBoundRate > 0)
        std::printf("stop-and-wait bound of 1,400-byte blocks: %.2f MiB/s of payload\n", gBoundRate / mib);
    const std::pair<const char*, PeerKind> peers[] = {{"to the checking device peer", PeerKind::Checking},
                                                      {"to a peer that only frames and answers", PeerKind::Minimal}};
    const std::pair<const char*, SenderKind> senders[] = {{"system socket", SenderKind::Native},
                                                          {"QTcpSocket (earlier)", SenderKind::QtSocket}};
    for (const auto& [peerName, peer] : peers) {
        for (const auto& [senderName, sender] : senders) {
            const auto it = gTransferRates.find({peer, sender});
            if (it != gTransferRates.end() && gBoundRate > 0)
                std::printf("transfer %s, %s: %.2f MiB/s; fraction of the bound %.3f\n", peerName, senderName,
                            it->second / mib, it->second / gBoundRate);
        }
    }
    if (gMd5QtRate > 0 && gMd5OpensslRate > 0)
        std::printf("MD5: Qt %.1f MiB/s; openssl dgst -md5 %.1f MiB/s; ratio %.3f\n", gMd5QtRate / mib, gMd5OpensslRate / mib,
                    gMd5QtRate / gMd5OpensslRate);
    return 0;
}
