#pragma once
// Sending a broadcast so that it reaches every segment: the limited broadcast leaves through
// the default route's interface only, so one copy goes out through each adapter.

#include "discovery/qt/host_interfaces.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QUdpSocket>

namespace ipcam {

// Where a broadcast goes: through these adapters, or (tests) to these addresses instead.
struct TBroadcastRoute {
    QList<QHostAddress> Targets;
    QList<TSearchAdapter> Adapters;
};

// Through every adapter of the route, or only the one whose address is `viaAdapter` when
// that is one of them. True when a copy left.
bool SendBroadcastVia(QUdpSocket& socket, const QByteArray& data, quint16 port, const TBroadcastRoute& route,
                      const QString& viaAdapter = {});

} // namespace ipcam
