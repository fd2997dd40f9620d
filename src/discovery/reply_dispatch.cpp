/*
 * Picks a parser from a fixed table by the datagram's leading text. It falls back to the binary
 * 0x10 0x10 family only when no text prefix matches.
 */
#include "discovery/reply_dispatch.h"

#include "discovery/datagram.h"
#include "discovery/text_replies.h"

#include <optional>
#include <string_view>

namespace ipcam {

namespace {

using TParser = std::optional<TDevInfo> (*)(std::span<const std::uint8_t>);
struct TFamilyPrefix {
    std::string_view Prefix;
    TParser Parse;
};

// Dispatch order matters: "REPLY" is tried after every family whose tag ends in it.
constexpr TFamilyPrefix kPrefixes[] = {
    {"SQ610", &ParseSq610Reply},
    {"ZEBRINREPLY", &ParseZebrinReply},
    {"PRAXOREPLY", &ParsePraxoReply},
    {"TOLVENIXREPLY", &ParseTolvenixReply},
    {"MO_I", &ParseMoiReply},
    {"uiv2", &ParseUiv2Reply},
    {"REPLY", &ParseCtpReply},
    {"HDS/1.0 200 OK", &ParseHdsReply},
};

} // namespace

TReplyResult ParseReply(std::span<const std::uint8_t> datagram, const IMacLookup* listed)
{
    const TDatagram d(datagram);
    for (const TFamilyPrefix& family : kPrefixes) {
        if (!d.BeginsWith(family.Prefix))
            continue;
        // A matching prefix ends the search even when its parser returns nothing; the result then
        // has Accepted false.
        TReplyResult result;
        if (std::optional<TDevInfo> record = family.Parse(datagram)) {
            result.Accepted = true;
            result.Record = std::move(*record);
        }
        return result;
    }
    // The binary family needs at least three bytes and is tried only after every text prefix
    // failed. Anything else gives an empty result.
    if (d.Size() > 2 && d.U8(0) == 0x10 && d.U8(1) == 0x10)
        return HandleBin6801(datagram, listed);
    return {};
}

} // namespace ipcam
