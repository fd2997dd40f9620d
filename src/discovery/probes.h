#pragma once
// The search probes of every family, byte for byte, and the answer to "IPREPLY".

#include <cstdint>
#include <string_view>
#include <vector>

namespace ipcam {

using TBytes = std::vector<std::uint8_t>;

inline constexpr std::string_view kZebrinQuery = "ZEBRINQUERY,0";
inline constexpr std::string_view kPraxoQuery = "PRAXOQUERY,0";
inline constexpr std::string_view kIpQuery = "IPQUERY";
inline constexpr std::string_view kTolvenixQuery = "TOLVENIXQUERY,0";
inline constexpr std::string_view kUicamQuery = "uicam query";
inline constexpr std::string_view kCtpSearch = "SEARCH * CTP/1.0\r\nFrom:0.0.0.0\r\n\r\n";
inline constexpr std::string_view kIpReply = "IPREPLY";
constexpr std::size_t kClientIdLength = 36;

TBytes TextBytes(std::string_view text);

// The HDS search, broadcast and multicast alike, carrying the program's client id.
TBytes HdsSearchProbe(std::string_view clientId);
// 256 bytes: "SQ610" and the list of items the device is asked for.
TBytes Sq610Probe();
// 27 bytes: the MO_I search request.
TBytes MoiProbe();
// 8 bytes: the 0x10 0x10 query, command 0x0F01.
TBytes Bin6801Probe();
// 4 bytes: "DH" and the camera-series search request 0x01 0x01.
TBytes SeriesSearchProbe();
// "IPREPLY" followed by the sender's dotted address.
TBytes IpReplyAnswer(std::string_view senderAddress);

} // namespace ipcam
