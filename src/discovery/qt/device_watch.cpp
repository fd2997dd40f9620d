#include "discovery/qt/device_watch.h"

#include "discovery/qt/discovery_engine.h"

#include <QDateTime>

namespace ipcam {

TDeviceWatch::TDeviceWatch(TDiscoveryEngine& engine, QObject* parent) : QObject(parent)
{
    TDeviceList& list = engine.List();
    connect(&engine, &TDiscoveryEngine::RecordMerged, this, [this](const TDevInfo& record) {
        FSightings.Seen(record, Now());
        Check();
    });
    connect(&engine, &TDiscoveryEngine::Ticked, this, [this, &list](int) {
        FSightings.Tick(list, Now());
        Check();
    });
}

double TDeviceWatch::Now() { return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

void TDeviceWatch::Check()
{
    if (FSightings.Generation() == FGeneration)
        return;
    FGeneration = FSightings.Generation();
    emit Changed();
}

} // namespace ipcam
