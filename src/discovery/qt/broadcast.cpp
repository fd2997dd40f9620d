#include "discovery/qt/broadcast.h"

#include <QNetworkDatagram>

namespace ipcam {

bool SendBroadcastVia(QUdpSocket& socket, const QByteArray& data, quint16 port, const TBroadcastRoute& route,
                      const QString& viaAdapter)
{
    bool sent = false;
    if (!route.Targets.isEmpty()) {
        for (const QHostAddress& target : route.Targets)
            sent = socket.writeDatagram(data, target, port) == data.size() || sent;
        return sent;
    }
    QList<TSearchAdapter> adapters;
    for (const TSearchAdapter& a : route.Adapters)
        if (a.Address.toString() == viaAdapter)
            adapters.append(a);
    if (adapters.isEmpty())
        adapters = route.Adapters;
    if (adapters.isEmpty())
        return socket.writeDatagram(data, QHostAddress(QHostAddress::Broadcast), port) == data.size();
    QList<int> done; // one copy per interface, whatever number of addresses it has
    for (const TSearchAdapter& a : adapters) {
        if (done.contains(a.InterfaceIndex))
            continue;
        done.append(a.InterfaceIndex);
        QNetworkDatagram datagram(data, QHostAddress(QHostAddress::Broadcast), port);
        datagram.setInterfaceIndex(static_cast<uint>(a.InterfaceIndex));
        sent = socket.writeDatagram(datagram) == data.size() || sent;
    }
    return sent;
}

} // namespace ipcam
