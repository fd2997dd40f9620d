/*
 * Feeds every merge and tick of the engine into the sightings, stamped with the injected clock,
 * and emits Changed only when the sightings' generation has moved.
 */
#include "discovery/qt/device_watch.h"

#include "discovery/qt/discovery_engine.h"

#include <QDateTime>

namespace ipcam {

TDeviceWatch::TDeviceWatch(TDiscoveryEngine& engine, std::function<double()> clock, QObject* parent)
    : QObject(parent), FClock(clock ? std::move(clock) : std::function<double()>(&TDeviceWatch::Now))
{
    TDeviceList& list = engine.List();
    connect(&engine, &TDiscoveryEngine::RecordMerged, this, [this](const TDevInfo& record) {
        FSightings.Seen(record, FClock());
        Check();
    });
    connect(&engine, &TDiscoveryEngine::Ticked, this, [this, &list](int) {
        FSightings.Tick(list, FClock());
        Check();
    });
}

double TDeviceWatch::Now() { return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

void TDeviceWatch::Check()
{
    // Changed fires once per generation step, not once per merge or tick.
    if (FSightings.Generation() == FGeneration)
        return;
    FGeneration = FSightings.Generation();
    emit Changed();
}

} // namespace ipcam
