// The engine's part in the WS-Discovery search: started with the first cycle that has the
// option on, one probe per cycle, closed when the option goes off or the engine shuts down.

#include "discovery/qt/discovery_engine.h"
#include "discovery/qt/onvif_search.h"

namespace ipcam {

void TDiscoveryEngine::SetOnvif(bool on)
{
    FSettings.Onvif = on;
    if (!on)
        FOnvif.reset();
}

void TDiscoveryEngine::ProbeOnvif()
{
    if (FClosed || !FSettings.Onvif)
        return;
    if (!FOnvif) {
        auto search = std::make_unique<TOnvifSearch>(FList, FSettings, this);
        if (!search->Start(FAdapters))
            return; // no socket this cycle; the next one tries again
        connect(search.get(), &TOnvifSearch::DeviceMerged, this, &TDiscoveryEngine::DeviceMerged);
        FOnvif = std::move(search);
    }
    FOnvif->Probe(FAdapters);
}

} // namespace ipcam
