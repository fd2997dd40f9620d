#pragma once
// Sending a datagram from a chosen local address through a socket bound to every address.
// Qt 6.4 passes the sender address to Linux in a field the kernel does not read, so on Linux
// the datagram goes out with sendmsg() and IP_PKTINFO's ipi_spec_dst instead.

#include <QByteArray>
#include <QHostAddress>
#include <QUdpSocket>

namespace ipcam::devsim {

// True when the whole datagram was handed to the network.
bool SendFrom(QUdpSocket& socket, const QByteArray& bytes, const QHostAddress& from, const QHostAddress& to,
              quint16 toPort);

} // namespace ipcam::devsim
