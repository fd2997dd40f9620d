#include "ui/export.h"

namespace ipcam {

std::string ExportMac(std::string_view mac)
{
    std::string out;
    out.reserve(mac.size());
    for (const char c : mac) {
        if (c == '-')
            continue;
        if (c == ' ')
            out.push_back('0');
        else
            out.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c);
    }
    return out;
}

std::string ExportLines(const TDeviceList& list)
{
    std::string out;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        const TDevInfo& d = list.At(i);
        out += std::to_string(i + 1);
        out += '\t';
        out += FamilyCaption(d.DevType);
        out += '\t';
        out += d.Name;
        out += '\t';
        out += d.IP;
        out += '\t';
        out += std::to_string(d.HttpPort);
        out += '\t';
        // An ONVIF row's MAC text is its key; the MAC shown is the neighbour table's, if any.
        out += d.DevType == DeviceFamily::dfOnvif ? d.MacKey : ExportMac(d.Mac);
        out += "\r\n";
    }
    return out;
}

} // namespace ipcam
