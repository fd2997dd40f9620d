#pragma once
// Every datagram the listeners receive (but the bare "IPREPLY") goes through ParseReply,
// which recognises the family by the datagram's first bytes.

#include "discovery/binary_replies.h"

#include <cstdint>
#include <span>

namespace ipcam {

class IMacLookup;

// The first matching prefix decides; later families are not tried even when that family's
// parser rejects the datagram. `listed` completes the DDNS answer of the 0x10 0x10 family.
TReplyResult ParseReply(std::span<const std::uint8_t> datagram, const IMacLookup* listed);

} // namespace ipcam
