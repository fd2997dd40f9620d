// The engine's receive path on loopback: the time from start to the first device listed, the
// main thread's work per search cycle with 1,000 devices answering, and the peak memory with
// 10,000 devices listed. Loopback only: every address is 127.0.0.1, nothing is broadcast.

#include "discovery/device_list.h"
#include "discovery/qt/discovery_engine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QUdpSocket>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

using namespace ipcam;

// Binding port 0 lets the system pick an unused port; the probe closes on return, releasing that
// port for the engine to bind.
quint16 FreePort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

TEngineSettings LoopbackSettings(quint16 devicePort)
{
    TEngineSettings s;
    s.BindAddress = QHostAddress(QHostAddress::LocalHost);
    s.BroadcastTargets = {QHostAddress(QHostAddress::LocalHost)};
    s.MulticastGroup = QHostAddress(QHostAddress::LocalHost);
    // Each listener port is chosen free at call time rather than fixed.
    s.MulticastPort = FreePort();
    for (auto& port : s.StartPorts)
        port = FreePort();
    s.Server6Port = FreePort();
    // Every family's device port is the one fake device socket, so each probe the engine sends
    // lands there.
    s.Ports.CommaText = s.Ports.Sq610 = s.Ports.Moi = s.Ports.Uicam = s.Ports.Ctp = s.Ports.Bin6801 = s.Ports.Hds =
        s.Ports.Series = devicePort;
    s.Ports.SeriesLocal = FreePort();
    return s;
}

QByteArray Answer(int n, int lastOctet = 1)
{
    char mac[13];
    // Twelve characters: 02CC and n in eight hex digits; n = 1000 gives 02CC000003E8 at
    // 10.3.232.1.
    std::snprintf(mac, sizeof mac, "02CC%08X", n);
    return "TOLVENIXREPLY,x," + QByteArray(mac) + ",10." + QByteArray::number((n >> 8) & 0xFF) + "." +
           QByteArray::number(n & 0xFF) + "." + QByteArray::number(lastOctet) + ",80,255.255.0.0,10.0.0.1,nas,,,,0,0,1,,,V1";
}

double ThreadCpuMs()
{
    // CPU time of the calling thread only, so time spent waiting and other threads' work are left
    // out; 2 s and 500,000,000 ns give 2,500 ms.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Sends `answers` to the engine's first listener and turns the event loop until `done`.
template <typename Done>
bool Feed(QUdpSocket& device, quint16 port, const std::vector<QByteArray>& answers, Done done)
{
    std::size_t next = 0;
    QElapsedTimer clock;
    clock.start();
    // Gives up after 20 s and returns done()'s last answer, so a caller can tell finishing from
    // timing out.
    while (!done() && clock.elapsed() < 20000) {
        // A burst, then the loop turns: the socket's buffer holds what the engine has not read yet.
        for (int i = 0; i < 200 && next < answers.size(); ++i)
            device.writeDatagram(answers[next++], QHostAddress::LocalHost, port);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return done();
}

void StartToFirstDevice(benchmark::State& state)
{
    QUdpSocket device;
    device.bind(QHostAddress::LocalHost, 0);
    // Answers only the exact Tolvenix query, sending device 1's answer back to whichever socket
    // asked.
    QObject::connect(&device, &QUdpSocket::readyRead, [&] {
        while (device.hasPendingDatagrams()) {
            const QNetworkDatagram probe = device.receiveDatagram();
            if (probe.data() == "TOLVENIXQUERY,0")
                device.writeDatagram(Answer(1), probe.senderAddress(), static_cast<quint16>(probe.senderPort()));
        }
    });
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        TDeviceList list;
        // A new list and engine each iteration, so the time covers construction, starting the
        // listeners, one search cycle and the wait, which is capped at 5 s.
        TDiscoveryEngine engine(list, LoopbackSettings(device.localPort()));
        engine.StartListeners();
        engine.SearchCycle(0, false);
        while (list.Count() == 0 && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(StartToFirstDevice)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// One cycle: the probes, 1,000 answers read, parsed and merged, and the ageing tick.
void CycleWithThousandDevices(benchmark::State& state)
{
    QUdpSocket device;
    device.bind(QHostAddress::LocalHost, 0);
    TDeviceList list;
    TDiscoveryEngine engine(list, LoopbackSettings(device.localPort()));
    engine.StartListeners();
    std::vector<QByteArray> answers;
    for (int n = 0; n < 1000; ++n)
        answers.push_back(Answer(n));
    // Lists all 1,000 devices before timing, so every measured answer merges into an existing row.
    Feed(device, engine.Settings().StartPorts[0], answers, [&] { return list.Count() == 1000; });
    int merged = 0;
    // Connected only after the warm-up, so merged counts the measured cycle's merges alone.
    QObject::connect(&engine, &TDiscoveryEngine::DeviceMerged, [&](bool) { ++merged; });
    for (auto _ : state) {
        merged = 0;
        const double before = ThreadCpuMs();
        engine.SearchCycle(1, false);
        // All 1,000 answers are written at once, with no turn of the event loop between them.
        for (const QByteArray& a : answers)
            device.writeDatagram(a, QHostAddress::LocalHost, engine.Settings().StartPorts[0]);
        // No time limit: the loop turns until the engine reports 1,000 merges.
        while (merged < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        list.AgeDevices();
        // The reported time is main-thread CPU time, converted from ms to seconds, not wall time.
        state.SetIterationTime((ThreadCpuMs() - before) / 1000.0);
    }
    state.counters["rows"] = static_cast<double>(list.Count());
}
BENCHMARK(CycleWithThousandDevices)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// VmHWM in /proc/self/status is the process's peak resident size in kB, and 0 comes back where the
// file or the line is missing; from "VmHWM:   123456 kB", mid(6), trimming and splitting at spaces
// leave 123456.
long PeakRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

void TenThousandListed(benchmark::State& state)
{
    QUdpSocket device;
    device.bind(QHostAddress::LocalHost, 0);
    for (auto _ : state) {
        // The peak never falls, so the growth counts only memory beyond whatever peak came before
        // this list.
        const long before = PeakRssKb();
        TDeviceList list;
        TDiscoveryEngine engine(list, LoopbackSettings(device.localPort()));
        engine.StartListeners();
        std::vector<QByteArray> answers;
        for (int n = 0; n < 10000; ++n)
            answers.push_back(Answer(n));
        Feed(device, engine.Settings().StartPorts[0], answers, [&] { return list.Count() == 10000; });
        state.counters["rows"] = static_cast<double>(list.Count());
        state.counters["peak_rss_MB"] = static_cast<double>(PeakRssKb()) / 1024.0;
        state.counters["peak_growth_MB"] = static_cast<double>(PeakRssKb() - before) / 1024.0;
    }
}
BENCHMARK(TenThousandListed)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // The benchmarks turn Qt's event loop with processEvents and use Qt sockets, so the
    // application object is created first and outlives them all.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
