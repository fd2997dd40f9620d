#pragma once
// The simulated devices' state, in one place: the devices themselves (mutable, so that a
// settings command can change what a device answers afterwards), the address pool the lab gave
// the device namespace, and the log of commands that did not match what a device expects.

#include "sim_device.h"

#include <QHostAddress>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace ipcam::devsim {

// A command that reached a device (or a family) but did not match what it expects.
struct TMismatch {
    int Device = -1; // index, or -1 when no single device was meant
    TFamily Family = TFamily::Zebrin;
    QString What;
};

class TSimDevices {
public:
    TSimDevices(std::vector<TSimDevice> devices, std::vector<QHostAddress> addressPool);

    int Count() const { return static_cast<int>(FDevices.size()); }
    const TSimDevice& At(int index) const { return FDevices[static_cast<std::size_t>(index)]; }
    // Indices of the family's devices, in file order.
    const std::vector<int>& OfFamily(TFamily family) const;
    std::optional<int> FindByMac(TFamily family, const TMacBytes& mac) const;

    const std::vector<QHostAddress>& AddressPool() const { return FAddressPool; }
    // Whether a device may move to `address`: the device namespace holds the pool's addresses
    // and the devices' own addresses as the file gave them, and no others.
    bool MayMoveTo(const QHostAddress& address) const;

    // The one place where a settings command changes a device: every later answer carries it.
    void ApplySettings(int index, const TSettingsChange& change);

    void NoteMismatch(TMismatch mismatch);
    const std::vector<TMismatch>& Mismatches() const { return FMismatches; }
    // Called with every mismatch as it is noted (the log writes it out).
    void SetMismatchSink(std::function<void(const TMismatch&)> sink) { FMismatchSink = std::move(sink); }

private:
    TSimDevice& Mutable(int index) { return FDevices[static_cast<std::size_t>(index)]; }

    std::vector<TSimDevice> FDevices;
    std::map<TFamily, std::vector<int>> FByFamily;
    std::vector<QHostAddress> FAddressPool;
    QSet<quint32> FHeldAddresses; // the pool and the devices' first addresses
    std::vector<TMismatch> FMismatches;
    std::function<void(const TMismatch&)> FMismatchSink;
};

} // namespace ipcam::devsim
