#pragma once
// What the list tells about each device's address besides the address itself: whether one of
// the PC's adapters reaches it, and whether it clashes with another row, with one of the PC's
// adapters, or with itself (its MAC answered with two addresses within one search tick). The
// window marks rows with it, the command-line tool prints it, and both check a new address with
// it before they send it.

#include "discovery/device_list.h"
#include "discovery/sightings.h"
#include "hostnet/net_card.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ipcam {

// True when some adapter's address lies in the device's subnet and the device's address lies
// in that adapter's subnet. A device address that cannot be read, or 0.0.0.0, is reached by
// none; a device mask that cannot be read (or is not contiguous) leaves the adapter's subnet
// alone to decide. Adapters without a readable address and mask are skipped.
bool IsReachable(const TDevInfo& device, std::span<const TNET_CARD> adapters);

// The device's subnet as "10.0.0.0/24", or its address alone when the mask cannot be read.
std::string SubnetText(const TDevInfo& device);

// More rows sharing an address are named up to this many.
constexpr std::size_t kNamedClashes = 3;

struct TRowMarks {
    bool Reachable = true;
    std::size_t SameIPRows = 0;          // other rows with this address
    std::vector<std::string> SameIPMacs; // the first kNamedClashes of them, in display order
    std::string SameIPAdapter;           // the description of a PC adapter with this address
    std::vector<std::string> TickAddresses; // two or more addresses of this MAC within one tick

    bool Clash() const { return SameIPRows > 0 || !SameIPAdapter.empty() || TickAddresses.size() > 1; }
    bool Marked() const { return !Reachable || Clash(); }
    bool operator==(const TRowMarks&) const = default;
};

// The marks of every row, in display order. Addresses that cannot be read and 0.0.0.0 share
// with nothing. `sightings` may be null (no tick clashes then).
std::vector<TRowMarks> MarkRows(const TDeviceList& list, std::span<const TNET_CARD> adapters,
                                const TSightings* sightings);

// A listed device's address, as a new address is checked against it.
struct TListedAddress {
    std::string Mac;
    std::string Name;
    std::string IP;

    bool operator==(const TListedAddress&) const = default;
};
std::vector<TListedAddress> ListedAddresses(const TDeviceList& list);

// Who already has an address that a device is about to take.
struct TAddressClash {
    std::string DeviceMac;  // another listed device (the first one, in the order given)
    std::string DeviceName;
    std::string Adapter;    // the description of a PC adapter

    bool Any() const { return !DeviceMac.empty() || !Adapter.empty(); }
    bool operator==(const TAddressClash&) const = default;
};

// The new address `ip` of the device `ownMac` (its own row is no clash) against the other
// listed devices and the PC's adapters. An address that cannot be read, or 0.0.0.0, clashes
// with nothing.
TAddressClash FindAddressClash(std::string_view ip, std::string_view ownMac, std::span<const TListedAddress> listed,
                               std::span<const TNET_CARD> adapters);

} // namespace ipcam
