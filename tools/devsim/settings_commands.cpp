/*
 * Routes a datagram that Recognise took for a settings command to the reader for its family's
 * command layout. ZEBRIN has two readers, chosen by prefix: "ZEBRINQUERY,3," goes to
 * ReadZebrinCommand3, and every other command, such as "ZEBRINQUERY,1,", goes to the comma reader
 * that TOLVENIX also uses. HDS and HDS_QV share one reader.
 */
#include "settings_commands.h"

#include "settings_fields.h"

namespace ipcam::devsim {

TSettingsReading ReadSettingsCommand(const TSimDevices& devices, TFamily family, QByteArrayView datagram)
{
    switch (family) {
    case TFamily::Sq610: return ReadSq610Settings(devices, datagram);
    case TFamily::Zebrin:
        return datagram.startsWith("ZEBRINQUERY,3,") ? ReadZebrinCommand3(devices, datagram)
                                                     : ReadCommaSettings(devices, family, datagram);
    case TFamily::Praxo: return ReadPraxoCommand(devices, datagram);
    case TFamily::Tolvenix: return ReadCommaSettings(devices, family, datagram);
    case TFamily::Moi: return ReadMoiSettings(devices, datagram);
    case TFamily::Uiv2: return ReadUispSettings(devices, datagram);
    case TFamily::Ctp: return ReadCtpSettings(devices, datagram);
    case TFamily::Hds:
    case TFamily::HdsQv: return ReadHdsSettings(devices, family, datagram);
    case TFamily::Bin6801: return ReadBin6801Settings(devices, datagram);
    case TFamily::Series: return ReadSeriesSettings(devices, datagram);
    // The ONVIF case breaks out to the default reading, which names no device (Device -1) and
    // lists no problems.
    case TFamily::Onvif: break; // takes no settings over UDP
    }
    return {};
}

} // namespace ipcam::devsim
