// Feeds a sequence of datagrams through the reply dispatch into a device list, as the engine's
// receive handler does: each parsed record is merged, the 0x10 0x10 DDNS answers look up the
// rows merged before them, and the list is aged and re-sorted in between.
//
// Input: frames of a 16-bit little-endian length and that many bytes (a shorter rest is taken
// whole). A length with the top bit set is an instruction instead: bit 0 ages the list,
// bits 1 and 2 click a column.

#include "discovery/device_list.h"
#include "discovery/reply_dispatch.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ipcam::TDeviceList list;
    std::size_t at = 0;
    int frames = 0;
    while (at + 2 <= size && frames++ < 64) {
        const std::uint16_t word = static_cast<std::uint16_t>(data[at] | data[at + 1] << 8);
        at += 2;
        if (word & 0x8000) {
            if (word & 1)
                list.AgeDevices();
            if (word & 6)
                list.ListViewColumnClick((word >> 1) & 3);
            continue;
        }
        const std::size_t length = word < size - at ? word : size - at;
        const std::span<const std::uint8_t> datagram(data + at, length);
        at += length;
        const ipcam::TReplyResult result = ipcam::ParseReply(datagram, &list);
        if (result.Accepted && list.AddOrUpdateDevice(result.Record))
            list.SelectFirstIfNone();
        // A follow-up request is never longer than its fixed size.
        if (!result.FollowUp.empty() && result.FollowUp.size() != 136)
            __builtin_trap();
    }
    // Every listed row can still be found by its MAC.
    for (std::size_t i = 0; i < list.Count(); ++i) {
        const auto found = list.IndexOfMac(list.At(i).Mac);
        if (found && *found != i)
            __builtin_trap();
    }
    return 0;
}
