#pragma once
// The firmware transfer's TCP connection at the level of the system's sockets: one function set,
// with one implementation per operating system in transfer_socket.cpp. A socket never blocks;
// the only waits are WaitReadable and WaitWritable, each with a limit.
//
// The transfer exchanges one short message and one short answer at a time, so each round trip
// costs a send, a wait and a receive, and nothing else.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace ipcam {

// A socket descriptor (POSIX) or handle (Windows).
using TSocketHandle = std::intptr_t;
inline constexpr TSocketHandle kNoSocket = -1;

// A TCP socket in non-blocking mode with the Nagle algorithm off; kNoSocket when none can be made.
TSocketHandle OpenStreamSocket();
// False when the system reports an error while closing.
bool CloseStreamSocket(TSocketHandle socket);

enum class ConnectStart { Connected, InProgress, Failed };
ConnectStart StartConnect(TSocketHandle socket, const std::array<std::uint8_t, 4>& address, std::uint16_t port);
// After a connect that was in progress: true when the connection is established, that is the
// socket is writable, has no pending error and has a peer.
bool ConnectionEstablished(TSocketHandle socket);

enum class SocketReady { Ready, TimedOut, Failed };
// Waits up to `ms` (0: only looks) until a receive would not block: bytes have arrived, the peer
// closed, or an error is pending. An interrupted wait returns TimedOut early.
SocketReady WaitReadable(TSocketHandle socket, int ms);
// The same for a send, and for a connect in progress to end either way.
SocketReady WaitWritable(TSocketHandle socket, int ms);

enum class IoStatus { Done, WouldBlock, Closed, Failed };
struct TIoResult {
    IoStatus Status = IoStatus::Failed;
    std::size_t Bytes = 0; // taken or received, when Done
};
// One send call: the bytes the system took, never a signal for a connection the peer ended.
TIoResult SendSome(TSocketHandle socket, std::span<const std::uint8_t> bytes);
// One receive call: Closed when the peer ended the connection (or reset it).
TIoResult ReceiveSome(TSocketHandle socket, std::span<std::uint8_t> into);
// Ends the sending direction: the peer reads the end after everything sent before it.
void ShutdownSending(TSocketHandle socket);

} // namespace ipcam
