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

// A mask is kept only when IsContiguousMask accepts it, which lets SubnetText take the prefix
// length from the count of set bits.
std::optional<std::uint32_t> Mask(std::string_view text)
{
    const std::optional<TIPv4Bytes> bytes = IPStrToBytes(text);
    if (!bytes || !IsContiguousMask(*bytes))
        return std::nullopt;
    return AddressWord(*bytes);
}

// An adapter's address and mask, read once for every row they are compared with.
struct TAdapterAddress {
    std::optional<std::uint32_t> IP;
    std::optional<std::uint32_t> Mask;
    // Points into the span given to ReadAdapters, so the vector it builds must not outlive that
    // span.
    const TNET_CARD* Card = nullptr;
};

std::vector<TAdapterAddress> ReadAdapters(std::span<const TNET_CARD> adapters)
{
    std::vector<TAdapterAddress> read;
    read.reserve(adapters.size());
    for (const TNET_CARD& card : adapters)
        read.push_back({Address(card.IPAddr), Mask(card.SubnetMask), &card});
    return read;
}

// The first adapter whose parsed address equals `address`, named by its description or, when that
// is empty, by its address text; empty when none matches. An adapter with an unreadable address
// holds nullopt, which never equals a word.
std::string AdapterWith(std::uint32_t address, std::span<const TAdapterAddress> adapters)
{
    for (const TAdapterAddress& a : adapters)
        if (a.IP == address)
            return a.Card->Description.empty() ? a.Card->IPAddr : a.Card->Description;
    return {};
}

bool Reaches(const TDevInfo& device, std::span<const TAdapterAddress> adapters)
{
    const std::optional<std::uint32_t> ip = Address(device.IP);
    if (!ip)
        return false;
    const std::optional<std::uint32_t> mask = Mask(device.SubMask);
    for (const TAdapterAddress& a : adapters) {
        if (!a.IP || !a.Mask)
            continue;
        const bool deviceInAdapterSubnet = (*ip & *a.Mask) == (*a.IP & *a.Mask);
        const bool adapterInDeviceSubnet = !mask || (*ip & *mask) == (*a.IP & *mask);
        if (deviceInAdapterSubnet && adapterInDeviceSubnet)
            return true;
    }
    return false;
}

} // namespace

bool IsReachable(const TDevInfo& device, std::span<const TNET_CARD> adapters)
{
    return Reaches(device, ReadAdapters(adapters));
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
    const std::vector<TAdapterAddress> read = ReadAdapters(adapters);
    std::unordered_map<std::uint32_t, std::vector<std::size_t>> byAddress;
    byAddress.reserve(list.Count());
    for (std::size_t row = 0; row < list.Count(); ++row) {
        const TDevInfo& d = list.At(row);
        TRowMarks& m = marks[row];
        m.Reachable = Reaches(d, read);
        if (sightings != nullptr)
            m.TickAddresses = sightings->AddressesInOneTick(d.Mac);
        // Only readable, non-zero addresses are grouped and looked up among the adapters; any
        // other row keeps SameIPRows at 0 and an empty SameIPAdapter.
        if (const std::optional<std::uint32_t> ip = Address(d.IP)) {
            byAddress[*ip].push_back(row);
            m.SameIPAdapter = AdapterWith(*ip, read);
        }
    }
    // Rows were pushed in ascending order, so each group and the MACs it names follow display
    // order. Example: rows 2, 5, 7 and 9 share an address; row 5 gets SameIPRows 3 and the MACs of
    // rows 2, 7 and 9.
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
    // The own row is matched by trimmed MAC text compared exactly, so a MAC written in another
    // case or with other separators counts as another device.
    const std::string_view own = TrimView(ownMac);
    for (const TListedAddress& other : listed) {
        // Only the first other device holding the address is kept; the adapter is checked whatever
        // that search found.
        if (TrimView(other.Mac) == own || Address(other.IP) != address)
            continue;
        clash.DeviceMac = other.Mac;
        clash.DeviceName = other.Name;
        break;
    }
    clash.Adapter = AdapterWith(*address, ReadAdapters(adapters));
    return clash;
}

} // namespace ipcam
