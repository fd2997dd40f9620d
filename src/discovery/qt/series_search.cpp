/*
 * Runs one series search. Start binds and sends, and each batch of received datagrams goes to the
 * receive callback. A single-shot wait timer is restarted after every batch and every timeout, and
 * Stop ends the search once FWaits timeouts have fired.
 */
#include "discovery/qt/series_search.h"

namespace ipcam {

TSeriesSearch::TSeriesSearch(int waitMs, int waits, TReceive receive, QObject* parent)
    : QObject(parent), FWaits(waits), FReceive(std::move(receive))
{
    FWait.setSingleShot(true);
    FWait.setInterval(waitMs);
    connect(&FWait, &QTimer::timeout, this, &TSeriesSearch::WaitTimedOut);
    connect(&FSocket, &QUdpSocket::readyRead, this, &TSeriesSearch::ReadPending);
}

bool TSeriesSearch::Start(const QHostAddress& bindAddress, quint16 localPort, const TSend& send)
{
    if (!FSocket.bind(bindAddress, localPort, QAbstractSocket::DontShareAddress))
        return false;
    // The socket is closed again when the send fails, so a later Start can bind the same port.
    if (!send(FSocket)) {
        FSocket.close();
        return false;
    }
    FRunning = true;
    FTimeouts = 0;
    FWait.start();
    return true;
}

void TSeriesSearch::Stop()
{
    if (!FRunning)
        return;
    FRunning = false;
    FWait.stop();
    FSocket.close();
    emit Finished();
}

void TSeriesSearch::ReadPending()
{
    // A bounded batch per notification keeps the event loop turning under a flood.
    for (int i = 0; i < 256 && FRunning && FSocket.hasPendingDatagrams(); ++i) {
        const QNetworkDatagram datagram = FSocket.receiveDatagram();
        FReceive(datagram, FSocket);
    }
    if (FRunning)
        FWait.start(); // a new wait starts after every datagram
}

void TSeriesSearch::WaitTimedOut()
{
    // FTimeouts returns to zero only in Start, so timeouts add up across the run. A datagram
    // restarts the current wait but keeps the count: with 10 waits of 30 ms and no answer, Stop
    // comes after about 300 ms.
    if (++FTimeouts >= FWaits)
        Stop();
    else
        FWait.start();
}

} // namespace ipcam
