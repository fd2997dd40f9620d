#pragma once
// The answers of the binary families: the SQ610 item list, MO_I, uiv2, the 0x10 0x10 exchange
// and the camera-series search answer.

#include "discovery/dev_info.h"
#include "discovery/probes.h"

#include <cstdint>
#include <optional>
#include <span>

namespace ipcam {

class IMacLookup;

std::optional<TDevInfo> ParseSq610Reply(std::span<const std::uint8_t> datagram);
std::optional<TDevInfo> ParseMoiReply(std::span<const std::uint8_t> datagram);
std::optional<TDevInfo> ParseUiv2Reply(std::span<const std::uint8_t> datagram);
// The camera-series search answer ("DH" 0x01 0x08); an answer marked as ignored is nullopt.
std::optional<TDevInfo> ParseT352Reply(std::span<const std::uint8_t> datagram);

// Commands of the 0x10 0x10 family (16-bit little-endian at offset 2).
constexpr std::uint16_t kBin6801Query = 0x0F01;
constexpr std::uint16_t kBin6801QueryAnswer = 0x8F01;
constexpr std::uint16_t kBin6801SettingsRequest = 0x0F12;
constexpr std::uint16_t kBin6801SettingsAnswer = 0x8F12;
constexpr std::uint16_t kBin6801DdnsRequest = 0x0F0F;
constexpr std::uint16_t kBin6801DdnsAnswer = 0x8F0F;

// What one datagram gave: whether the record may be merged, the record, and a follow-up
// request for the engine to broadcast from IdUDPServer5 to port 6801 (empty when none).
struct TReplyResult {
    bool Accepted = false;
    TDevInfo Record;
    TBytes FollowUp;

    bool operator==(const TReplyResult&) const = default;
};

// The 0x10 0x10 branch: answers the query answer with the settings request, parses the
// settings answer and asks for the DDNS settings, and completes a listed device's DDNS fields.
TReplyResult HandleBin6801(std::span<const std::uint8_t> datagram, const IMacLookup* listed);

} // namespace ipcam
