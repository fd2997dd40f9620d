// Feeds WS-Discovery messages through the reader (Qt's XML stream reader at the edge) and the
// core's rule for ONVIF rows, into one device list. Whatever the message, a listed row is an
// ONVIF row with a dotted address, a key made of the prefix and its reference, and a name
// without control characters; a Bye never removes a row of another family.

#include "discovery/onvif.h"
#include "discovery/qt/onvif_reader.h"
#include "util/address.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace {

// A row of another family whose MAC text reads like an ONVIF key, refreshed before each input.
void KeepFamilyRow(ipcam::TDeviceList& list)
{
    ipcam::TDevInfo camera;
    camera.DevType = ipcam::DeviceFamily::dfZebrin;
    camera.Mac = "onvif:urn:uuid:1";
    camera.IP = "10.0.0.1";
    list.AddOrUpdateDevice(camera);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray message(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::vector<ipcam::TOnvifAnnouncement> read = ipcam::ReadOnvifMessage(message);
    if (read.size() > ipcam::kOnvifMaxMatches)
        __builtin_trap();
    static ipcam::TDeviceList list;
    if (list.Count() > 64)
        list.ClearDeviceList();
    KeepFamilyRow(list);
    for (const ipcam::TOnvifAnnouncement& a : read) {
        if (a.XAddrs.size() > ipcam::kOnvifMaxXAddrs || a.Scopes.size() > ipcam::kOnvifMaxScopes)
            __builtin_trap();
        ipcam::ReceiveOnvif(list, a, "02AB00000001", "10.0.0.2");
    }
    bool familyRow = false;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        const ipcam::TDevInfo& d = list.At(i);
        if (d.DevType != ipcam::DeviceFamily::dfOnvif) {
            familyRow = true;
            continue;
        }
        if (!ipcam::ParseTypedAddress(d.IP) || !d.Onvif || d.Mac != ipcam::OnvifKey(d.Onvif->EndpointReference))
            __builtin_trap();
        for (const char c : d.Name)
            if (static_cast<unsigned char>(c) < 0x20)
                __builtin_trap();
    }
    if (!familyRow)
        __builtin_trap();
    return 0;
}
