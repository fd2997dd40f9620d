#pragma once
// Reading the settings commands the simulated devices take. Each family's command is read with
// its own explicit offsets or line list: the reader finds the device the command names, checks
// every field against what that device expects, and says which settings the command sets. It
// changes nothing; the caller applies the change through TSimDevices::ApplySettings when the
// device takes the command.

#include "sim_devices.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace ipcam::devsim {

struct TSettingsReading {
    QString What;              // the command, for the log: "ZEBRIN settings", "HDS netconf", ...
    int Device = -1;           // the device the command names; -1 when it names no device here
    QStringList Problems;      // every way the command differs from what the device expects
    bool WrongAccount = false; // laid out well, but with an account other than the device's
    TSettingsChange Change;    // the settings the command sets
};

// Reads a datagram that Recognise() took for a settings command of `family`. A command that
// names no simulated device is left alone (it may be meant for a real one): Device stays -1
// and there are no problems, unless the command cannot name any device of the family at all.
TSettingsReading ReadSettingsCommand(const TSimDevices& devices, TFamily family, QByteArrayView datagram);

} // namespace ipcam::devsim
