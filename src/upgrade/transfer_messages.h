#pragma once
// The messages of the TCP firmware transfer and the device's answers to them. Texts are ASCII,
// numbers decimal without sign or fill. The payloads of command and data messages built from
// the package are scrambled with an 8-byte key that restarts at each message's first payload
// byte; the fixed greeting is sent as it is.

#include "discovery/probes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ipcam {

// The key the device unscrambles payloads with; part of the wire format.
inline constexpr std::array<std::uint8_t, 8> kScrambleKey{0x5E, 0xD1, 0x07, 0x9C, 0x3A, 0xF6, 0x28, 0xB4};

// XORs payload byte i with key byte (i mod 8).
void Scramble(std::span<std::uint8_t> payload);

// Control phase. The login carries the account, trimmed of blanks and control characters at
// both ends; none when the message would not fit into the send buffer.
std::optional<TBytes> LoginMessage(std::string_view user, std::string_view password);
TBytes LeaveModeMessage();

// Transfer phase.
TBytes GreetingMessage();
// "CMD " size "\r\n" and the payload, scrambled; none when longer than the send buffer.
std::optional<TBytes> CommandMessage(std::span<const std::uint8_t> payload);
// "FILE " B "\r\n" and the text name " " D, B being that text's length; the name ends at its
// first zero byte.
TBytes FileHeaderMessage(std::string_view name, std::uint32_t dataLength);
// "DATA " n "\r\n" and the n bytes, scrambled.
TBytes DataMessage(std::span<const std::uint8_t> data);
constexpr std::size_t kDataHeaderMax = 11; // "DATA 1400\r\n"
// "MD5 16\r\n" and the digest.
TBytes DigestMessage(const std::array<std::uint8_t, 16>& digest);

// The most a single receive takes: the receive buffer is 200 bytes with a closing zero byte.
constexpr std::size_t kReceiveBlockSize = 199;

// A control answer is accepted when its text (up to the first zero byte) holds "200".
bool ControlAnswerAccepted(std::span<const std::uint8_t> block);

enum class ReplyKind {
    Ok,            // "REPLY OK": the message is accepted
    Continue,      // "REPLY Continue": the device is still at work; wait for the next block
    ContinueEnded, // "REPLY Continue" with "0" as the block's 16th byte: the wait ends, not accepted
    Refused,       // "REPLY " and anything else
    NotReply,      // the block does not begin with "REPLY "
};

struct TReply {
    ReplyKind Kind = ReplyKind::NotReply;
    std::string Text; // after "REPLY ", up to the first zero byte

    bool operator==(const TReply&) const = default;
};

// One received block (at most 199 bytes) taken as one answer; only its start is looked at.
TReply ParseReply(std::span<const std::uint8_t> block);

// A received block as the sender reads it: one answer, except that a block beginning with a
// "Continue" answer and holding further answers is read as its last one. Answers that arrived
// between two receives share a block, and an "OK" behind a "Continue" must not go unheard
// (the wait after "Continue" has no limit).
TReply ParseReplyBlock(std::span<const std::uint8_t> block);

} // namespace ipcam
