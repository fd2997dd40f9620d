#pragma once
// The engine on loopback: every address is 127.0.0.1, every port a free one, and each family's
// device port is a socket of the test. Nothing is broadcast or multicast.

#include "discovery/device_list.h"
#include "discovery/qt/discovery_engine.h"

#include <QByteArray>
#include <QNetworkDatagram>
#include <QTest>
#include <QUdpSocket>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ipcam::test {

inline quint16 FreePort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

// A socket standing in for the devices of one port: answers each datagram it receives with
// what `answer` returns (nothing for an empty result), and keeps what it received.
class TFakeDevicePort : public QObject {
public:
    using TAnswer = std::function<std::vector<QByteArray>(const QByteArray&)>;
    TFakeDevicePort()
    {
        Socket.bind(QHostAddress::LocalHost, 0);
        QObject::connect(&Socket, &QUdpSocket::readyRead, this, [this] {
            while (Socket.hasPendingDatagrams()) {
                const QNetworkDatagram d = Socket.receiveDatagram();
                Received.push_back(d.data());
                if (Answer)
                    for (const QByteArray& reply : Answer(d.data()))
                        Socket.writeDatagram(reply, d.senderAddress(), static_cast<quint16>(d.senderPort()));
            }
        });
    }
    quint16 Port() const { return Socket.localPort(); }
    QUdpSocket Socket;
    TAnswer Answer;
    std::vector<QByteArray> Received;
};

struct TLoopbackEngine {
    TLoopbackEngine()
    {
        Settings.BindAddress = QHostAddress(QHostAddress::LocalHost);
        Settings.BroadcastTargets = {QHostAddress(QHostAddress::LocalHost)};
        Settings.MulticastGroup = QHostAddress(QHostAddress::LocalHost); // a unicast stand-in
        Settings.MulticastPort = FreePort();
        for (auto& port : Settings.StartPorts)
            port = FreePort();
        Settings.Server6Port = FreePort();
        Settings.Ports.CommaText = Comma.Port();
        Settings.Ports.Sq610 = Sq610.Port();
        Settings.Ports.Moi = Moi.Port();
        Settings.Ports.Uicam = Uicam.Port();
        Settings.Ports.Ctp = Ctp.Port();
        Settings.Ports.Bin6801 = Bin6801.Port();
        Settings.Ports.Hds = Hds.Port();
        Settings.Ports.Series = Series.Port();
        Settings.Ports.SeriesLocal = FreePort();
        Settings.TickMs = 1000;
        // The WS-Discovery search, when a test turns it on: a free port, unicast to the loopback.
        Settings.OnvifGroup = QHostAddress(QHostAddress::LocalHost);
        Settings.OnvifPort = FreePort();
        Settings.OnvifLocalPort = 0;
    }
    void Start()
    {
        Engine = std::make_unique<TDiscoveryEngine>(List, Settings);
        Started = Engine->StartListeners();
    }
    bool WaitFor(const std::function<bool()>& condition, int ms = 3000) { return QTest::qWaitFor(condition, ms); }

    TFakeDevicePort Comma, Sq610, Moi, Uicam, Ctp, Bin6801, Hds, Series;
    TEngineSettings Settings;
    TDeviceList List;
    std::unique_ptr<TDiscoveryEngine> Engine;
    bool Started = false;
};

} // namespace ipcam::test
