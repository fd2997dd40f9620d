/*
 * Binds sockets without sharing the address and asks the platform layer for a larger kernel
 * receive buffer.
 */
#include "discovery/qt/udp_endpoint.h"

#include "hostnet/qt/platform.h"

namespace ipcam {

namespace {

constexpr int kPortsTried = 999;

bool BindExclusive(QUdpSocket& socket, const QHostAddress& address, quint16 port)
{
    return socket.bind(address, port, QAbstractSocket::DontShareAddress);
}

} // namespace

bool BindFreePort(QUdpSocket& server, const QHostAddress& address, quint16 startPort)
{
    int first = -1;
    {
        // The scratch socket lives only in this block, so it is closed before the server tries the
        // port it found.
        QUdpSocket scratch;
        for (int port = startPort; port <= startPort + kPortsTried && port <= 65535; ++port) {
            if (BindExclusive(scratch, address, static_cast<quint16>(port))) {
                first = port;
                break;
            }
        }
    }
    if (first < 0)
        return false;
    // Another process may take the found port in between, so the server keeps trying upward.
    // Closing first resets the server after a failed bind.
    for (int port = first; port <= first + kPortsTried && port <= 65535; ++port) {
        server.close();
        if (BindExclusive(server, address, static_cast<quint16>(port)))
            return true;
    }
    return false;
}

int RaiseReceiveBuffer(QUdpSocket& socket, int bytes)
{
    const qintptr descriptor = socket.socketDescriptor();
    // A socket with no descriptor is not asked; it returns 0, as for an unknown size.
    return descriptor < 0 ? 0 : platform::SetReceiveBuffer(descriptor, bytes);
}

} // namespace ipcam
