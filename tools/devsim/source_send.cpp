/*
 * Sends one UDP datagram to an IPv4 destination so that it leaves with a chosen local source
 * address, even through a socket bound to every address. On Linux it calls sendmsg() on the
 * socket's descriptor with an IP_PKTINFO control message that carries that source. Elsewhere it
 * sets the datagram's sender through Qt. Both paths report success only when every byte was
 * accepted.
 */
#include "source_send.h"

#include <QNetworkDatagram>

#ifdef __linux__
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

namespace ipcam::devsim {

bool SendFrom(QUdpSocket& socket, const QByteArray& bytes, const QHostAddress& from, const QHostAddress& to,
              quint16 toPort)
{
#ifdef __linux__
    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_port = htons(toPort);
    destination.sin_addr.s_addr = htonl(to.toIPv4Address());
    iovec data{const_cast<char*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
    // Room for exactly one control header plus its in_pktinfo payload. The alignment lets
    // CMSG_FIRSTHDR and CMSG_DATA point into this buffer.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr message{};
    message.msg_name = &destination;
    message.msg_namelen = sizeof destination;
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = IPPROTO_IP;
    header->cmsg_type = IP_PKTINFO;
    header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    info.ipi_spec_dst.s_addr = htonl(from.toIPv4Address()); // the source address
    std::memcpy(CMSG_DATA(header), &info, sizeof info);
    ssize_t sent;
    // A signal that interrupts the call before anything is sent gives EINTR, so the send is tried
    // again instead of being reported as a failure.
    do {
        sent = ::sendmsg(static_cast<int>(socket.socketDescriptor()), &message, 0);
    } while (sent < 0 && errno == EINTR);
    // sendmsg() returns -1 on error, and a short count also turns into false.
    return sent == bytes.size();
#else
    QNetworkDatagram datagram(bytes, to, toPort);
    datagram.setSender(from, socket.localPort());
    return socket.writeDatagram(datagram) == bytes.size();
#endif
}

} // namespace ipcam::devsim
