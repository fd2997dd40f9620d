/*
 * Lists the IPv4 addresses a search broadcasts from, and maps a received datagram to the local
 * address it arrived on. ArrivalAddress prefers the datagram's own unicast destination. For a
 * limited broadcast, a multicast destination or a search adapter's subnet broadcast, it falls back
 * to the address of the interface the datagram came in on.
 */
#include "discovery/qt/host_interfaces.h"

#include "hostnet/qt/platform.h"

namespace ipcam {

QList<TSearchAdapter> SearchAdapters()
{
    QList<TSearchAdapter> adapters;
    for (const TAdapterInfo& nic : platform::Interfaces()) {
        if (!nic.Up || !nic.Running || nic.Loopback || !nic.CanBroadcast)
            continue;
        for (const TAdapterAddress& entry : nic.Addresses) {
            // An adapter gives one entry per address that has a broadcast address, so an adapter
            // with two IPv4 addresses appears twice.
            if (entry.Broadcast.empty())
                continue;
            adapters.append({nic.Index, QString::fromStdString(nic.ConnectionName),
                             QHostAddress(QString::fromStdString(entry.IP)),
                             QHostAddress(QString::fromStdString(entry.Broadcast))});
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
        // A unicast destination that is neither an adapter's address nor its broadcast is returned
        // as it is.
        if (!isAdapterBroadcast)
            return QHostAddress(raw).toString();
    }
    const int index = static_cast<int>(datagram.interfaceIndex());
    for (const TSearchAdapter& a : adapters)
        if (a.InterfaceIndex == index)
            return a.Address.toString();
    // This step covers interfaces that are not search adapters. Index 0 is skipped because it
    // means the interface is unknown.
    for (const TAdapterInfo& nic : platform::Interfaces())
        if (nic.Index == index && index > 0 && !nic.Addresses.empty())
            return QString::fromStdString(nic.Addresses.front().IP);
    // An IPv6 destination on an unmatched interface yields an empty string.
    return v4 ? QHostAddress(raw).toString() : QString();
}

} // namespace ipcam
