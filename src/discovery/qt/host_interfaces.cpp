#include "discovery/qt/host_interfaces.h"

#include <QNetworkInterface>

namespace ipcam {

QList<TSearchAdapter> SearchAdapters()
{
    QList<TSearchAdapter> adapters;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& nic : interfaces) {
        const auto flags = nic.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning)
            || flags.testFlag(QNetworkInterface::IsLoopBack) || !flags.testFlag(QNetworkInterface::CanBroadcast))
            continue;
        for (const QNetworkAddressEntry& entry : nic.addressEntries()) {
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol || entry.broadcast().isNull())
                continue;
            adapters.append({nic.index(), nic.name(), entry.ip(), entry.broadcast()});
        }
    }
    return adapters;
}

QString ArrivalAddress(const QNetworkDatagram& datagram, const QList<TSearchAdapter>& adapters)
{
    const QHostAddress destination = datagram.destinationAddress();
    bool v4 = false;
    const quint32 raw = destination.toIPv4Address(&v4);
    const bool unicast = v4 && raw != 0xFFFFFFFFu && (raw >> 28) != 0xE;
    if (unicast) {
        if (destination.isLoopback())
            return QHostAddress(raw).toString();
        for (const TSearchAdapter& a : adapters)
            if (a.Address == destination)
                return a.Address.toString();
        // A subnet broadcast or an address we do not know: take the interface's.
        bool isAdapterBroadcast = false;
        for (const TSearchAdapter& a : adapters)
            isAdapterBroadcast = isAdapterBroadcast || a.Broadcast == destination;
        if (!isAdapterBroadcast)
            return QHostAddress(raw).toString();
    }
    const int index = static_cast<int>(datagram.interfaceIndex());
    for (const TSearchAdapter& a : adapters)
        if (a.InterfaceIndex == index)
            return a.Address.toString();
    const QNetworkInterface nic = QNetworkInterface::interfaceFromIndex(index);
    for (const QNetworkAddressEntry& entry : nic.addressEntries())
        if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
            return entry.ip().toString();
    return v4 ? QHostAddress(raw).toString() : QString();
}

} // namespace ipcam
