#pragma once
// One TCP connection of the firmware transfer, driven step by step from the thread that owns
// it (it runs no thread of its own). Every call blocks that thread while it waits (after a
// "Continue" answer for as long as the device needs), so the transfer runs on a worker thread; a
// cancel ends any wait within a few tens of milliseconds and the operation returns Cancelled.
//
// The socket is the system's own (transfer_socket.h), non-blocking, with the Nagle algorithm
// turned off so that each message leaves at once: a message costs one send, one wait and one
// receive. Each message is built in the send buffer (at most 2,048 bytes); answers are taken in
// blocks of at most 199 bytes, each block one answer (see ParseReplyBlock for blocks that hold
// several).

#include "upgrade/pk2_package.h"
#include "upgrade/socket_upgrade.h"
#include "upgrade/transfer_result.h"
#include "upgrade/qt/transfer_socket.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>

namespace ipcam {

class TCancelToken;

// An operation's code and the answer it received (a control answer's text, or a REPLY's text
// after "REPLY ").
struct TAnswer {
    TransferResult Result = TransferResult::Ok;
    std::string Text;
};

class TSocketThread {
public:
    // Stores the device's address and port and opens a socket.
    TSocketThread(QString address, int port, const TTransferTimings& timings, const TCancelToken& cancel);
    // Closes the socket when it is still open.
    ~TSocketThread();
    TSocketThread(const TSocketThread&) = delete;
    TSocketThread& operator=(const TSocketThread&) = delete;

    // The result of the socket opened on construction: Ok, or NoSocket.
    TransferResult Opened() const { return FOpened; }

    // True when the file has at least 28 bytes that begin with "PK2" and a zero byte.
    static bool CheckPackage(const QString& path);

    // Closes any socket held and makes a new one: Ok, or NoSocket.
    TransferResult OpenSocket();
    // Starts a connection, waits the connect wait, and succeeds only when the connection has
    // completed by then: BadAddress, ConnectFailed or Ok.
    TransferResult Connect();
    TransferResult Login(std::string_view user, std::string_view password);
    TransferResult LeaveMode();
    // Closes the connection cleanly: the device reads its end after everything sent. Ok, or
    // SendFailed when the system reports an error.
    TransferResult CloseSocket();

    // Puts a message into the send buffer; false (and the buffer left empty) when it is longer.
    bool SetMessage(TBytes message);
    // Control phase: sends the buffer and expects an answer holding "200": Ok, Refused or SendFailed.
    TransferResult SendRequest();
    // One control answer: Ok, ReceiveFailed, NoAnswer or Closed.
    TAnswer ReadAnswer();
    // Transfer phase: sends the buffer and waits for its REPLY.
    TAnswer SendMessage();
    // REPLY blocks until the message is settled: Ok, Refused, ReceiveFailed, NoAnswer, NotReply or Closed.
    TAnswer WaitReply();
    // Sends the package's next entry, message by message; `sent` runs after each accepted message
    // with the bytes of the package that it covers.
    TransferResult SendEntry(TPackageReader& package, const std::function<void(std::uint64_t)>& sent = {});

    bool Connected() const;

private:
    enum class Readiness { Readable, Failed, TimedOut, Cancelled };
    // Waits up to `ms` until a receive would not block (bytes, the device's end, an error).
    Readiness WaitForBytes(int ms);
    TransferResult SendBuffer();
    // At most 199 bytes of what has arrived.
    TIoResult ReceiveBlock(TBytes& block);
    // Closes the socket without the clean end, after a failed or cancelled connect.
    void Abort();

    QString FAddress;
    int FPort = 0;
    TTransferTimings FTimings;
    const TCancelToken& FCancel;
    TSocketHandle FSocket = kNoSocket;
    bool FConnectStarted = false; // a socket is connected once; another attempt takes a new one
    bool FConnected = false;
    TransferResult FOpened = TransferResult::Ok;
    TBytes FSendBuffer;
};

} // namespace ipcam
