#include "discovery/qt/broadcast.h"

#include "hostnet/qt/platform.h"

#include <QNetworkDatagram>

namespace ipcam {

namespace {

// The limited broadcast through one adapter. A socket that is not bound yet goes through Qt,
// which binds it to a port of the system's on its first send.
bool SendThroughAdapter(QUdpSocket& socket, const QByteArray& data, quint16 port, int interfaceIndex)
{
    if (socket.state() != QAbstractSocket::BoundState || socket.socketDescriptor() < 0) {
        QNetworkDatagram datagram(data, QHostAddress(QHostAddress::Broadcast), port);
        datagram.setInterfaceIndex(static_cast<uint>(interfaceIndex));
        return socket.writeDatagram(datagram) == data.size();
    }
    return platform::SendThrough(socket.socketDescriptor(),
                                 std::span(reinterpret_cast<const std::uint8_t*>(data.constData()),
                                           static_cast<std::size_t>(data.size())),
                                 "255.255.255.255", port, interfaceIndex);
}

} // namespace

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
        sent = SendThroughAdapter(socket, data, port, a.InterfaceIndex) || sent;
    }
    return sent;
}

} // namespace ipcam
