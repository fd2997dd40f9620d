#pragma once
// The server loop: one UDP socket per family port, each datagram handed to the devices of the
// families that listen there, and their answers sent from each device's own address.

#include "device_behaviour.h"
#include "sim_devices.h"
#include "sim_log.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QObject>
#include <QSet>
#include <QUdpSocket>

#include <map>
#include <memory>
#include <random>
#include <vector>

namespace ipcam::devsim {

inline const QHostAddress kHdsGroup{QStringLiteral("239.255.255.250")};
constexpr quint16 kHdsGroupPort = 8002;

struct TServerOptions {
    QHostAddress Bind = QHostAddress(QHostAddress::AnyIPv4);
    bool Multicast = true;    // join 239.255.255.250 on the HDS port, allow answers to the group
    int AnswerSpreadMs = 0;   // each answer waits a random time below this
    quint32 Seed = 1;
};

class TSimServer : public QObject {
    Q_OBJECT
public:
    TSimServer(TSimDevices& devices, std::map<TFamily, quint16> ports, TSimLog& log, TServerOptions options,
               QObject* parent = nullptr);

    // Binds every family's socket; on failure says why.
    bool Start(QString& error);
    // The port each family actually listens on (a port given as 0 is the one the system chose).
    std::map<TFamily, quint16> BoundPorts() const;
    // Devices whose address this host does not hold: their answers leave from the socket's.
    int DevicesWithoutOwnAddress() const { return FWithoutOwnAddress; }

    // Every ONVIF device sends its Hello (joining) or Bye (leaving) to the WS-Discovery group.
    void Announce(bool hello);

    qint64 Received() const { return FReceived; }
    qint64 Sent() const { return FSent; }

private:
    struct TListener {
        QUdpSocket Socket;
        quint16 Port = 0;
        std::vector<TFamily> Families;
    };

    void ReadPending(TListener& listener);
    void Dispatch(TListener& listener, const QNetworkDatagram& datagram);
    void Send(TListener& listener, const TAnswer& answer, const QHostAddress& to, quint16 toPort);

    TSimDevices& FDevices;
    std::map<TFamily, quint16> FPorts;
    TSimLog& FLog;
    TServerOptions FOptions;
    std::vector<std::unique_ptr<TListener>> FListeners;
    QSet<quint32> FLocalAddresses;
    int FWithoutOwnAddress = 0;
    std::mt19937 FRandom;
    qint64 FReceived = 0;
    qint64 FSent = 0;
};

} // namespace ipcam::devsim
