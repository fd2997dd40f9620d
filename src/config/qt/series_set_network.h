#pragma once
// The camera-series settings exchange: the request broadcast from a socket of its own bound to
// the series' port, then answers read until one says success or refusal, or until 30 ms pass
// without a datagram. Blocking: run it off the user-interface thread.

#include "discovery/probes.h"
#include "discovery/qt/broadcast.h"

#include <QHostAddress>

namespace ipcam {

struct TSeriesExchange {
    QHostAddress BindAddress = QHostAddress(QHostAddress::AnyIPv4);
    quint16 Port = 8600;
    int WaitMs = 30;
    TBroadcastRoute Route;
    QString ViaAdapter;
};

// True only when the device answered with success.
bool SeriesSetNetwork(const TBytes& request, const TSeriesExchange& exchange);

} // namespace ipcam
