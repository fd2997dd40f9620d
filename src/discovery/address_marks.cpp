#include "discovery/address_marks.h"

#include "util/address.h"
#include "util/text.h"

#include <bit>
#include <optional>
#include <unordered_map>

namespace ipcam {

namespace {

// A readable address other than 0.0.0.0.
std::optional<std::uint32_t> Address(std::string_view text)
{
    const std::optional<TIPv4Bytes> bytes = IPStrToBytes(text);
    if (!bytes)
        return std::nullopt;
    const std::uint32_t word = AddressWord(*bytes);
    if (word == 0)
        return std::nullopt;
    return word;
}

std::optional<std::uint32_t> Mask(std::string_view text)
{
    const std::optional<TIPv4Bytes> bytes = IPStrToBytes(text);
    if (!bytes || !IsContiguousMask(*bytes))
        return std::nullopt;
    return AddressWord(*bytes);
}

std::string AdapterWith(std::uint32_t address, std::span<const TNET_CARD> adapters)
{
    for (const TNET_CARD& card : adapters)
        if (Address(card.IPAddr) == address)
            return card.Description.empty() ? card.IPAddr : card.Description;
    return {};
}

} // namespace

bool IsReachable(const TDevInfo& device, std::span<const TNET_CARD> adapters)
{
    const std::optional<std::uint32_t> ip = Address(device.IP);
    if (!ip)
        return false;
    const std::optional<std::uint32_t> mask = Mask(device.SubMask);
    for (const TNET_CARD& card : adapters) {
        const std::optional<std::uint32_t> pc = Address(card.IPAddr);
        const std::optional<std::uint32_t> pcMask = Mask(card.SubnetMask);
        if (!pc || !pcMask)
            continue;
        const bool deviceInAdapterSubnet = (*ip & *pcMask) == (*pc & *pcMask);
        const bool adapterInDeviceSubnet = !mask || (*ip & *mask) == (*pc & *mask);
        if (deviceInAdapterSubnet && adapterInDeviceSubnet)
            return true;
    }
    return false;
}

std::string SubnetText(const TDevInfo& device)
{
    const std::optional<TIPv4Bytes> ip = IPStrToBytes(device.IP);
    const std::optional<std::uint32_t> mask = Mask(device.SubMask);
    if (!ip || !mask)
        return device.IP;
    return WordText(AddressWord(*ip) & *mask) + "/" + DecimalText(std::popcount(*mask));
}

std::vector<TRowMarks> MarkRows(const TDeviceList& list, std::span<const TNET_CARD> adapters,
                                const TSightings* sightings)
{
    std::vector<TRowMarks> marks(list.Count());
    std::unordered_map<std::uint32_t, std::vector<std::size_t>> byAddress;
    byAddress.reserve(list.Count());
    for (std::size_t row = 0; row < list.Count(); ++row) {
        const TDevInfo& d = list.At(row);
        TRowMarks& m = marks[row];
        m.Reachable = IsReachable(d, adapters);
        if (sightings != nullptr)
            m.TickAddresses = sightings->AddressesInOneTick(d.Mac);
        if (const std::optional<std::uint32_t> ip = Address(d.IP)) {
            byAddress[*ip].push_back(row);
            m.SameIPAdapter = AdapterWith(*ip, adapters);
        }
    }
    for (const auto& [address, rows] : byAddress) {
        if (rows.size() < 2)
            continue;
        for (const std::size_t row : rows) {
            TRowMarks& m = marks[row];
            m.SameIPRows = rows.size() - 1;
            for (const std::size_t other : rows)
                if (other != row && m.SameIPMacs.size() < kNamedClashes)
                    m.SameIPMacs.push_back(list.At(other).Mac);
        }
    }
    return marks;
}

std::vector<TListedAddress> ListedAddresses(const TDeviceList& list)
{
    std::vector<TListedAddress> listed;
    listed.reserve(list.Count());
    for (std::size_t row = 0; row < list.Count(); ++row) {
        const TDevInfo& d = list.At(row);
        listed.push_back({d.Mac, d.Name, d.IP});
    }
    return listed;
}

TAddressClash FindAddressClash(std::string_view ip, std::string_view ownMac, std::span<const TListedAddress> listed,
                               std::span<const TNET_CARD> adapters)
{
    TAddressClash clash;
    const std::optional<std::uint32_t> address = Address(ip);
    if (!address)
        return clash;
    const std::string_view own = TrimView(ownMac);
    for (const TListedAddress& other : listed) {
        if (TrimView(other.Mac) == own || Address(other.IP) != address)
            continue;
        clash.DeviceMac = other.Mac;
        clash.DeviceName = other.Name;
        break;
    }
    clash.Adapter = AdapterWith(*address, adapters);
    return clash;
}

} // namespace ipcam
