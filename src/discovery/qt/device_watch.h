#pragma once
// Keeps the sightings of every device the engine merges (first and last time seen, addresses
// answered within one tick), with the clock of this PC. The window and the command-line tool
// read them for the list's marks and the export.

#include "discovery/sightings.h"

#include <QObject>

#include <functional>

namespace ipcam {

class TDiscoveryEngine;

class TDeviceWatch final : public QObject {
    Q_OBJECT
public:
    // Follows `engine`'s merges and ticks; the engine and its list must outlive the watch.
    // `clock` gives the time of each merge and tick (none: Now).
    explicit TDeviceWatch(TDiscoveryEngine& engine, std::function<double()> clock = {}, QObject* parent = nullptr);

    const TSightings& Sightings() const { return FSightings; }
    // Seconds since the epoch, as recordings write time.
    static double Now();

signals:
    // Some device's addresses within one tick may have changed: marks should be read again.
    void Changed();

private:
    void Check();

    std::function<double()> FClock;
    TSightings FSightings;
    std::uint64_t FGeneration = 0;
};

} // namespace ipcam
