#pragma once
// The search engine: the listener sockets, the multicast receiver and sender, the one-second
// search timer, the camera-series search and the video-server library. It carries out the
// core's search plan and hands every datagram to the core's receive rule, on the thread that
// owns it, one datagram at a time.

#include "cgi/t352_series.h"
#include "discovery/device_list.h"
#include "discovery/qt/broadcast.h"
#include "discovery/qt/engine_settings.h"
#include "discovery/qt/host_interfaces.h"
#include "discovery/receive.h"
#include "discovery/search_stats.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QUdpSocket>

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace ipcam {

class TFind_Hisi;
class TOnvifSearch;

// One received datagram, as a recording keeps it.
struct TDatagramEvent {
    QString Local;      // the local adapter address it arrived on
    QString Sender;
    quint16 SenderPort = 0;
    QString Endpoint;   // the receiving endpoint's name, a blank, and its bound address and port
    QByteArray Bytes;
};

// How the multicast set-up of StartListeners ended.
enum class TMulticastSetup {
    Ready = 0,
    PortUnavailable = 1, // the receiver's port could not be bound: another copy (or program) holds it
    JoinFailed = 2,      // no adapter could join the group
    SenderFailed = 3,    // the sender's socket could not be bound
};

// Where a listener was meant to listen and where it does (0: not bound).
struct TListenerPort {
    QString Name;
    quint16 Wanted = 0;
    quint16 Bound = 0;
};

class TDiscoveryEngine final : public QObject {
    Q_OBJECT
public:
    // `series` runs the camera-series search and must outlive the engine; none: the program's one
    // camera-series object.
    explicit TDiscoveryEngine(TDeviceList& list, TEngineSettings settings = {}, QObject* parent = nullptr,
                              IT352Series* series = nullptr);
    ~TDiscoveryEngine() override;

    // Binds the listeners and sets up multicast; false when the multicast set-up failed. The
    // multicast receiver binds its port alone: while another copy holds it, this fails.
    bool StartListeners();
    TMulticastSetup MulticastSetup() const { return FMulticastSetup; }
    quint16 MulticastPort() const { return FSettings.MulticastPort; }
    // IdUDPServer1 to IdUDPServer5 after StartListeners: the start port each was given and the
    // port it got.
    QList<TListenerPort> ListenerPorts() const;
    // Loads the video-server library.
    void StartLibrary();
    // Starts the search timer: every tick runs a cycle, then ages the list.
    void StartTimer();
    void StopTimer();
    bool TimerActive() const { return FTimer.isActive(); }

    void SearchCycle(int cycle, bool withLibrary);
    // The Find button: clears the list and runs cycle 0 with the library search.
    void Find();
    // One timer tick: the cycle of the counter, ageing, then the counter goes up.
    void Timer1Timer();
    // Closing: stops the timer, the listeners, the multicast endpoints and the library, then
    // clears the list. Nothing is sent or merged afterwards.
    void Shutdown();

    const std::string& ClientId() const { return FClientId; }
    int Cycle() const { return FCycle; }
    TFind_Hisi* Library() const { return FLibrary.get(); }
    const QList<TSearchAdapter>& Adapters() const { return FAdapters; }
    // Bound ports, receive buffers, adapters and the library: for a support log.
    QStringList Diagnostics() const;
    // What the search did since StartListeners: probes and answers per family, the ports the
    // listeners got and what they could not read, failed sends, multicast joins.
    TSearchStats Stats() const;
    const TEngineSettings& Settings() const { return FSettings; }
    TDeviceList& List() const { return FList; }
    IT352Series& Series() const { return *FSeries; }

    // The socket of an endpoint (IdUDPServer1 to IdUDPServer6), bound when it was not yet.
    QUdpSocket* BoundSocket(TEndpoint endpoint);
    // A broadcast from `socket` to `port`: once through every search adapter, or only through
    // the adapter whose address is `viaAdapter` when that is one of them. True when a copy left.
    bool SendBroadcast(QUdpSocket& socket, const TBytes& bytes, quint16 port, const QString& viaAdapter = {});
    // The adapters (or test targets) a broadcast goes through, for sockets of other threads.
    TBroadcastRoute BroadcastRoute() const;
    // A datagram to the multicast group through the multicast sender, on each adapter (or the
    // one named).
    bool SendMulticast(const TBytes& bytes, quint16 port, const QString& viaAdapter = {});

    // ONVIF devices by WS-Discovery, beside the families: off unless the settings or this turn
    // it on; turning it off closes its socket.
    void SetOnvif(bool on);
    bool OnvifOn() const { return FSettings.Onvif; }
    TOnvifSearch* Onvif() const { return FOnvif.get(); }
    // The WS-Discovery probe of a cycle (each cycle sends one while the option is on); the
    // search starts with the first.
    void ProbeOnvif();

signals:
    void DatagramReceived(const ipcam::TDatagramEvent& datagram);
    void LibraryRecordReceived(const ipcam::TDevInfo& record);
    void Ticked(int cycle);
    // A record was merged into the list (a row added or refreshed).
    void DeviceMerged(bool inserted);
    // The record of every merged answer, datagram or library record, just after the merge.
    void RecordMerged(const ipcam::TDevInfo& record);

private:
    void RefreshAdapters();
    void ReadPending(QUdpSocket* socket, TReceiver receiver, int endpointIndex);
    void HandleDatagram(const QNetworkDatagram& datagram, QUdpSocket& socket, TReceiver receiver,
                        int endpointIndex);
    // One datagram through the receive rule; `answer` sends what the rule answers to the sender.
    // `endpointIndex` counts what the endpoint could not read.
    void HandleEvent(const TDatagramEvent& event, TReceiver receiver, int endpointIndex,
                     const std::function<void(const TBytes&)>& answer);
    // A datagram one of our own sockets sent (a probe or a command that reached a listener).
    bool FromItself(const QString& sender, quint16 senderPort) const;
    bool RunSeriesSearch(const TPlanStep& step);
    QString EndpointName(int endpointIndex, const QUdpSocket& socket) const;
    QList<TSearchAdapter> AdaptersVia(const QString& viaAdapter) const;

    TDeviceList& FList;
    TEngineSettings FSettings;
    std::string FClientId;
    QTimer FTimer;
    int FCycle = 0;
    bool FClosed = false;
    std::array<QUdpSocket, 6> FServers;   // IdUDPServer1 to IdUDPServer6
    std::array<quint16, 6> FServerPorts{}; // the port each was last given
    std::array<int, 6> FReceiveBuffers{};
    QUdpSocket FMcastClient;               // IdIPMCastClient
    QUdpSocket FMcastServer;               // IdIPMCastServer
    bool FMulticastReady = false;
    TMulticastSetup FMulticastSetup = TMulticastSetup::Ready;
    int FMcastReceiveBuffer = 0;
    QList<TSearchAdapter> FAdapters;
    TSearchStats FStats;                        // families, failed sends and joins
    std::array<TListenerCounts, 8> FListenerCounts{}; // IdUDPServer1-6, IdIPMCastClient, SeriesSearch
    bool FSeriesBound = false;                  // the last camera-series search got its port
    std::unique_ptr<TFind_Hisi> FLibrary;
    IT352Series* FSeries;
    std::unique_ptr<TOnvifSearch> FOnvif;
};

} // namespace ipcam
