/*
 * Builds the search datagrams for several device families, each returned as a byte vector. Text
 * requests are assembled from fixed strings and the caller's arguments. The binary probes are
 * fixed-size frames that start zeroed and get only their marker and field bytes set. Each function
 * depends only on its arguments and constants.
 */
#include "discovery/probes.h"

#include <array>
#include <string>

namespace ipcam {

namespace {

constexpr std::size_t kSq610ProbeSize = 256;
struct TSq610Ask { std::uint8_t Tag; std::uint8_t Length; };
// The values an SQ610 device is asked for, in the order it expects them.
constexpr std::array<TSq610Ask, 14> kSq610Asks = {{
    {0x10, 6}, {0x20, 16}, {0x21, 16}, {0x11, 4}, {0x12, 4}, {0x13, 4}, {0x14, 4},
    {0x1F, 4}, {0x22, 16}, {0x23, 16}, {0x24, 4}, {0x28, 4}, {0x25, 30}, {0x26, 1},
}};

constexpr std::size_t kMoiProbeSize = 27;
constexpr std::size_t kMoiBodyLengthAt = 15; // u32le
constexpr std::size_t kMoiBodyFlagAt = 26;

void Append(TBytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

} // namespace

TBytes TextBytes(std::string_view text) { return TBytes(text.begin(), text.end()); }

TBytes HdsSearchProbe(std::string_view clientId)
{
    TBytes out;
    out.reserve(116);
    Append(out, "SEARCH * HDS/1.0\r\nCSeq:1\r\nClient-ID:");
    Append(out, clientId);
    Append(out, "\r\nAccept-Type:text/HDP\r\nContent-Length:0\r\n\r\n");
    return out;
}

TBytes Sq610Probe()
{
    // "SQ610" fills five bytes, then each ask writes its tag and length and skips its zeroed
    // value: 5 + 14·2 + 129 value bytes = 162, and the rest of the 256 stays zero.
    TBytes out(kSq610ProbeSize, 0);
    std::size_t at = 0;
    for (const char c : std::string_view("SQ610"))
        out[at++] = static_cast<std::uint8_t>(c);
    for (const TSq610Ask& ask : kSq610Asks) {
        out[at] = ask.Tag;
        out[at + 1] = ask.Length;
        at += 2 + ask.Length; // the value bytes stay zero
    }
    return out;
}

TBytes MoiProbe()
{
    // Unset bytes stay zero; position 15 is the low byte of the little-endian u32.
    TBytes out(kMoiProbeSize, 0);
    out[0] = 'M';
    out[1] = 'O';
    out[2] = '_';
    out[3] = 'I';
    out[kMoiBodyLengthAt] = 4; // body length 4, the command word at 4 stays 0
    out[kMoiBodyFlagAt] = 0x01;
    return out;
}

TBytes Bin6801Probe() { return {0x10, 0x10, 0x01, 0x0F, 0x00, 0x00, 0x00, 0x00}; }

TBytes SeriesSearchProbe() { return {'D', 'H', 0x01, 0x01}; }

TBytes IpReplyAnswer(std::string_view senderAddress)
{
    // The sender's address follows kIpReply directly, with no separator.
    std::string text(kIpReply);
    text.append(senderAddress);
    return TextBytes(text);
}

} // namespace ipcam
