#include "upgrade/transfer_messages.h"

#include "upgrade/pk2_package.h"
#include "upgrade/transfer_result.h"
#include "util/text.h"

namespace ipcam {

namespace {

void Append(TBytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

void Append(TBytes& out, std::span<const std::uint8_t> bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

// A header and its payload, the payload scrambled.
TBytes Scrambled(std::string_view header, std::span<const std::uint8_t> payload)
{
    TBytes out;
    out.reserve(header.size() + payload.size());
    Append(out, header);
    Append(out, payload);
    Scramble(std::span(out).subspan(header.size()));
    return out;
}

} // namespace

void Scramble(std::span<std::uint8_t> payload)
{
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] ^= kScrambleKey[i % kScrambleKey.size()];
}

std::optional<TBytes> LoginMessage(std::string_view user, std::string_view password)
{
    const std::string body = "-login " + Trim(user) + ":" + Trim(password) + "\r\n\r\n";
    TBytes out;
    Append(out, "CMD cfgusr CTP/1.0\r\nContent-Length:" + DecimalText(static_cast<std::int64_t>(body.size())) + "\r\n\r\n");
    Append(out, body);
    if (out.size() > kSendBufferSize)
        return std::nullopt;
    return out;
}

TBytes LeaveModeMessage()
{
    TBytes out;
    Append(out, "CMD exit CTP/1.0\r\n");
    return out;
}

TBytes GreetingMessage()
{
    TBytes out;
    Append(out, "CMD 10\r\necho hello");
    return out;
}

std::optional<TBytes> CommandMessage(std::span<const std::uint8_t> payload)
{
    const std::string header = "CMD " + DecimalText(static_cast<std::int64_t>(payload.size())) + "\r\n";
    if (header.size() + payload.size() > kSendBufferSize)
        return std::nullopt;
    return Scrambled(header, payload);
}

TBytes FileHeaderMessage(std::string_view name, std::uint32_t dataLength)
{
    const std::string text = std::string(name.substr(0, name.find('\0'))) + " " + DecimalText(dataLength);
    TBytes out;
    Append(out, "FILE " + DecimalText(static_cast<std::int64_t>(text.size())) + "\r\n");
    Append(out, text);
    return out;
}

TBytes DataMessage(std::span<const std::uint8_t> data)
{
    return Scrambled("DATA " + DecimalText(static_cast<std::int64_t>(data.size())) + "\r\n", data);
}

TBytes DigestMessage(const std::array<std::uint8_t, 16>& digest)
{
    TBytes out;
    Append(out, "MD5 16\r\n");
    Append(out, digest);
    return out;
}

namespace {

// The block as a text: up to its first zero byte, as the receive buffer's closing zero ends it.
std::string_view BlockText(std::span<const std::uint8_t> block)
{
    const std::string_view text(reinterpret_cast<const char*>(block.data()), block.size());
    return text.substr(0, text.find('\0'));
}

constexpr std::string_view kReply = "REPLY ";
constexpr std::string_view kOk = "OK";
constexpr std::string_view kContinue = "Continue";
// The block's 16th byte: the second character after "REPLY " and "Continue".
constexpr std::size_t kContinueEndAt = 15;

} // namespace

bool ControlAnswerAccepted(std::span<const std::uint8_t> block)
{
    return BlockText(block).find("200") != std::string_view::npos;
}

TReply ParseReply(std::span<const std::uint8_t> block)
{
    const std::string_view text = BlockText(block);
    if (!StartsWith(text, kReply))
        return {ReplyKind::NotReply, {}};
    TReply reply{ReplyKind::Refused, std::string(text.substr(kReply.size()))};
    if (StartsWith(reply.Text, kOk))
        reply.Kind = ReplyKind::Ok;
    else if (StartsWith(reply.Text, kContinue))
        reply.Kind = block.size() > kContinueEndAt && block[kContinueEndAt] == '0' ? ReplyKind::ContinueEnded
                                                                                    : ReplyKind::Continue;
    return reply;
}

TReply ParseReplyBlock(std::span<const std::uint8_t> block)
{
    const TReply first = ParseReply(block);
    if (first.Kind != ReplyKind::Continue)
        return first;
    const std::size_t last = BlockText(block).rfind(kReply);
    return last == 0 ? first : ParseReply(block.subspan(last));
}

std::string_view TransferResultName(TransferResult result)
{
    switch (result) {
    case TransferResult::Ok: return "accepted";
    case TransferResult::Refused: return "refused";
    case TransferResult::ReceiveFailed: return "receive failed";
    case TransferResult::NoAnswer: return "no answer";
    case TransferResult::NotReply: return "not a REPLY";
    case TransferResult::Closed: return "connection closed";
    case TransferResult::SendFailed: return "send failed";
    case TransferResult::BadAddress: return "not an IPv4 address";
    case TransferResult::ConnectFailed: return "connection failed";
    case TransferResult::NoSocket: return "no socket";
    case TransferResult::PackageCut: return "package cut";
    case TransferResult::BadPackage: return "negative length";
    case TransferResult::TooLong: return "message too long";
    case TransferResult::Cancelled: return "cancelled";
    }
    return "unknown";
}

} // namespace ipcam
