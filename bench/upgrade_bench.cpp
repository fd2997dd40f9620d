// The TCP firmware transfer on loopback and MD5, each side by side with its reference, in one run:
//
// - TransferPackage: the transfer phase of a 16 MiB package (greeting, every entry, the digests)
//   against the test tree's device peer, which unscrambles and checks every digest;
// - StopAndWaitBound: the most a stop-and-wait exchange of 1,400-byte blocks allows on this
//   loopback: a minimal echo peer on blocking sockets reads each 1,411-byte message and answers
//   "REPLY OK", nothing else;
// - Md5Qt and Md5Openssl: MD5 of the same 256 MiB with Qt's QCryptographicHash in 1,400-byte
//   steps (as the transfer feeds it), and with `openssl dgst -md5` reading that data from a file.
//
// The figures at the end take each benchmark's fastest iteration (the machine may be shared): the
// transfer's payload rate as a fraction of the bound, and Qt's MD5 rate as a multiple of openssl's. IPCAM_BENCH_MIB sets the package size (default 16) and the MD5
// data is 16 times that. Loopback only.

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
#include <QProcess>
#include <QStandardPaths>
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

double gTransferRate = 0;  // payload bytes per second
double gBoundRate = 0;
double gMinimalRate = 0;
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

void TransferPackage(benchmark::State& state)
{
    const std::uint32_t bytes = static_cast<std::uint32_t>(PackageMiB()) << 20;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.pk2"));
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(Package(bytes));
    }
    TTransferTimings timings;
    timings.ConnectWaitMs = 20;
    const TCancelToken cancel;
    double best = 0; // the fastest iteration: the machine may be shared
    std::int64_t payload = 0;
    for (auto _ : state) {
        test::TCtpPeer peer;
        TSocketThread link(QStringLiteral("127.0.0.1"), peer.Port(), timings, cancel);
        if (link.Connect() != TransferResult::Ok) {
            state.SkipWithError("no connection to the peer");
            return;
        }
        TFileSource source(path);
        TMd5Digest digest;
        TPackageReader reader(source, digest);
        QElapsedTimer clock;
        clock.start();
        const std::int32_t count = reader.ReadHeader().value_or(0);
        link.SetMessage(GreetingMessage());
        TransferResult r = link.SendMessage().Result;
        for (std::int32_t i = 0; i < count && r == TransferResult::Ok; ++i)
            r = link.SendEntry(reader);
        const double s = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        link.CloseSocket();
        peer.WaitConnectionsEnded(1, 10000);
        const test::TPeerLog log = peer.Log();
        if (r != TransferResult::Ok || !log.Mismatches.isEmpty() || log.Files.size() != 4 || !log.Files.last().DigestMatched) {
            state.SkipWithError("the peer did not take the package");
            return;
        }
        state.SetIterationTime(s);
        best = std::max(best, bytes / s);
        payload += bytes;
    }
    state.SetBytesProcessed(payload);
    gTransferRate = best;
}
BENCHMARK(TransferPackage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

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

void StopAndWaitBound(benchmark::State& state)
{
    const std::int64_t blocks = (std::int64_t{PackageMiB()} << 20) / 1400;
    constexpr std::size_t kMessage = 1411;
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener, 1);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    double best = 0; // the fastest iteration: the machine may be shared
    std::int64_t payload = 0;
    for (auto _ : state) {
        std::thread echo([listener, blocks] {
            const int fd = ::accept(listener, nullptr, nullptr);
            NoDelay(fd);
            std::vector<char> message(kMessage);
            for (std::int64_t i = 0; i < blocks && ReadExactly(fd, message.data(), message.size()); ++i)
                ::send(fd, "REPLY OK", 8, 0);
            ::close(fd);
        });
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        NoDelay(fd);
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        std::vector<char> message(kMessage, 'd');
        char answer[8];
        QElapsedTimer clock;
        clock.start();
        for (std::int64_t i = 0; i < blocks; ++i) {
            ::send(fd, message.data(), message.size(), 0);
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
    ::close(listener);
    state.SetBytesProcessed(payload);
    gBoundRate = best;
}
BENCHMARK(StopAndWaitBound)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The same transfer as TransferPackage against a peer that only frames each message ("KIND n\r\n"
// and n bytes) and answers "REPLY OK", on blocking sockets: the sender's own cost, without the
// checking peer's.
void TransferToMinimalPeer(benchmark::State& state)
{
    const std::uint32_t bytes = static_cast<std::uint32_t>(PackageMiB()) << 20;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.pk2"));
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(Package(bytes));
    }
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener, 1);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    TTransferTimings timings;
    timings.ConnectWaitMs = 20;
    const TCancelToken cancel;
    double best = 0; // the fastest iteration: the machine may be shared
    std::int64_t payload = 0;
    for (auto _ : state) {
        std::thread peer([listener] {
            const int fd = ::accept(listener, nullptr, nullptr);
            NoDelay(fd);
            std::string buffer;
            char chunk[4096];
            const auto more = [&] {
                const ssize_t r = ::recv(fd, chunk, sizeof chunk, 0);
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
                ::send(fd, "REPLY OK", 8, 0);
            }
            ::close(fd);
        });
        TSocketThread link(QStringLiteral("127.0.0.1"), ntohs(address.sin_port), timings, cancel);
        if (link.Connect() != TransferResult::Ok) {
            state.SkipWithError("no connection to the peer");
            peer.join();
            return;
        }
        TFileSource source(path);
        TMd5Digest digest;
        TPackageReader reader(source, digest);
        QElapsedTimer clock;
        clock.start();
        const std::int32_t count = reader.ReadHeader().value_or(0);
        link.SetMessage(GreetingMessage());
        TransferResult r = link.SendMessage().Result;
        for (std::int32_t i = 0; i < count && r == TransferResult::Ok; ++i)
            r = link.SendEntry(reader);
        const double s = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        link.CloseSocket();
        peer.join();
        if (r != TransferResult::Ok) {
            state.SkipWithError("the transfer failed");
            return;
        }
        state.SetIterationTime(s);
        best = std::max(best, bytes / s);
        payload += bytes;
    }
    ::close(listener);
    state.SetBytesProcessed(payload);
    gMinimalRate = best;
}
BENCHMARK(TransferToMinimalPeer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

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
    if (gTransferRate > 0 && gBoundRate > 0)
        std::printf("transfer %.2f MiB/s of payload; stop-and-wait bound %.2f MiB/s; fraction %.3f\n", gTransferRate / mib,
                    gBoundRate / mib, gTransferRate / gBoundRate);
    if (gMinimalRate > 0 && gBoundRate > 0)
        std::printf("transfer to a peer that only frames and answers %.2f MiB/s; fraction %.3f\n", gMinimalRate / mib,
                    gMinimalRate / gBoundRate);
    if (gMd5QtRate > 0 && gMd5OpensslRate > 0)
        std::printf("MD5: Qt %.1f MiB/s; openssl dgst -md5 %.1f MiB/s; ratio %.3f\n", gMd5QtRate / mib, gMd5OpensslRate / mib,
                    gMd5QtRate / gMd5OpensslRate);
    return 0;
}
