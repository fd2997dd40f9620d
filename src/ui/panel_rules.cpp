#include "ui/panel_rules.h"

namespace ipcam {

TPanelRules PanelRulesFor(DeviceFamily family)
{
    using F = DeviceFamily;
    TPanelRules r;
    r.NameEditable = family != F::dfMOI && family != F::dfUiv2;
    r.ModeShown = family != F::dfMOI;
    r.PppoeOffered = family != F::dfUiv2 && family != F::dfHDS && family != F::dfBin6801 && family != F::dfT352;
    r.DnsModeShown = family != F::dfSQ610;
    r.SecondDnsEnabled = family != F::dfMOI && family != F::dfHisi;
    r.UpgradeShown = family == F::dfMOI || family == F::dfUiv2 || family == F::dfT352;
    return r;
}

} // namespace ipcam
