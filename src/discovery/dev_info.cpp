/*
 * Maps a family number to the caption of its list row, and decides whether a new answer changes
 * what that row shows.
 */
#include "discovery/dev_info.h"

namespace ipcam {

std::string_view FamilyCaption(std::int32_t family)
{
    // Any number outside the enumeration, and dfNone, falls through to the empty caption. Some
    // captions are shared: SQ610 and CTP both show "E", and Hisi and the 0x10 0x10 family both
    // show "H".
    switch (static_cast<DeviceFamily>(family)) {
    case DeviceFamily::dfSQ610: return "E";
    case DeviceFamily::dfZebrin: return "M";
    case DeviceFamily::dfMOI: return "F";
    case DeviceFamily::dfUiv2: return "F1";
    case DeviceFamily::dfHisi: return "H";
    case DeviceFamily::dfCTP: return "E";
    case DeviceFamily::dfHDS: return "V";
    case DeviceFamily::dfPraxo: return "F2";
    case DeviceFamily::dfBin6801: return "H";
    case DeviceFamily::dfT352: return "T";
    case DeviceFamily::dfHDSQV: return "C";
    case DeviceFamily::dfTolvenix: return "NAS";
    case DeviceFamily::dfOnvif: return "ONVIF";
    case DeviceFamily::dfNone: break;
    }
    return {};
}

bool SameListedFields(const TDevInfo& a, const TDevInfo& b)
{
    // Fields such as Mac, DevId, AuthUser, Age, SeenOn and RawReply are not compared, so a change
    // in them alone does not rewrite the row. For ONVIF rows, MacKey and the announcement identity
    // are compared too.
    return a.IP == b.IP && a.Name == b.Name && a.HttpPort == b.HttpPort && a.DevType == b.DevType
        && a.SubMask == b.SubMask && a.Gateway == b.Gateway && a.Dns1 == b.Dns1 && a.Dns2 == b.Dns2
        && a.DataPort == b.DataPort && a.IPMode == b.IPMode && a.DdnsUser == b.DdnsUser
        && a.DdnsPassword == b.DdnsPassword && a.Version == b.Version && a.DdnsServer == b.DdnsServer
        // An ONVIF row also shows its neighbour-table MAC and keeps its scopes.
        && (a.DevType != DeviceFamily::dfOnvif || (a.MacKey == b.MacKey && a.Onvif == b.Onvif));
}

} // namespace ipcam
