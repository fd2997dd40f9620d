#pragma once
// What the details panel lets the user edit for a device of each family.

#include "discovery/dev_info.h"

namespace ipcam {

struct TPanelRules {
    bool NameEditable = true;     // MO_I and uiv2 devices show their name read-only
    bool ModeShown = true;        // MO_I devices have no address-mode chooser
    bool PppoeOffered = true;     // uiv2, HDS, 0x10 0x10 and camera-series devices have no PPPoE entry
    bool DnsModeShown = true;     // SQ610 devices have no DNS-mode buttons
    bool SecondDnsEnabled = true; // MO_I devices and video servers have no second DNS server
    bool UpgradeShown = false;    // MO_I, uiv2 and camera-series devices can be upgraded from the panel

    bool operator==(const TPanelRules&) const = default;
};

TPanelRules PanelRulesFor(DeviceFamily family);

} // namespace ipcam
