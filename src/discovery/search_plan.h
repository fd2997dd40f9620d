#pragma once
// The steps of one search cycle, in order, for the engine to carry out. Sending a broadcast
// on every adapter is the engine's business; the plan only says "broadcast".

#include "discovery/probes.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace ipcam {

// The engine's sockets, by the names of the main window's components.
enum class TEndpoint {
    IdUDPServer1 = 1,
    IdUDPServer2 = 2,
    IdUDPServer3 = 3,
    IdUDPServer4 = 4,
    IdUDPServer5 = 5,
    IdUDPServer6 = 6,
    IdIPMCastServer = 7,
    SeriesSearch = 8, // the camera-series search socket of one cycle
};

enum class TStepKind {
    Datagram = 1,      // send Bytes from Endpoint to Destination:Port
    Pause = 2,         // wait PauseMs
    SeriesSearch = 3,  // bind LocalPort, broadcast Bytes to Port, collect answers
    LibrarySearch = 4, // ask the video-server library to search
};

enum class TDestination {
    Broadcast = 1,      // the limited broadcast, once per adapter
    MulticastGroup = 2, // 239.255.255.250
};

// The product's ports; tests on loopback give others.
struct TSearchPorts {
    std::uint16_t CommaText = 10000; // ZEBRIN, PRAXO, IPQUERY and TOLVENIX queries
    std::uint16_t Sq610 = 4000;
    std::uint16_t Moi = 10000;
    std::uint16_t Uicam = 10139;
    std::uint16_t Ctp = 7999;
    std::uint16_t Bin6801 = 6801;
    std::uint16_t Hds = 8002;
    std::uint16_t Series = 8600;
    std::uint16_t SeriesLocal = 3565;

    bool operator==(const TSearchPorts&) const = default;
};

struct TPlanStep {
    int Step = 0; // the numbered step it belongs to: a failure skips the rest of that step only
    TStepKind Kind = TStepKind::Datagram;
    TEndpoint Endpoint = TEndpoint::IdUDPServer1;
    TDestination Destination = TDestination::Broadcast;
    std::uint16_t Port = 0;
    std::uint16_t LocalPort = 0;
    TBytes Bytes;
    int PauseMs = 0;

    bool operator==(const TPlanStep&) const = default;
};

// Cycles 0, 3, 6 ... carry the ZEBRIN and PRAXO queries; the library search only on request.
std::vector<TPlanStep> PlanSearchCycle(std::int32_t cycle, bool withLibrary, std::string_view clientId,
                                       const TSearchPorts& ports = {});

} // namespace ipcam
