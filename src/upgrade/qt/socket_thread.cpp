#include "upgrade/qt/socket_thread.h"

#include "upgrade/qt/cancel_token.h"
#include "upgrade/qt/package_file.h"
#include "upgrade/transfer_messages.h"

#include <QElapsedTimer>

#include <algorithm>

namespace ipcam {

namespace {

// The longest a wait blocks between two looks at the cancel token.
constexpr int kSliceMs = 20;
// Answers still unread when a connection ends are read away (at most this many blocks), so that
// the close reaches the device as an orderly end and not as a reset.
constexpr int kDrainBlocks = 64;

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
    FSocket = OpenStreamSocket();
    FConnectStarted = false;
    return FSocket == kNoSocket ? TransferResult::NoSocket : TransferResult::Ok;
}

bool TSocketThread::Connected() const { return FSocket != kNoSocket && FConnected; }

void TSocketThread::Abort()
{
    CloseStreamSocket(FSocket);
    FSocket = kNoSocket;
    FConnected = false;
}

TransferResult TSocketThread::Connect()
{
    const std::optional<std::array<std::uint8_t, 4>> bytes = TransferAddress(FAddress.toStdString());
    if (!bytes)
        return TransferResult::BadAddress;
    if (FSocket == kNoSocket || FConnectStarted) {
        if (const TransferResult opened = OpenSocket(); opened != TransferResult::Ok)
            return opened;
    }
    if (FPort < 1 || FPort > 65535)
        return TransferResult::ConnectFailed;
    FConnectStarted = true;
    const ConnectStart start = StartConnect(FSocket, *bytes, static_cast<std::uint16_t>(FPort));
    if (start == ConnectStart::Failed) { // failed at once
        Abort();
        return TransferResult::ConnectFailed;
    }
    // The whole connect wait passes; a connection that has not completed by its end (refused
    // meanwhile, or still unanswered) is a failure like one that failed at once.
    bool settled = start == ConnectStart::Connected;
    QElapsedTimer clock;
    clock.start();
    for (int left = FTimings.ConnectWaitMs; left > 0; left = Remaining(clock, FTimings.ConnectWaitMs)) {
        if (FCancel.Cancelled())
            break;
        const int slice = std::min(left, kSliceMs);
        if (settled)
            FCancel.Pause(slice);
        else
            settled = WaitWritable(FSocket, slice) != SocketReady::TimedOut;
    }
    if (FCancel.Cancelled()) {
        Abort();
        return TransferResult::Cancelled;
    }
    if (!ConnectionEstablished(FSocket)) {
        Abort();
        return TransferResult::ConnectFailed;
    }
    FConnected = true;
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
    if (FSocket == kNoSocket)
        return TransferResult::Ok;
    if (FConnected) {
        ShutdownSending(FSocket); // the device reads the end after the last message
        std::uint8_t unread[512];
        for (int i = 0; i < kDrainBlocks && ReceiveSome(FSocket, unread).Status == IoStatus::Done; ++i) {
        }
    }
    const bool closed = CloseStreamSocket(FSocket);
    FSocket = kNoSocket;
    FConnected = false;
    return closed ? TransferResult::Ok : TransferResult::SendFailed;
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
    // One send takes a whole message while the device keeps up; when the system's buffer is full
    // (the device reads nothing) the rest waits for room as long as an answer would be awaited.
    std::span<const std::uint8_t> rest(FSendBuffer);
    QElapsedTimer clock;
    while (!rest.empty()) {
        const TIoResult sent = SendSome(FSocket, rest);
        if (sent.Status == IoStatus::Done) {
            rest = rest.subspan(sent.Bytes);
            continue;
        }
        if (sent.Status != IoStatus::WouldBlock)
            return TransferResult::SendFailed;
        if (!clock.isValid())
            clock.start();
        const int left = Remaining(clock, FTimings.AnswerWaitMs);
        if (left <= 0)
            return TransferResult::SendFailed;
        if (FCancel.Cancelled())
            return TransferResult::Cancelled;
        if (WaitWritable(FSocket, std::min(left, kSliceMs)) == SocketReady::Failed)
            return TransferResult::SendFailed;
    }
    return TransferResult::Ok;
}

TIoResult TSocketThread::ReceiveBlock(TBytes& block)
{
    block.resize(kReceiveBlockSize);
    const TIoResult received = ReceiveSome(FSocket, block);
    block.resize(received.Status == IoStatus::Done ? received.Bytes : 0);
    return received;
}

TSocketThread::Readiness TSocketThread::WaitForBytes(int ms)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (!Connected())
            return Readiness::Failed;
        if (FCancel.Cancelled())
            return Readiness::Cancelled;
        const int left = Remaining(clock, ms);
        switch (WaitReadable(FSocket, std::min(left, kSliceMs))) {
        case SocketReady::Ready: return Readiness::Readable;
        case SocketReady::Failed: return Readiness::Failed;
        case SocketReady::TimedOut: break;
        }
        if (Remaining(clock, ms) <= 0)
            return Readiness::TimedOut;
    }
}

TAnswer TSocketThread::ReadAnswer()
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        switch (WaitForBytes(Remaining(clock, FTimings.AnswerWaitMs))) {
        case Readiness::TimedOut: return {TransferResult::NoAnswer, {}};
        case Readiness::Cancelled: return {TransferResult::Cancelled, {}};
        case Readiness::Failed: return {TransferResult::ReceiveFailed, {}};
        case Readiness::Readable: break;
        }
        TBytes block;
        switch (ReceiveBlock(block).Status) {
        case IoStatus::Closed: return {TransferResult::Closed, {}};
        case IoStatus::Failed: return {TransferResult::ReceiveFailed, {}};
        case IoStatus::WouldBlock: continue; // nothing after all: wait on
        case IoStatus::Done: break;
        }
        std::string text(block.begin(), block.end());
        text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
        return {TransferResult::Ok, std::move(text)};
    }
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
    TBytes block;
    // The answer is often there already (the next message was prepared while the device worked
    // on this one): it is read without a wait.
    TIoResult received = Connected() ? ReceiveBlock(block) : TIoResult{IoStatus::Failed, 0};
    if (received.Status == IoStatus::WouldBlock) {
        // The answer wait is the only time limit: once a block has come, "Continue" answers keep
        // the sender waiting for as long as the device needs, or until a cancel.
        switch (WaitForBytes(FTimings.AnswerWaitMs)) {
        case Readiness::TimedOut: return {TransferResult::NoAnswer, {}};
        case Readiness::Cancelled: return {TransferResult::Cancelled, {}};
        case Readiness::Failed: return {TransferResult::ReceiveFailed, {}};
        case Readiness::Readable: break;
        }
        received = ReceiveBlock(block);
    }
    for (;;) {
        switch (received.Status) {
        case IoStatus::Closed: return {TransferResult::Closed, {}};
        case IoStatus::Failed: return {TransferResult::ReceiveFailed, {}};
        case IoStatus::WouldBlock:
            // Nothing yet: look again after the receive pause.
            if (!FCancel.Pause(FTimings.ReceiveRetryMs))
                return {TransferResult::Cancelled, {}};
            received = ReceiveBlock(block);
            continue;
        case IoStatus::Done: break;
        }
        TReply reply = ParseReplyBlock(block);
        switch (reply.Kind) {
        case ReplyKind::Ok: return {TransferResult::Ok, std::move(reply.Text)};
        case ReplyKind::Continue: received = ReceiveBlock(block); continue;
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
