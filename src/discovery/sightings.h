#pragma once
// When each listed device was first and last seen, and which devices answered with more than
// one address within one search tick (two devices that share a MAC, or one whose address keeps
// changing). Fed with every merged answer and every tick; times are given by the caller.

#include "discovery/device_list.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ipcam {

// A device neither listed nor seen for this long is forgotten (its first sighting with it).
constexpr double kForgetSeconds = 600;
// Two addresses within one tick are shown for this many ticks: some families are asked only
// every third tick.
constexpr int kClashTicks = 3;

struct TSeenTimes {
    double First = 0; // seconds since the epoch
    double Last = 0;

    bool operator==(const TSeenTimes&) const = default;
};

class TSightings {
public:
    // One merged answer, at `now` seconds since the epoch. Devices are told apart by their
    // trimmed MAC text, as the list tells its rows apart.
    void Seen(const TDevInfo& record, double now);
    // A search tick has passed: two or more addresses of the tick that ends are kept for
    // kClashTicks ticks.
    void Tick(const TDeviceList& list, double now);

    std::optional<TSeenTimes> Times(std::string_view mac) const;
    // The addresses the device answered with within one tick, in the current one or in one of
    // the last kClashTicks, when they were more than one; empty otherwise.
    std::vector<std::string> AddressesInOneTick(std::string_view mac) const;
    // Goes up whenever AddressesInOneTick may answer otherwise for some device.
    std::uint64_t Generation() const { return FGeneration; }

private:
    std::unordered_map<std::string, TSeenTimes> FTimes;
    std::unordered_map<std::string, std::vector<std::string>> FThisTick; // addresses per device
    struct TClash {
        std::vector<std::string> Addresses;
        int TicksLeft = 0;
    };
    std::unordered_map<std::string, TClash> FClashes; // devices with two or more, still shown
    std::uint64_t FGeneration = 0;
};

} // namespace ipcam
