#pragma once
// Sends a planned apply: the family's datagrams from the right socket to the right address,
// after the right pause, through the adapter the device was seen on; the library's and the
// camera series' exchanges off the user-interface thread. After a success the device's row
// goes and a new search starts, as the Find button does.

#include "config/apply.h"

namespace ipcam {

class IT352Series;
class TDeviceList;
class TDiscoveryEngine;

struct TApplyResult {
    ApplyOutcome Outcome = ApplyOutcome::Ok; // a refusal before anything was sent
    bool Sent = false;     // handed to the network (the library and the camera series: accepted)
    TDevInfo Edited;       // the record that was sent
};

class TApplyRunner {
public:
    // `series` takes the camera series' settings and must outlive the runner; none: the engine's
    // camera-series object.
    TApplyRunner(TDiscoveryEngine& engine, TDeviceList& list, IT352Series* series = nullptr);

    // `account` is the dialog's answer, none when it was cancelled or none was asked.
    TApplyResult Send(const TApplyPlan& plan, const TDevInfo& found, const TDevInfo& edited,
                      const std::optional<TAccount>& account);

private:
    bool SendDatagrams(const TApplyPlan& plan, const TApplySend& send, const TDevInfo& found);

    TDiscoveryEngine& FEngine;
    TDeviceList& FList;
    IT352Series& FSeries;
};

} // namespace ipcam
