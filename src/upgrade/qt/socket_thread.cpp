#include "upgrade/qt/socket_thread.h"

#include "upgrade/qt/cancel_token.h"
#include "upgrade/qt/package_file.h"
#include "upgrade/transfer_messages.h"

#include <QElapsedTimer>
#include <QHostAddress>

#include <algorithm>

namespace ipcam {

namespace {

// The longest a wait blocks between two looks at the cancel token.
constexpr int kSliceMs = 20;
// How long a clean close may take to hand over what is still unsent.
constexpr int kCloseWaitMs = 2000;

int Remaining(const QElapsedTimer& clock, int ms) { return static_cast<int>(std::max<qint64>(0, ms - clock.elapsed())); }

} // namespace

TSocketThread::TSocketThread(QString address, int port, const TTransferTimings& timings, const TCancelToken& cancel)
    : FAddress(std::move(address)), FPort(port), FTimings(timings), FCancel(cancel)
{
    FOpened = OpenSocket();
}

TSocketThread::~TSocketThread() { CloseSocket(); }

bool TSocketThread::CheckPackage(const QString& path)
{
    const std::optional<QByteArray> head = ReadFileStart(path, static_cast<qint64>(kPackageHeaderSize));
    return head && IsPackageHeader(std::span(reinterpret_cast<const std::uint8_t*>(head->constData()),
                                             static_cast<std::size_t>(head->size())));
}

TransferResult TSocketThread::OpenSocket()
{
    CloseSocket();
    FSocket = std::make_unique<QTcpSocket>();
    // Kept by the socket and applied when the connection is made; set again once connected.
    FSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    return TransferResult::Ok;
}

bool TSocketThread::Connected() const { return FSocket && FSocket->state() == QAbstractSocket::ConnectedState; }

TransferResult TSocketThread::Connect()
{
    const std::optional<std::array<std::uint8_t, 4>> bytes = TransferAddress(FAddress.toStdString());
    if (!bytes)
        return TransferResult::BadAddress;
    if (!FSocket || FSocket->state() != QAbstractSocket::UnconnectedState)
        OpenSocket();
    if (FPort < 1 || FPort > 65535)
        return TransferResult::ConnectFailed;
    const quint32 ip = quint32{(*bytes)[0]} << 24 | quint32{(*bytes)[1]} << 16 | quint32{(*bytes)[2]} << 8 | (*bytes)[3];
    FSocket->connectToHost(QHostAddress(ip), static_cast<quint16>(FPort));
    if (FSocket->state() == QAbstractSocket::UnconnectedState) // failed at once
        return FSocket->error() == QAbstractSocket::SocketResourceError ? TransferResult::NoSocket
                                                                         : TransferResult::ConnectFailed;
    // The whole connect wait passes; a connection that has not completed by its end (refused
    // meanwhile, or still unanswered) is a failure like one that failed at once.
    QElapsedTimer clock;
    clock.start();
    for (int left = FTimings.ConnectWaitMs; left > 0; left = Remaining(clock, FTimings.ConnectWaitMs)) {
        if (FCancel.Cancelled()) {
            FSocket->abort();
            return TransferResult::Cancelled;
        }
        const int slice = std::min(left, kSliceMs);
        if (FSocket->state() == QAbstractSocket::ConnectingState || FSocket->state() == QAbstractSocket::HostLookupState)
            FSocket->waitForConnected(slice);
        else
            FCancel.Pause(slice);
    }
    if (FCancel.Cancelled()) {
        FSocket->abort();
        return TransferResult::Cancelled;
    }
    if (FSocket->state() != QAbstractSocket::ConnectedState) {
        FSocket->abort();
        return TransferResult::ConnectFailed;
    }
    FSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    return TransferResult::Ok;
}

TransferResult TSocketThread::Login(std::string_view user, std::string_view password)
{
    const std::optional<TBytes> message = LoginMessage(user, password);
    if (!message || !SetMessage(std::move(*message)))
        return TransferResult::TooLong;
    return SendRequest();
}

TransferResult TSocketThread::LeaveMode()
{
    SetMessage(LeaveModeMessage());
    return SendRequest();
}

TransferResult TSocketThread::CloseSocket()
{
    if (!FSocket)
        return TransferResult::Ok;
    TransferResult result = TransferResult::Ok;
    if (FSocket->state() == QAbstractSocket::ConnectedState) {
        FSocket->disconnectFromHost(); // what is still unsent goes out first
        if (FSocket->state() != QAbstractSocket::UnconnectedState && !FSocket->waitForDisconnected(kCloseWaitMs)) {
            FSocket->abort();
            result = TransferResult::SendFailed;
        }
    } else {
        FSocket->abort();
    }
    FSocket.reset();
    return result;
}

bool TSocketThread::SetMessage(TBytes message)
{
    FSendBuffer.clear();
    if (message.size() > kSendBufferSize)
        return false;
    FSendBuffer = std::move(message);
    return true;
}

TransferResult TSocketThread::SendBuffer()
{
    if (!Connected())
        return TransferResult::SendFailed;
    const auto size = static_cast<qint64>(FSendBuffer.size());
    if (FSocket->write(reinterpret_cast<const char*>(FSendBuffer.data()), size) != size)
        return TransferResult::SendFailed;
    FSocket->flush(); // hands the message to the system now; the rest goes out while the answer is awaited
    return TransferResult::Ok;
}

TBytes TSocketThread::ReceiveBlock()
{
    TBytes block(kReceiveBlockSize);
    const qint64 n = FSocket->read(reinterpret_cast<char*>(block.data()), static_cast<qint64>(block.size()));
    block.resize(static_cast<std::size_t>(std::max<qint64>(n, 0)));
    return block;
}

TransferResult TSocketThread::ClosedOrFailed() const
{
    return FSocket && FSocket->error() == QAbstractSocket::RemoteHostClosedError ? TransferResult::Closed
                                                                                 : TransferResult::ReceiveFailed;
}

TSocketThread::Readiness TSocketThread::WaitReadable(int ms)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (!FSocket)
            return Readiness::Failed;
        if (FSocket->bytesAvailable() > 0)
            return Readiness::Readable;
        if (FSocket->state() != QAbstractSocket::ConnectedState)
            return ClosedOrFailed() == TransferResult::Closed ? Readiness::Closed : Readiness::Failed;
        if (FCancel.Cancelled())
            return Readiness::Cancelled;
        const int left = Remaining(clock, ms);
        if (left <= 0)
            return Readiness::TimedOut;
        FSocket->waitForReadyRead(std::min(left, kSliceMs));
    }
}

bool TSocketThread::PumpFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    for (int left = ms; left > 0; left = Remaining(clock, ms)) {
        if (FCancel.Cancelled())
            return false;
        const int slice = std::min(left, kSliceMs);
        if (Connected())
            FSocket->waitForReadyRead(slice);
        else
            FCancel.Pause(slice);
    }
    return !FCancel.Cancelled();
}

TAnswer TSocketThread::ReadAnswer()
{
    switch (WaitReadable(FTimings.AnswerWaitMs)) {
    case Readiness::TimedOut: return {TransferResult::NoAnswer, {}};
    case Readiness::Cancelled: return {TransferResult::Cancelled, {}};
    case Readiness::Closed: return {TransferResult::Closed, {}};
    case Readiness::Failed: return {TransferResult::ReceiveFailed, {}};
    case Readiness::Readable: break;
    }
    const TBytes block = ReceiveBlock();
    std::string text(block.begin(), block.end());
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    return {TransferResult::Ok, std::move(text)};
}

TransferResult TSocketThread::SendRequest()
{
    if (const TransferResult sent = SendBuffer(); sent != TransferResult::Ok)
        return sent;
    const TAnswer answer = ReadAnswer();
    if (answer.Result == TransferResult::Cancelled)
        return TransferResult::Cancelled;
    if (answer.Result != TransferResult::Ok)
        return TransferResult::Refused; // no answer counts as a refusal
    const auto* text = reinterpret_cast<const std::uint8_t*>(answer.Text.data());
    return ControlAnswerAccepted(std::span(text, answer.Text.size())) ? TransferResult::Ok : TransferResult::Refused;
}

TAnswer TSocketThread::SendMessage()
{
    if (const TransferResult sent = SendBuffer(); sent != TransferResult::Ok)
        return {sent, {}};
    return WaitReply();
}

TAnswer TSocketThread::WaitReply()
{
    // The answer wait is the only time limit: once a block has come, "Continue" answers keep
    // the sender waiting for as long as the device needs, or until a cancel.
    switch (WaitReadable(FTimings.AnswerWaitMs)) {
    case Readiness::TimedOut: return {TransferResult::NoAnswer, {}};
    case Readiness::Cancelled: return {TransferResult::Cancelled, {}};
    case Readiness::Closed: return {TransferResult::Closed, {}};
    case Readiness::Failed: return {TransferResult::ReceiveFailed, {}};
    case Readiness::Readable: break;
    }
    for (;;) {
        if (FSocket->bytesAvailable() == 0) {
            if (!Connected())
                return {ClosedOrFailed(), {}};
            // Nothing yet: look again after the receive pause.
            if (!PumpFor(FTimings.ReceiveRetryMs))
                return {TransferResult::Cancelled, {}};
            continue;
        }
        const TBytes block = ReceiveBlock();
        TReply reply = ParseReplyBlock(block);
        switch (reply.Kind) {
        case ReplyKind::Ok: return {TransferResult::Ok, std::move(reply.Text)};
        case ReplyKind::Continue: continue;
        case ReplyKind::ContinueEnded:
        case ReplyKind::Refused: return {TransferResult::Refused, std::move(reply.Text)};
        case ReplyKind::NotReply: return {TransferResult::NotReply, {}};
        }
    }
}

TransferResult TSocketThread::SendEntry(TPackageReader& package, const std::function<void(std::uint64_t)>& sent)
{
    if (const TransferResult begun = package.BeginEntry(); begun != TransferResult::Ok)
        return begun;
    // While the device works on a message, the next one is read, scrambled and added to the
    // digest; it goes out only after the answer accepted the one before. An entry has a bounded
    // number of messages: its header, ceil(D / 1400) blocks and the digest.
    TEntryMessage message = package.NextMessage();
    for (;;) {
        if (message.Result != TransferResult::Ok)
            return message.Result;
        if (message.Done)
            return TransferResult::Ok;
        if (FCancel.Cancelled())
            return TransferResult::Cancelled;
        if (!SetMessage(std::move(message.Bytes)))
            return TransferResult::TooLong;
        if (const TransferResult r = SendBuffer(); r != TransferResult::Ok)
            return r;
        const std::uint64_t through = package.Position();
        message = package.NextMessage();
        const TAnswer answer = WaitReply();
        if (answer.Result != TransferResult::Ok)
            return answer.Result; // a refused block ends the entry: no digest follows
        if (sent)
            sent(through);
    }
}

} // namespace ipcam
