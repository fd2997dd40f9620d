/*
 * Converts between the series link, held as plain strings, and the Qt broadcast route of
 * QHostAddress values. Each field is converted in turn, and the order of the targets and adapters
 * is kept both ways.
 */
#include "cgi/qt/series_link.h"

namespace ipcam {

TSeriesLink SeriesLinkOf(const QHostAddress& bindAddress, const TBroadcastRoute& route, const QString& viaAdapter)
{
    TSeriesLink link;
    link.BindAddress = bindAddress.toString().toStdString();
    for (const QHostAddress& target : route.Targets)
        link.Targets.push_back(target.toString().toStdString());
    for (const TSearchAdapter& a : route.Adapters)
        link.Adapters.push_back({a.InterfaceIndex, a.Name.toStdString(), a.Address.toString().toStdString(),
                                 a.Broadcast.toString().toStdString()});
    link.ViaAdapter = viaAdapter.toStdString();
    return link;
}

// Only the targets and adapters come back. Callers such as SetNetwork read the bind address, the
// via adapter and the other link fields straight from the link.
TBroadcastRoute BroadcastRouteOf(const TSeriesLink& link)
{
    TBroadcastRoute route;
    // A text QHostAddress cannot parse becomes a null address, not an error.
    for (const std::string& target : link.Targets)
        route.Targets.append(QHostAddress(QString::fromStdString(target)));
    for (const TSeriesAdapter& a : link.Adapters) {
        TSearchAdapter adapter;
        adapter.InterfaceIndex = a.InterfaceIndex;
        adapter.Name = QString::fromStdString(a.Name);
        adapter.Address = QHostAddress(QString::fromStdString(a.Address));
        adapter.Broadcast = QHostAddress(QString::fromStdString(a.Broadcast));
        route.Adapters.append(adapter);
    }
    return route;
}

} // namespace ipcam
