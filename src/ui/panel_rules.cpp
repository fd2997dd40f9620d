#include "ui/panel_rules.h"

namespace ipcam {

TPanelRules PanelRulesFor(DeviceFamily family)
{
    using F = DeviceFamily;
    TPanelRules r;
    r.NameEditable = family != F::dfMOI && family != F::dfUiv2;
    // An ONVIF device tells no address mode: none is shown, so its address stays in view.
    r.ModeShown = family != F::dfMOI && family != F::dfOnvif;
    r.PppoeOffered = family != F::dfUiv2 && family != F::dfHDS && family != F::dfBin6801 && family != F::dfT352
        && family != F::dfOnvif;
    r.DnsModeShown = family != F::dfSQ610 && family != F::dfOnvif;
    r.SecondDnsEnabled = family != F::dfMOI && family != F::dfHisi;
    r.UpgradeShown = family == F::dfMOI || family == F::dfUiv2 || family == F::dfT352;
    return r;
}

} // namespace ipcam
