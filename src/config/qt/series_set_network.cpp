#include "config/qt/series_set_network.h"

#include "config/binary_commands.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

namespace ipcam {

bool SeriesSetNetwork(const TBytes& request, const TSeriesExchange& exchange)
{
    QUdpSocket socket;
    // A failure to bind is not checked: the request still goes out, from a port of the system's.
    socket.bind(exchange.BindAddress, exchange.Port, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint);
    const QByteArray data(reinterpret_cast<const char*>(request.data()), static_cast<qsizetype>(request.size()));
    if (!SendBroadcastVia(socket, data, exchange.Port, exchange.Route, exchange.ViaAdapter))
        return false;
    // Every datagram starts a new wait; the request itself comes back and is skipped.
    while (socket.waitForReadyRead(exchange.WaitMs)) {
        while (socket.hasPendingDatagrams()) {
            const QByteArray answer = socket.receiveDatagram().data();
            const SetNetworkAnswer verdict = CheckSetNetworkAnswer(
                std::span(reinterpret_cast<const std::uint8_t*>(answer.constData()), static_cast<std::size_t>(answer.size())));
            if (verdict != SetNetworkAnswer::NotAnAnswer)
                return verdict == SetNetworkAnswer::Accepted;
        }
    }
    return false;
}

} // namespace ipcam
