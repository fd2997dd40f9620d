#include "discovery/qt/udp_endpoint.h"

#if defined(Q_OS_LINUX)
#include <sys/socket.h>
#endif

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
    for (int port = first; port <= first + kPortsTried && port <= 65535; ++port) {
        server.close();
        if (BindExclusive(server, address, static_cast<quint16>(port)))
            return true;
    }
    return false;
}

int RaiseReceiveBuffer(QUdpSocket& socket, int bytes)
{
#if defined(Q_OS_LINUX)
    const int fd = static_cast<int>(socket.socketDescriptor());
    if (fd < 0)
        return 0;
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes) != 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    int obtained = 0;
    socklen_t length = sizeof obtained;
    if (::getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &obtained, &length) != 0)
        return 0;
    return obtained;
#else
    socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, bytes);
    return socket.socketOption(QAbstractSocket::ReceiveBufferSizeSocketOption).toInt();
#endif
}

} // namespace ipcam
