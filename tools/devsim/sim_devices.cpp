#include "sim_devices.h"

namespace ipcam::devsim {

TSimDevices::TSimDevices(std::vector<TSimDevice> devices, std::vector<QHostAddress> addressPool)
    : FDevices(std::move(devices)), FAddressPool(std::move(addressPool))
{
    for (const TFamily family : kAllFamilies)
        FByFamily[family];
    for (int i = 0; i < Count(); ++i)
        FByFamily[At(i).Family].push_back(i);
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

bool TSimDevices::InPool(const QHostAddress& address) const
{
    for (const QHostAddress& a : FAddressPool)
        if (a.isEqual(address))
            return true;
    return false;
}

void TSimDevices::NoteMismatch(TMismatch mismatch)
{
    FMismatches.push_back(mismatch);
    if (FMismatchSink)
        FMismatchSink(FMismatches.back());
}

} // namespace ipcam::devsim
