/*
 * Builds the byte messages of the TCP firmware transfer and reads the device's answers. Every
 * builder puts a text header before its payload through Join, and those that carry package bytes
 * go through Scrambled, which XORs only the bytes after the header, so the key restarts at each
 * payload's first byte. The login and command builders return none when the whole message would
 * exceed kSendBufferSize. Each received block is first cut at its first zero byte by BlockText;
 * ParseReply classifies one answer, and ParseReplyBlock looks past a leading Continue to the
 * block's last REPLY.
 */
#include "upgrade/transfer_messages.h"

#include "upgrade/pk2_package.h"
#include "upgrade/transfer_result.h"
#include "util/text.h"

#include <cstring>

namespace ipcam {

namespace {

std::span<const std::uint8_t> Bytes(std::string_view text)
{
    // Views the text's characters as bytes without copying, so the span is valid only while the
    // text it views lives.
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A message: a text header and its payload.
TBytes Join(std::string_view header, std::span<const std::uint8_t> payload = {})
{
    TBytes out(header.size() + payload.size());
    std::memcpy(out.data(), header.data(), header.size());
    // An empty payload skips the copy, so a default span's data pointer is never handed to memcpy.
    if (!payload.empty())
        std::memcpy(out.data() + header.size(), payload.data(), payload.size());
    return out;
}

// A header and its payload, the payload scrambled.
TBytes Scrambled(std::string_view header, std::span<const std::uint8_t> payload)
{
    TBytes out = Join(header, payload);
    // Scrambling starts at header.size(), so the header stays readable text and payload byte 0
    // meets key byte 0.
    Scramble(std::span(out).subspan(header.size()));
    return out;
}

} // namespace

void Scramble(std::span<std::uint8_t> payload)
{
    // Eight bytes at a time: byte i of a word meets key byte i, in either byte order.
    std::uint64_t key = 0;
    // The key is loaded in memory order, just as each payload word is below, so byte i of the word
    // meets key byte i whatever the machine's byte order.
    std::memcpy(&key, kScrambleKey.data(), sizeof key);
    std::size_t i = 0;
    // Whole words go first; for a 13-byte payload this loop covers bytes 0 to 7, and the tail loop
    // covers bytes 8 to 12 with key bytes 0 to 4, since i % 8 continues from 8.
    for (; i + sizeof key <= payload.size(); i += sizeof key) {
        std::uint64_t word = 0;
        std::memcpy(&word, payload.data() + i, sizeof word);
        word ^= key;
        std::memcpy(payload.data() + i, &word, sizeof word);
    }
    for (; i < payload.size(); ++i)
        payload[i] ^= kScrambleKey[i % kScrambleKey.size()];
}

std::optional<TBytes> LoginMessage(std::string_view user, std::string_view password)
{
    // Content-Length counts the body with its closing blank line: user "admin" and password "pw"
    // give "-login admin:pw\r\n\r\n", 19 bytes.
    const std::string body = "-login " + Trim(user) + ":" + Trim(password) + "\r\n\r\n";
    TBytes out = Join("CMD cfgusr CTP/1.0\r\nContent-Length:" + DecimalText(static_cast<std::int64_t>(body.size())) + "\r\n\r\n",
                      Bytes(body));
    if (out.size() > kSendBufferSize)
        return std::nullopt;
    return out;
}

TBytes LeaveModeMessage() { return Join("CMD exit CTP/1.0\r\n"); }

TBytes GreetingMessage() { return Join("CMD 10\r\necho hello"); }

std::optional<TBytes> CommandMessage(std::span<const std::uint8_t> payload)
{
    // A 300-byte payload gets the 9-byte header "CMD 300\r\n", so 309 bytes are checked against
    // the send buffer.
    const std::string header = "CMD " + DecimalText(static_cast<std::int64_t>(payload.size())) + "\r\n";
    if (header.size() + payload.size() > kSendBufferSize)
        return std::nullopt;
    return Scrambled(header, payload);
}

TBytes FileHeaderMessage(std::string_view name, std::uint32_t dataLength)
{
    // A name without a zero byte is taken whole; "fw.bin" with length 1400 gives the 11-byte text
    // "fw.bin 1400" behind "FILE 11\r\n", and none of it is scrambled.
    const std::string text = std::string(name.substr(0, name.find('\0'))) + " " + DecimalText(dataLength);
    return Join("FILE " + DecimalText(static_cast<std::int64_t>(text.size())) + "\r\n", Bytes(text));
}

TBytes DataMessage(std::span<const std::uint8_t> data)
{
    return Scrambled("DATA " + DecimalText(static_cast<std::int64_t>(data.size())) + "\r\n", data);
}

TBytes DigestMessage(const std::array<std::uint8_t, 16>& digest)
{
    // The digest follows the fixed header unscrambled.
    return Join("MD5 16\r\n", digest);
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
    // The search covers the whole text, so "200" anywhere in the answer is enough.
    return BlockText(block).find("200") != std::string_view::npos;
}

TReply ParseReply(std::span<const std::uint8_t> block)
{
    const std::string_view text = BlockText(block);
    if (!StartsWith(text, kReply))
        return {ReplyKind::NotReply, {}};
    // Any REPLY starts as Refused and is raised only by the prefixes checked next.
    TReply reply{ReplyKind::Refused, std::string(text.substr(kReply.size()))};
    // "REPLY Continue" fills bytes 0 to 13, so byte 15 is the second character after it: "REPLY
    // Continue 0" gives ContinueEnded; the size check keeps the index inside the block.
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
    // Only a plain Continue is searched further; every other kind stands as the block's answer.
    if (first.Kind != ReplyKind::Continue)
        return first;
    const std::size_t last = BlockText(block).rfind(kReply);
    // The first answer began with "REPLY ", so rfind never misses; 0 means it is the only one.
    // "REPLY Continue\r\nREPLY OK" finds offset 16 and reads as Ok.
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
    // Reached only for a value outside the enumeration.
    return "unknown";
}

} // namespace ipcam
