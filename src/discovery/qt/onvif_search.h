#pragma once
// The WS-Discovery search for ONVIF devices, on a socket of its own: the Probe goes to the
// group on port 3702 through every search adapter once per cycle, probe matches come back to
// this socket, and Hello and Bye messages sent to the group are taken too. Each message is read
// at the edge and handed to the core, which decides the row. Exists only while the option is
// on, so that nothing is bound on or sent to port 3702 otherwise.

#include "discovery/device_list.h"
#include "discovery/qt/engine_settings.h"
#include "discovery/qt/host_interfaces.h"

#include <QObject>
#include <QSet>
#include <QUdpSocket>

#include <functional>
#include <string>

namespace ipcam {

// The MAC (hexadecimal digits) the PC's neighbour table holds for an IPv4 address, or empty.
using TNeighbourLookup = std::function<std::string(const QString& address)>;

// The neighbour table of the platform layer.
std::string PlatformNeighbourMac(const QString& address);

class TOnvifSearch final : public QObject {
    Q_OBJECT
public:
    TOnvifSearch(TDeviceList& list, const TEngineSettings& settings, QObject* parent = nullptr,
                 TNeighbourLookup neighbours = PlatformNeighbourMac);
    ~TOnvifSearch() override;

    // Binds the socket (the WS-Discovery port, else any port, so that probe matches still
    // arrive) and joins the group on each adapter. False when no socket could be bound.
    bool Start(const QList<TSearchAdapter>& adapters);
    // One Probe, with a new message ID, through every adapter (or to the test targets).
    bool Probe(const QList<TSearchAdapter>& adapters);
    void Stop();
    quint16 LocalPort() const;
    bool HearsAnnouncements() const { return FHearsAnnouncements; }

signals:
    void DeviceMerged(bool inserted);
    void DeviceRemoved();

private:
    void ReadPending();
    void Handle(const QNetworkDatagram& datagram);
    bool SendProbe(const QHostAddress& to, int interfaceIndex);

    TDeviceList& FList;
    const TEngineSettings& FSettings;
    TNeighbourLookup FNeighbours;
    QUdpSocket FSocket;
    QList<TSearchAdapter> FAdapters;
    QSet<QString> FProbedSenders; // senders without a known MAC, probed directly once each
    bool FHearsAnnouncements = false;
    bool FStopped = true;
};

} // namespace ipcam
