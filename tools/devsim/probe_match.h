#pragma once
// Recognising what a received datagram is for one family: its search probe, a follow-up
// request of the 0x10 0x10 exchange, a settings command, or something else. Settings commands
// are only recognised here by their first bytes; settings_commands.* reads them.

#include "sim_device.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace ipcam::devsim {

enum class TMessageKind {
    None,            // nothing this family knows
    Search,          // the family's search probe, byte for byte
    Bin6801SettingsRequest, // 0x0F12
    Bin6801DdnsRequest,     // 0x0F0F
    Settings,        // a settings command, or another command that names a device
    Malformed,       // looks like the family's message but is not laid out as one
};

struct TRecognised {
    TMessageKind Kind = TMessageKind::None;
    QString Note;        // why a datagram is Malformed
    QByteArray ClientId; // HDS search: the 36 characters after "Client-ID:"
};

TRecognised Recognise(TFamily family, QByteArrayView datagram);

// A short name for the log: "ZEBRIN search", "BIN6801 0x0F12 request", ...
QString KindName(TFamily family, TMessageKind kind);

} // namespace ipcam::devsim
