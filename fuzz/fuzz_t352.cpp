// The camera-series search answer, read from a datagram of at most 1024 bytes.

#include "discovery/binary_replies.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1024)
        return 0; // the search socket drops longer datagrams whole
    const auto record = ipcam::ParseT352Reply(std::span<const std::uint8_t>(data, size));
    if (record && record->DevType != ipcam::DeviceFamily::dfT352)
        __builtin_trap();
    return 0;
}
