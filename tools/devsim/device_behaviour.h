#pragma once
// What the simulated devices of one family do with a datagram that reached their port: who
// answers, with which bytes, and where to. No I/O here; the server sends the answers.

#include "probe_match.h"
#include "sim_devices.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

namespace ipcam::devsim {

struct TAnswer {
    int Device = -1;
    QByteArray Bytes;
    bool ToGroup = false; // to 239.255.255.250:8002 instead of the sender
};

struct THandled {
    TMessageKind Kind = TMessageKind::None;
    QString Note;
    std::vector<TAnswer> Answers;
};

THandled HandleDatagram(TSimDevices& devices, TFamily family, QByteArrayView datagram);

} // namespace ipcam::devsim
