#pragma once
// Binding the engine's UDP sockets and sizing their kernel receive buffers.

#include <QHostAddress>
#include <QUdpSocket>

namespace ipcam {

// Activates `server` on the first usable port at or above `startPort`: a scratch socket finds
// the first port it can bind (up to 999 further), then the server is bound from that port on.
bool BindFreePort(QUdpSocket& server, const QHostAddress& address, quint16 startPort);

// Asks for a kernel receive buffer of `bytes` (forced beyond the system's cap where this
// process may do so); returns the size obtained, 0 when unknown.
int RaiseReceiveBuffer(QUdpSocket& socket, int bytes);

} // namespace ipcam
