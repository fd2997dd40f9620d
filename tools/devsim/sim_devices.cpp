/*
 * Holds the device list together with two indexes built once in the constructor: each family's
 * device indices, and the set of IPv4 addresses a device may move to. Settings changes edit
 * devices in place but never rebuild either index. The held set therefore keeps the addresses the
 * file gave, and family membership is fixed. Each mismatch is appended to a log and passed on to
 * an optional sink.
 */
#include "sim_devices.h"

namespace ipcam::devsim {

TSimDevices::TSimDevices(std::vector<TSimDevice> devices, std::vector<QHostAddress> addressPool)
    : FDevices(std::move(devices)), FAddressPool(std::move(addressPool))
{
    // An empty list is created for every family, so OfFamily's at() does not throw for a family
    // with no devices.
    for (const TFamily family : kAllFamilies)
        FByFamily[family];
    for (int i = 0; i < Count(); ++i) {
        FByFamily[At(i).Family].push_back(i);
        // Only the address from the file is recorded. A later move through ApplySettings neither
        // adds nor removes entries.
        FHeldAddresses.insert(At(i).IP.toIPv4Address());
    }
    for (const QHostAddress& a : FAddressPool)
        FHeldAddresses.insert(a.toIPv4Address());
}

const std::vector<int>& TSimDevices::OfFamily(TFamily family) const
{
    return FByFamily.at(family);
}

std::optional<int> TSimDevices::FindByMac(TFamily family, const TMacBytes& mac) const
{
    for (const int i : OfFamily(family))
        if (At(i).MacBytes == mac)
            return i;
    return std::nullopt;
}

bool TSimDevices::MayMoveTo(const QHostAddress& address) const
{
    // Any address that is not IPv4 is refused before the set lookup.
    return address.protocol() == QAbstractSocket::IPv4Protocol && FHeldAddresses.contains(address.toIPv4Address());
}

void TSimDevices::ApplySettings(int index, const TSettingsChange& change)
{
    TSimDevice& d = Mutable(index);
    // Only the fields the change carries are overwritten; an empty optional leaves the device's
    // value as it is.
    const auto set = [](auto& field, const auto& value) {
        if (value)
            field = *value;
    };
    set(d.IP, change.IP);
    set(d.SubMask, change.SubMask);
    set(d.Gateway, change.Gateway);
    set(d.Dns1, change.Dns1);
    set(d.Dns2, change.Dns2);
    set(d.DnsAuto, change.DnsAuto);
    set(d.HttpPort, change.HttpPort);
    set(d.Name, change.Name);
    set(d.Mode, change.Mode);
    set(d.DdnsUser, change.DdnsUser);
    set(d.DdnsPassword, change.DdnsPassword);
    set(d.DdnsServer, change.DdnsServer);
    set(d.OuterPortFlag, change.OuterPortFlag);
}

void TSimDevices::NoteMismatch(TMismatch mismatch)
{
    FMismatches.push_back(mismatch);
    // The sink receives the stored element, so it sees the same record that Mismatches() returns
    // later.
    if (FMismatchSink)
        FMismatchSink(FMismatches.back());
}

} // namespace ipcam::devsim
