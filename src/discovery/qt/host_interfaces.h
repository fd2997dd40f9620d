#pragma once
// The IPv4 adapters a search goes out on, and the local address an answer arrived on.

#include <QHostAddress>
#include <QList>
#include <QNetworkDatagram>

namespace ipcam {

struct TSearchAdapter {
    int InterfaceIndex = 0;
    QString Name;
    QHostAddress Address;
    QHostAddress Broadcast;
};

// Every IPv4 address of every adapter that is up, is not the loopback and can broadcast.
QList<TSearchAdapter> SearchAdapters();

// The local adapter address a received datagram arrived on: its destination when that is an
// address of this host, otherwise the IPv4 address of the interface it came in on.
QString ArrivalAddress(const QNetworkDatagram& datagram, const QList<TSearchAdapter>& adapters);

} // namespace ipcam
