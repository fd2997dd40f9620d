/*
 * Keeps, per trimmed MAC, the first and last sighting times and the distinct addresses answered
 * within the current search tick. Seen fills both maps. Tick moves each device with two or more
 * addresses into FClashes, ages older clashes and prunes stale times. AddressesInOneTick joins a
 * kept clash with the current tick's list. FGeneration rises when that answer may change.
 */
#include "discovery/sightings.h"

#include "util/text.h"

#include <algorithm>

namespace ipcam {

void TSightings::Seen(const TDevInfo& record, double now)
{
    const std::string key(TrimView(record.Mac));
    // try_emplace sets both times only for a new key; a known key keeps First and only moves Last
    // forward, even if `now` is earlier.
    auto [times, added] = FTimes.try_emplace(key, TSeenTimes{now, now});
    if (!added)
        times->second.Last = std::max(times->second.Last, now);
    if (record.IP.empty())
        return;
    std::vector<std::string>& addresses = FThisTick[key];
    if (std::find(addresses.begin(), addresses.end(), record.IP) != addresses.end())
        return;
    addresses.push_back(record.IP);
    // Only the step from one address to two bumps Generation here, and only for a device not
    // already kept as a clash.
    if (addresses.size() == 2 && FClashes.find(key) == FClashes.end())
        ++FGeneration; // a new clash shows at once
}

void TSightings::Tick(const TDeviceList& list, double now)
{
    for (auto it = FClashes.begin(); it != FClashes.end();) {
        // Aging runs before this tick's lists move in. A clash set at one Tick becomes 2, then 1,
        // and is erased on the third Tick after it.
        if (--it->second.TicksLeft <= 0) {
            it = FClashes.erase(it);
            ++FGeneration;
        } else {
            ++it;
        }
    }
    for (auto& [key, addresses] : FThisTick) {
        if (addresses.size() < 2)
            continue;
        TClash& clash = FClashes[key];
        // Renewing a clash with the same addresses leaves Generation unchanged.
        if (clash.Addresses != addresses)
            ++FGeneration;
        clash.Addresses = std::move(addresses);
        clash.TicksLeft = kClashTicks;
    }
    FThisTick.clear();

    if (FTimes.size() <= list.Count())
        return;
    for (auto it = FTimes.begin(); it != FTimes.end();) {
        // A device is dropped only when it is stale and its MAC is no longer in the list.
        if (now - it->second.Last > kForgetSeconds && !list.IndexOfMac(it->first))
            it = FTimes.erase(it);
        else
            ++it;
    }
}

std::optional<TSeenTimes> TSightings::Times(std::string_view mac) const
{
    const auto it = FTimes.find(std::string(TrimView(mac)));
    if (it == FTimes.end())
        return std::nullopt;
    return it->second;
}

std::vector<std::string> TSightings::AddressesInOneTick(std::string_view mac) const
{
    const std::string key(TrimView(mac));
    std::vector<std::string> addresses;
    if (const auto shown = FClashes.find(key); shown != FClashes.end())
        addresses = shown->second.Addresses;
    if (const auto now = FThisTick.find(key); now != FThisTick.end() && now->second.size() > 1)
        for (const std::string& a : now->second)
            if (std::find(addresses.begin(), addresses.end(), a) == addresses.end())
                addresses.push_back(a);
    return addresses;
}

} // namespace ipcam
