/*
 * Implements the transfer socket functions with POSIX calls. A socket is made non-blocking with
 * Nagle off, a connect is started and later confirmed, and every wait goes through a single poll
 * with a limit. Send and receive each make one system call, retry only on EINTR, and turn errno
 * into the IoStatus the transfer acts on. The caller therefore loops on WaitWritable/SendSome or
 * WaitReadable/ReceiveSome itself. Windows builds stop at the #error.
 */
#include "upgrade/qt/transfer_socket.h"

#if defined(_WIN32)
#error "The firmware transfer's socket functions have no Windows implementation yet."
#else

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ipcam {

namespace {

// The handle is the POSIX descriptor widened to intptr_t; this narrows it back for the system
// calls.
int Fd(TSocketHandle socket) { return static_cast<int>(socket); }

// Both codes are tested because POSIX allows them to have different values.
bool WouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

SocketReady WaitFor(TSocketHandle socket, short events, int ms)
{
    pollfd p{Fd(socket), events, 0};
    // A negative limit becomes 0, so it only looks and never waits without end.
    const int n = ::poll(&p, 1, ms < 0 ? 0 : ms);
    // An interrupted poll counts as TimedOut, so callers treat it like an expired wait and either
    // look again or give up by their own limit.
    if (n < 0)
        return errno == EINTR ? SocketReady::TimedOut : SocketReady::Failed;
    if (n == 0)
        return SocketReady::TimedOut;
    // POLLNVAL means the descriptor is not open, which no later call would report any better.
    if (p.revents & POLLNVAL)
        return SocketReady::Failed;
    return SocketReady::Ready; // POLLERR and POLLHUP too: the next call tells what happened
}

} // namespace

TSocketHandle OpenStreamSocket()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return kNoSocket;
    // The flags are read first so that O_NONBLOCK is added to what the socket already has rather
    // than replacing it. Any failure in this step closes the descriptor before returning
    // kNoSocket.
    const int flags = ::fcntl(fd, F_GETFL, 0);
    const int one = 1;
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0
        || ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) < 0) {
        ::close(fd);
        return kNoSocket;
    }
#ifdef SO_NOSIGPIPE
    ::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &one, sizeof one);
#endif
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    // The SO_NOSIGPIPE and FD_CLOEXEC settings above are not checked, so a failure in either still
    // returns the socket.
    return fd;
}

bool CloseStreamSocket(TSocketHandle socket)
{
    // Closing kNoSocket counts as success, so callers can close without checking first.
    if (socket == kNoSocket)
        return true;
    // Once close has been called the descriptor is gone, even when it reports EINTR.
    return ::close(Fd(socket)) == 0 || errno == EINTR;
}

ConnectStart StartConnect(TSocketHandle socket, const std::array<std::uint8_t, 4>& address, std::uint16_t port)
{
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    // address[0] is the first dotted number and goes into the top byte, which htonl puts first on
    // the wire. For example, {192,168,1,10} connects to 192.168.1.10.
    peer.sin_addr.s_addr = htonl(std::uint32_t{address[0]} << 24 | std::uint32_t{address[1]} << 16
                                 | std::uint32_t{address[2]} << 8 | address[3]);
    if (::connect(Fd(socket), reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0)
        return ConnectStart::Connected;
    // On a non-blocking socket EINPROGRESS is the usual answer. EINTR and EAGAIN are also taken as
    // a connect still under way, to be finished through WaitWritable and ConnectionEstablished.
    return errno == EINPROGRESS || errno == EINTR || WouldBlock(errno) ? ConnectStart::InProgress
                                                                       : ConnectStart::Failed;
}

bool ConnectionEstablished(TSocketHandle socket)
{
    // This only looks (limit 0); the caller is expected to have waited with WaitWritable first.
    if (WaitFor(socket, POLLOUT, 0) != SocketReady::Ready)
        return false;
    int error = 0;
    socklen_t length = sizeof error;
    // Once the socket is writable, SO_ERROR holds the connect's outcome; a refused or timed-out
    // connect shows up here as a nonzero value.
    if (::getsockopt(Fd(socket), SOL_SOCKET, SO_ERROR, &error, &length) < 0 || error != 0)
        return false;
    sockaddr_in peer{};
    socklen_t peerLength = sizeof peer;
    // getpeername succeeds only on a connected socket, which is the last of the three conditions.
    return ::getpeername(Fd(socket), reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0;
}

SocketReady WaitReadable(TSocketHandle socket, int ms) { return WaitFor(socket, POLLIN, ms); }

SocketReady WaitWritable(TSocketHandle socket, int ms) { return WaitFor(socket, POLLOUT, ms); }

TIoResult SendSome(TSocketHandle socket, std::span<const std::uint8_t> bytes)
{
#ifdef MSG_NOSIGNAL
    constexpr int kFlags = MSG_NOSIGNAL;
#else
    constexpr int kFlags = 0; // SO_NOSIGPIPE is set on the socket
#endif
    for (;;) {
        // One send call: a partial count is returned as Done, and the caller sends the rest.
        const ssize_t n = ::send(Fd(socket), bytes.data(), bytes.size(), kFlags);
        // An empty span gives n of 0, which is Done with 0 bytes.
        if (n >= 0)
            return {IoStatus::Done, static_cast<std::size_t>(n)};
        if (errno == EINTR)
            continue;
        if (WouldBlock(errno))
            return {IoStatus::WouldBlock, 0};
        // EPIPE and ECONNRESET mean the peer ended the connection, so they are reported as Closed
        // rather than Failed.
        return {errno == EPIPE || errno == ECONNRESET ? IoStatus::Closed : IoStatus::Failed, 0};
    }
}

TIoResult ReceiveSome(TSocketHandle socket, std::span<std::uint8_t> into)
{
    for (;;) {
        const ssize_t n = ::recv(Fd(socket), into.data(), into.size(), 0);
        if (n > 0)
            return {IoStatus::Done, static_cast<std::size_t>(n)};
        // recv returns 0 at the peer's orderly end, which is reported as Closed.
        if (n == 0)
            return {IoStatus::Closed, 0};
        if (errno == EINTR)
            continue;
        if (WouldBlock(errno))
            return {IoStatus::WouldBlock, 0};
        return {errno == ECONNRESET ? IoStatus::Closed : IoStatus::Failed, 0}; // a reset is the peer's end too
    }
}

// The result is ignored; the socket stays open for reading until CloseStreamSocket.
void ShutdownSending(TSocketHandle socket) { ::shutdown(Fd(socket), SHUT_WR); }

} // namespace ipcam

#endif
