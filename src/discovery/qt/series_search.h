#pragma once
// One cycle's camera-series search: its own socket on the series port, the "DH" search request,
// and the answers collected until ten waits of 30 ms have passed without one.

#include "discovery/probes.h"

#include <QHostAddress>
#include <QList>
#include <QNetworkDatagram>
#include <QObject>
#include <QTimer>
#include <QUdpSocket>

#include <functional>

namespace ipcam {

class TSeriesSearch final : public QObject {
    Q_OBJECT
public:
    using TSend = std::function<bool(QUdpSocket&)>;
    using TReceive = std::function<void(const QNetworkDatagram&, QUdpSocket&)>;

    TSeriesSearch(int waitMs, int waits, TReceive receive, QObject* parent = nullptr);

    // Binds the local port and sends through `send`; false (nothing sent) when the port is taken.
    bool Start(const QHostAddress& bindAddress, quint16 localPort, const TSend& send);
    bool IsRunning() const { return FRunning; }
    void Stop();

signals:
    void Finished();

private:
    void ReadPending();
    void WaitTimedOut();

    QUdpSocket FSocket;
    QTimer FWait;
    int FWaits;
    int FTimeouts = 0;
    bool FRunning = false;
    TReceive FReceive;
};

} // namespace ipcam
