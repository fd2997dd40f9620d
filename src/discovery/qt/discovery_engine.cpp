/*
 * Runs the UDP device search. It binds listener sockets on free ports and a multicast receiver and
 * sender, and each cycle then walks the steps PlanSearchCycle returns: datagrams, pauses, a series
 * search and a library search. Broadcasts leave once per adapter and multicasts once per
 * interface. Every arriving datagram, from a listener, the multicast receiver or the series
 * search, passes through HandleEvent into ReceiveDatagram, which merges records into the shared
 * list and may ask for an answer or a follow-up broadcast. StartListeners must run before
 * searching; Shutdown sets FClosed, and most entry points then return at once until StartListeners
 * clears it.
 */
#include "discovery/qt/discovery_engine.h"

#include "discovery/qt/broadcast.h"
#include "discovery/qt/find_hisi.h"
#include "discovery/qt/onvif_search.h"
#include "cgi/qt/series_link.h"
#include "cgi/qt/t352_series.h"
#include "discovery/qt/udp_endpoint.h"
#include "util/qt/guid.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QVariant>

#include <chrono>
#include <thread>

namespace ipcam {

namespace {

// Last index of FServers; BoundSocket accepts indices 0 to 5.
constexpr int kServer6 = 5; // index of IdUDPServer6
constexpr int kMcastClientIndex = 6;
// Indices 6 and 7 are slots in FListenerCounts. kEndpointNames has seven names, so index 7 is
// named separately in Stats.
constexpr int kSeriesSearchIndex = 7;
constexpr int kBatch = 256; // datagrams read per notification, so that a flood cannot stall the loop
// Recorded for a listener whose free-port bind failed, so that BoundSocket retries on it later.
constexpr quint16 kRetryPortWithoutFreePort = 3565;

const char* const kEndpointNames[] = {"IdUDPServer1", "IdUDPServer2", "IdUDPServer3",
                                      "IdUDPServer4", "IdUDPServer5", "IdUDPServer6", "IdIPMCastClient"};

QByteArray ToBytes(const TBytes& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

} // namespace

// Without a series object the shared SeriesClient() is used. Each listener's readyRead carries its
// own index, so its counts land in its own slot.
TDiscoveryEngine::TDiscoveryEngine(TDeviceList& list, TEngineSettings settings, QObject* parent, IT352Series* series)
    : QObject(parent), FList(list), FSettings(std::move(settings)), FSeries(series ? series : &SeriesClient())
{
    FTimer.setInterval(FSettings.TickMs);
    connect(&FTimer, &QTimer::timeout, this, &TDiscoveryEngine::Timer1Timer);
    for (int i = 0; i < 6; ++i) {
        connect(&FServers[static_cast<std::size_t>(i)], &QUdpSocket::readyRead, this,
                [this, i] { ReadPending(&FServers[static_cast<std::size_t>(i)], TReceiver::Listener, i); });
    }
    connect(&FMcastClient, &QUdpSocket::readyRead, this,
            [this] { ReadPending(&FMcastClient, TReceiver::MulticastReceiver, kMcastClientIndex); });
    // One statistics row per probed family, starting at zero.
    for (const DeviceFamily family : ProbedFamilies())
        FStats.Families.push_back({family, 0, 0});
}

TDiscoveryEngine::~TDiscoveryEngine() { Shutdown(); }

// With fixed broadcast targets the adapter list is not refreshed.
void TDiscoveryEngine::RefreshAdapters()
{
    if (FSettings.BroadcastTargets.isEmpty())
        FAdapters = SearchAdapters();
}

// Returns false only on a multicast failure. FMulticastSetup is set to the next stage's failure
// before that stage is tried, so after a false return it names the stage that failed.
bool TDiscoveryEngine::StartListeners()
{
    FCycle = 0;
    FClosed = false;
    FClientId = NewClientId();
    RefreshAdapters();
    // A failed bind is not fatal: the port stays 3565 and BoundSocket tries again when a step
    // needs the socket.
    for (std::size_t i = 0; i < 5; ++i) {
        FServerPorts[i] = kRetryPortWithoutFreePort;
        if (BindFreePort(FServers[i], FSettings.BindAddress, FSettings.StartPorts[i])) {
            FServerPorts[i] = FServers[i].localPort();
            FReceiveBuffers[i] = RaiseReceiveBuffer(FServers[i], FSettings.ReceiveBufferBytes);
        }
    }
    // The sixth listener is not bound here; only its port is kept for BoundSocket.
    FServerPorts[kServer6] = FSettings.Server6Port;

    // The multicast receiver and sender: bind the group's port, join the group on each adapter.
    // One process receives the group without sharing the port; a shared port would let a second
    // copy take part of the answers sent to it.
    FMulticastReady = false;
    FMulticastSetup = TMulticastSetup::PortUnavailable;
    if (!FMcastClient.bind(FSettings.BindAddress, FSettings.MulticastPort, QAbstractSocket::DontShareAddress))
        return false;
    FMulticastSetup = TMulticastSetup::JoinFailed;
    FMcastReceiveBuffer = RaiseReceiveBuffer(FMcastClient, FSettings.ReceiveBufferBytes);
    FStats.Joins.clear();
    // With multicast off, or a group that is not multicast, no join is tried and setup goes
    // straight to the sender.
    if (FSettings.Multicast && FSettings.MulticastGroup.isMulticast()) {
        bool joined = false;
        if (FAdapters.isEmpty()) {
            joined = FMcastClient.joinMulticastGroup(FSettings.MulticastGroup);
            FStats.Joins.push_back({"default", joined});
        } else {
            // Only an adapter whose interface equals the one just before it is skipped, giving one
            // join per run of addresses on an interface.
            int lastIndex = -1;
            for (const TSearchAdapter& a : FAdapters) {
                if (a.InterfaceIndex == lastIndex)
                    continue;
                lastIndex = a.InterfaceIndex;
                const bool done = FMcastClient.joinMulticastGroup(FSettings.MulticastGroup,
                                                                  QNetworkInterface::interfaceFromIndex(a.InterfaceIndex));
                FStats.Joins.push_back({(a.Name + QLatin1Char(' ') + a.Address.toString()).toStdString(), done});
                joined = done || joined;
            }
        }
        // One successful join is enough.
        if (!joined)
            return false;
    }
    FMulticastSetup = TMulticastSetup::SenderFailed;
    // Port 0 lets the system choose the sender's port. Loopback on lets local group members, this
    // receiver among them, get the probes; FromItself keeps those echoes out of the Unrecognised
    // count.
    if (!FMcastServer.bind(FSettings.BindAddress, 0))
        return false;
    FMcastServer.setSocketOption(QAbstractSocket::MulticastTtlOption, QVariant(FSettings.MulticastTtl));
    FMcastServer.setSocketOption(QAbstractSocket::MulticastLoopbackOption, QVariant(1));
    FMulticastReady = true;
    FMulticastSetup = TMulticastSetup::Ready;
    return true;
}

QList<TListenerPort> TDiscoveryEngine::ListenerPorts() const
{
    QList<TListenerPort> ports;
    for (std::size_t i = 0; i < 5; ++i) {
        const QUdpSocket& s = FServers[i];
        ports.append({QString::fromLatin1(kEndpointNames[i]), FSettings.StartPorts[i],
                      s.state() == QAbstractSocket::BoundState ? s.localPort() : quint16{0}});
    }
    return ports;
}

void TDiscoveryEngine::StartLibrary()
{
    const QString path = FSettings.LibraryPath.isEmpty() ? TFind_Hisi::DefaultLibraryPath() : FSettings.LibraryPath;
    FLibrary = std::make_unique<TFind_Hisi>(path);
    // Emit order: the raw record first, then the merge, then whether it was a new device.
    FLibrary->SetOnFound([this](const TDevInfo& record) {
        if (FClosed)
            return;
        emit LibraryRecordReceived(record);
        const bool inserted = ReceiveLibraryRecord(FList, record);
        CountAnswer(FStats, record.DevType);
        emit RecordMerged(record);
        emit DeviceMerged(inserted);
    });
}

void TDiscoveryEngine::StartTimer()
{
    if (!FClosed)
        FTimer.start();
}

void TDiscoveryEngine::StopTimer() { FTimer.stop(); }

// A manual search clears the list and runs cycle 0 with the library search; timer cycles run
// without it.
void TDiscoveryEngine::Find()
{
    if (FClosed)
        return;
    FList.ClearDeviceList();
    SearchCycle(0, true);
}

// Ticked carries the cycle just run, so the first tick after StartListeners reports 0.
void TDiscoveryEngine::Timer1Timer()
{
    if (FClosed)
        return;
    SearchCycle(FCycle, false);
    FList.AgeDevices();
    emit Ticked(FCycle);
    ++FCycle;
}

QUdpSocket* TDiscoveryEngine::BoundSocket(TEndpoint endpoint)
{
    // Endpoints are numbered from 1: IdUDPServer1 is index 0 and IdUDPServer6 is index 5; any
    // value outside that range gives null.
    const int index = static_cast<int>(endpoint) - 1;
    if (index < 0 || index > kServer6)
        return nullptr;
    QUdpSocket& socket = FServers[static_cast<std::size_t>(index)];
    if (socket.state() != QAbstractSocket::BoundState) {
        // A listener that could not be bound tries again on the port it was last given.
        socket.close();
        // A null result makes the step fail in SearchCycle.
        if (!socket.bind(FSettings.BindAddress, FServerPorts[static_cast<std::size_t>(index)],
                         QAbstractSocket::DontShareAddress))
            return nullptr;
        FReceiveBuffers[static_cast<std::size_t>(index)] = RaiseReceiveBuffer(socket, FSettings.ReceiveBufferBytes);
    }
    return &socket;
}

// An empty viaAdapter, or one that matches no adapter, selects every adapter.
QList<TSearchAdapter> TDiscoveryEngine::AdaptersVia(const QString& viaAdapter) const
{
    QList<TSearchAdapter> chosen;
    for (const TSearchAdapter& a : FAdapters)
        if (viaAdapter.isEmpty() || a.Address.toString() == viaAdapter)
            chosen.append(a);
    return chosen.isEmpty() ? FAdapters : chosen;
}

TBroadcastRoute TDiscoveryEngine::BroadcastRoute() const { return {FSettings.BroadcastTargets, FAdapters}; }

bool TDiscoveryEngine::SendBroadcast(QUdpSocket& socket, const TBytes& bytes, quint16 port, const QString& viaAdapter)
{
    return SendBroadcastVia(socket, ToBytes(bytes), port, BroadcastRoute(), viaAdapter);
}

bool TDiscoveryEngine::SendMulticast(const TBytes& bytes, quint16 port, const QString& viaAdapter)
{
    if (!FMulticastReady)
        return false;
    const QByteArray data = ToBytes(bytes);
    const QHostAddress group = FSettings.MulticastGroup;
    // Without adapters, or with a group that is not multicast, one copy leaves through the default
    // interface.
    if (!group.isMulticast() || FAdapters.isEmpty())
        return FMcastServer.writeDatagram(data, group, port) == data.size();
    bool sent = false;
    QList<int> done;
    for (const TSearchAdapter& a : AdaptersVia(viaAdapter)) {
        if (done.contains(a.InterfaceIndex))
            continue;
        done.append(a.InterfaceIndex);
        // The chosen interface stays set on the sender after the loop.
        FMcastServer.setMulticastInterface(QNetworkInterface::interfaceFromIndex(a.InterfaceIndex));
        sent = FMcastServer.writeDatagram(data, group, port) == data.size() || sent;
    }
    return sent;
}

// A false return skips the rest of the step but is not counted in SendErrors. Success is a zero
// return from Search, and FSeriesBound feeds Stats.
bool TDiscoveryEngine::RunSeriesSearch(const TPlanStep& step)
{
    // The previous cycle's search still holds the port: this cycle skips the family.
    if (FSeries->Searching(this))
        return false;
    TSeriesLink link = SeriesLinkOf(FSettings.BindAddress, BroadcastRoute());
    link.SearchLocalPort = step.LocalPort;
    link.SeriesPort = FSettings.Ports.Series;
    link.WaitMs = FSettings.SeriesWaitMs;
    link.SearchWaits = FSettings.SeriesWaits;
    // Series replies get no answer callback and are counted in slot 7.
    const auto handler = [this](const TSeriesDatagram& d) {
        if (FClosed)
            return;
        const QByteArray bytes(reinterpret_cast<const char*>(d.Bytes.data()), static_cast<qsizetype>(d.Bytes.size()));
        HandleEvent({QString::fromStdString(d.Local), QString::fromStdString(d.Sender), d.SenderPort,
                     QStringLiteral("SeriesSearch ") + QString::fromStdString(d.Socket), bytes},
                    TReceiver::SeriesSearch, kSeriesSearchIndex, {});
    };
    FSeriesBound = FSeries->Search(step.Port, handler, this, link) == 0;
    return FSeriesBound;
}

// Steps sharing a Step number form one group. If the first datagram of group 3 fails, the rest of
// group 3, pauses included, is skipped, and group 4 still runs.
void TDiscoveryEngine::SearchCycle(int cycle, bool withLibrary)
{
    if (FClosed)
        return;
    RefreshAdapters();
    int failedStep = -1;
    for (const TPlanStep& step : PlanSearchCycle(cycle, withLibrary, FClientId, FSettings.Ports)) {
        if (step.Step == failedStep)
            continue; // a failure skips the rest of its step only
        bool ok = true;
        switch (step.Kind) {
        case TStepKind::Datagram:
            if (step.Endpoint == TEndpoint::IdIPMCastServer) {
                ok = SendMulticast(step.Bytes, step.Port);
            } else {
                QUdpSocket* socket = BoundSocket(step.Endpoint);
                ok = socket && SendBroadcast(*socket, step.Bytes, step.Port);
            }
            break;
        case TStepKind::Pause:
            // The sleep blocks this thread, so datagrams arriving meanwhile stay queued in the
            // sockets until the cycle ends.
            std::this_thread::sleep_for(std::chrono::milliseconds(step.PauseMs));
            break;
        case TStepKind::SeriesSearch:
            ok = RunSeriesSearch(step);
            break;
        case TStepKind::LibrarySearch:
            ok = FLibrary && FLibrary->SearchServers();
            break;
        }
        // Successes count per probe; only failed datagrams raise SendErrors.
        if (ok) {
            CountProbe(FStats, step);
        } else {
            failedStep = step.Step;
            if (step.Kind == TStepKind::Datagram)
                ++FStats.SendErrors;
        }
    }
    // The ONVIF probe runs after every cycle, whatever steps failed.
    ProbeOnvif();
}

QString TDiscoveryEngine::EndpointName(int endpointIndex, const QUdpSocket& socket) const
{
    return QString::fromLatin1(kEndpointNames[endpointIndex]) + " " + socket.localAddress().toString() + ":" +
           QString::number(socket.localPort());
}

void TDiscoveryEngine::ReadPending(QUdpSocket* socket, TReceiver receiver, int endpointIndex)
{
    // At most 256 datagrams per notification; the rest stay queued in the socket.
    for (int i = 0; i < kBatch && !FClosed && socket->hasPendingDatagrams(); ++i) {
        const QNetworkDatagram datagram = socket->receiveDatagram();
        // An invalid datagram still uses one slot of the batch.
        if (!datagram.isValid())
            continue;
        HandleDatagram(datagram, *socket, receiver, endpointIndex);
    }
}

void TDiscoveryEngine::HandleDatagram(const QNetworkDatagram& datagram, QUdpSocket& socket, TReceiver receiver,
                                      int endpointIndex)
{
    if (FClosed)
        return;
    // Passing through toIPv4Address turns an IPv4-mapped IPv6 sender into dotted IPv4; an address
    // with no IPv4 form gives 0.0.0.0.
    const QString sender = QHostAddress(datagram.senderAddress().toIPv4Address()).toString();
    const QString local = ArrivalAddress(datagram, FAdapters);
    // The answer lambda holds references, which stay valid because HandleEvent calls it before
    // returning. The reply leaves from the receiving socket to the sender's own address and port.
    HandleEvent({local, sender, static_cast<quint16>(datagram.senderPort()), EndpointName(endpointIndex, socket),
                 datagram.data()},
                receiver, endpointIndex, [&](const TBytes& answer) {
                    socket.writeDatagram(ToBytes(answer), datagram.senderAddress(),
                                         static_cast<quint16>(datagram.senderPort()));
                });
}

void TDiscoveryEngine::HandleEvent(const TDatagramEvent& event, TReceiver receiver, int endpointIndex,
                                   const std::function<void(const TBytes&)>& answer)
{
    if (FClosed)
        return;
    // Emitted for every datagram, understood or not.
    emit DatagramReceived(event);

    const QByteArray& data = event.Bytes;
    const std::string senderText = event.Sender.toStdString();
    const std::string localText = event.Local.toStdString();
    const TReceiveResult result =
        ReceiveDatagram(FList, receiver, std::span(reinterpret_cast<const std::uint8_t*>(data.constData()),
                                                   static_cast<std::size_t>(data.size())),
                        senderText, localText);
    if (!result.Answer.empty() && answer)
        answer(result.Answer);
    if (!result.FollowUp.empty()) {
        // The follow-up is broadcast from the fifth listener to the Bin6801 port.
        if (QUdpSocket* server5 = BoundSocket(TEndpoint::IdUDPServer5))
            SendBroadcast(*server5, result.FollowUp, FSettings.Ports.Bin6801);
    }
    TListenerCounts& counts = FListenerCounts[static_cast<std::size_t>(endpointIndex)];
    // A dropped datagram counts as too long. One that yields nothing counts as unrecognised,
    // unless it came from one of this program's own sockets.
    if (result.Dropped)
        ++counts.TooLong;
    else if (!result.Merged && result.Answer.empty() && result.FollowUp.empty() && !FromItself(event.Sender, event.SenderPort))
        ++counts.Unrecognised;
    if (result.Merged) {
        CountAnswer(FStats, result.Record.DevType);
        emit RecordMerged(result.Record);
        emit DeviceMerged(result.Inserted);
    }
}

// Both conditions must hold: the address is the bind address or an adapter's, and the port belongs
// to one of the engine's sockets.
bool TDiscoveryEngine::FromItself(const QString& sender, quint16 senderPort) const
{
    const QHostAddress address(sender);
    bool ours = FSettings.BindAddress == address;
    for (const TSearchAdapter& a : FAdapters)
        ours = ours || a.Address == address;
    if (!ours)
        return false;
    if (senderPort == FSettings.Ports.SeriesLocal || senderPort == FMcastServer.localPort()
        || senderPort == FMcastClient.localPort())
        return true;
    for (const QUdpSocket& s : FServers)
        if (s.state() == QAbstractSocket::BoundState && s.localPort() == senderPort)
            return true;
    return false;
}

TSearchStats TDiscoveryEngine::Stats() const
{
    // The stored counters are copied and then completed with live socket state: slots 0 to 4 for
    // the listeners, 5 for the sixth, 6 for the multicast receiver and 7 for the series search.
    TSearchStats stats = FStats;
    stats.AdaptersWithAddress = static_cast<std::size_t>(FAdapters.size());
    const auto bound = [](const QUdpSocket& s) {
        return s.state() == QAbstractSocket::BoundState ? s.localPort() : quint16{0};
    };
    for (std::size_t i = 0; i < FListenerCounts.size(); ++i) {
        TListenerCounts listener = FListenerCounts[i];
        if (i < 5) {
            listener.Wanted = FSettings.StartPorts[i];
            listener.Bound = bound(FServers[i]);
        } else if (i == 5) {
            listener.Wanted = FSettings.Server6Port;
            listener.Bound = bound(FServers[i]);
        } else if (i == kMcastClientIndex) {
            listener.Wanted = FSettings.MulticastPort;
            listener.Bound = bound(FMcastClient);
        } else {
            listener.Wanted = FSettings.Ports.SeriesLocal;
            listener.Bound = FSeriesBound ? FSettings.Ports.SeriesLocal : quint16{0};
        }
        listener.Name = i == kSeriesSearchIndex ? "SeriesSearch" : kEndpointNames[i];
        stats.Listeners.push_back(std::move(listener));
    }
    return stats;
}

// Repeated calls do nothing. FClosed is set first, so callbacks arriving during teardown return at
// once, and the list is emptied last.
void TDiscoveryEngine::Shutdown()
{
    if (FClosed)
        return;
    FClosed = true;
    FTimer.stop();
    for (std::size_t i = 0; i < 5; ++i)
        FServers[i].close();
    FMcastClient.close();
    FMcastServer.close();
    FMulticastReady = false;
    FLibrary.reset(); // stops the library's search; a record waiting in the hand-over is dropped
    FSeries->StopSearch(this);
    FOnvif.reset();
    FList.ClearDeviceList();
}

QStringList TDiscoveryEngine::Diagnostics() const
{
    QStringList lines;
    for (std::size_t i = 0; i < 6; ++i) {
        const QUdpSocket& s = FServers[i];
        lines << QStringLiteral("%1: %2, receive buffer %3 bytes")
                     .arg(QString::fromLatin1(kEndpointNames[i]),
                          s.state() == QAbstractSocket::BoundState
                              ? s.localAddress().toString() + ":" + QString::number(s.localPort())
                              : QStringLiteral("not bound"))
                     .arg(FReceiveBuffers[i]);
    }
    lines << QStringLiteral("IdIPMCastClient: %1, receive buffer %2 bytes, multicast %3")
                 .arg(FMcastClient.state() == QAbstractSocket::BoundState
                          ? FMcastClient.localAddress().toString() + ":" + QString::number(FMcastClient.localPort())
                          : QStringLiteral("not bound"))
                 .arg(FMcastReceiveBuffer)
                 .arg(FMulticastReady ? QStringLiteral("ready") : QStringLiteral("off"));
    for (const TSearchAdapter& a : FAdapters)
        lines << QStringLiteral("adapter %1 (index %2): %3, broadcast %4")
                     .arg(a.Name)
                     .arg(a.InterfaceIndex)
                     .arg(a.Address.toString(), a.Broadcast.toString());
    if (!FSettings.BroadcastTargets.isEmpty()) {
        QStringList targets;
        for (const QHostAddress& t : FSettings.BroadcastTargets)
            targets << t.toString();
        lines << QStringLiteral("broadcasts go to %1").arg(targets.join(QStringLiteral(", ")));
    }
    // Reports whether the library object exists and has loaded its library.
    lines << QStringLiteral("video-server library: %1")
                 .arg(FLibrary && FLibrary->IsLoaded() ? QStringLiteral("loaded") : QStringLiteral("not loaded"));
    return lines;
}

} // namespace ipcam
