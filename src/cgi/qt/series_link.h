#pragma once
// The camera series' link (cgi/t352_series.h) written from and read back into the search
// engine's own terms: its bind address, its broadcast route and the adapter a device was seen on.

#include "cgi/t352_series.h"
#include "discovery/qt/broadcast.h"

#include <QHostAddress>
#include <QString>

namespace ipcam {

TSeriesLink SeriesLinkOf(const QHostAddress& bindAddress, const TBroadcastRoute& route, const QString& viaAdapter = {});
TBroadcastRoute BroadcastRouteOf(const TSeriesLink& link);

} // namespace ipcam
