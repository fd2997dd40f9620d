#pragma once
// Where the engine binds, where it sends and how often: the product's values by default. Tests
// outside a lab network give loopback addresses and free ports instead, so that nothing is
// broadcast or multicast on the machine's own network.

#include "discovery/search_plan.h"

#include <QHostAddress>
#include <QList>
#include <QString>

namespace ipcam {

struct TEngineSettings {
    QHostAddress BindAddress = QHostAddress(QHostAddress::AnyIPv4);
    // Start ports of BindFreePort for IdUDPServer1 to IdUDPServer5, and the fixed port of
    // IdUDPServer6 (bound on its first send).
    quint16 StartPorts[5] = {9999, 10000, 10002, 7999, 6800};
    quint16 Server6Port = 8004;
    // Destinations of a broadcast: empty means the limited broadcast once through every IPv4
    // adapter that is up and can broadcast; otherwise one copy to each of these addresses.
    QList<QHostAddress> BroadcastTargets;
    bool Multicast = true; // join the group and send the multicast search
    QHostAddress MulticastGroup = QHostAddress(QStringLiteral("239.255.255.250"));
    quint16 MulticastPort = 8002;
    int MulticastTtl = 2;
    TSearchPorts Ports;
    int TickMs = 1000;
    int SeriesWaitMs = 30;
    int SeriesWaits = 10;
    int ReceiveBufferBytes = 4 * 1024 * 1024;
    QString LibraryPath; // empty: "239/" beside the program
    // ONVIF devices of any make by WS-Discovery: off unless asked for. The socket binds
    // OnvifLocalPort (0: any) and probes the group, or the broadcast targets in tests, on
    // OnvifPort.
    bool Onvif = false;
    QHostAddress OnvifGroup = QHostAddress(QStringLiteral("239.255.255.250"));
    quint16 OnvifPort = 3702;
    quint16 OnvifLocalPort = 3702;
};

} // namespace ipcam
