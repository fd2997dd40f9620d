#pragma once
// What the engine does with one received datagram: answer a bare "IPREPLY", parse everything
// else and merge what may be merged. The engine only moves the bytes.

#include "discovery/device_list.h"
#include "discovery/probes.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace ipcam {

// The socket a datagram arrived on decides how it is read and how long it may be.
enum class TReceiver {
    Listener = 1,          // IdUDPServer1 to IdUDPServer6
    MulticastReceiver = 2, // IdIPMCastClient
    SeriesSearch = 3,      // the camera-series search socket of a cycle
};

constexpr std::size_t kListenerBufferSize = 1024;
constexpr std::size_t kMulticastBufferSize = 8192;
constexpr std::size_t kSeriesBufferSize = 1024;

// The receive buffer of each socket; a longer datagram is dropped whole, never parsed cut.
constexpr std::size_t ReceiveLimit(TReceiver receiver)
{
    return receiver == TReceiver::MulticastReceiver ? kMulticastBufferSize : kListenerBufferSize;
}

struct TReceiveResult {
    TBytes Answer;         // to the sender's address and port, through the receiving socket
    TBytes FollowUp;       // 0x10 0x10 request, to broadcast from IdUDPServer5
    bool Merged = false;   // a record went to the list
    bool Inserted = false; // ... and it added a row
    bool Dropped = false;  // too long for its socket's buffer
    TDevInfo Record;       // the record that was merged, when Merged
};

// `seenOn` is the local adapter address the datagram arrived on; it is kept in the record.
TReceiveResult ReceiveDatagram(TDeviceList& list, TReceiver receiver, std::span<const std::uint8_t> datagram,
                               std::string_view senderAddress, std::string_view seenOn);

// A record of the video-server library, merged as the window's message handler does.
bool ReceiveLibraryRecord(TDeviceList& list, const TDevInfo& record);

} // namespace ipcam
