/*
 * Binds one UDP socket per distinct family port. Each incoming datagram is offered to every family
 * on that socket, their answers are sent at once or after a random delay, and one log line is
 * written per datagram. Start must run before any traffic or Announce. It fills the listeners,
 * joins the multicast group and records the host's IPv4 addresses, which Send uses to decide
 * whether a device can answer from its own IP. The received and sent counters grow as datagrams
 * pass.
 */
#include "sim_server.h"

#include "onvif_answers.h"
#include "source_send.h"

#include <QJsonArray>
#include <QNetworkInterface>
#include <QTimer>

namespace ipcam::devsim {

TSimServer::TSimServer(TSimDevices& devices, std::map<TFamily, quint16> ports, TSimLog& log,
                       TServerOptions options, QObject* parent)
    : QObject(parent), FDevices(devices), FPorts(std::move(ports)), FLog(log), FOptions(std::move(options)),
      FRandom(FOptions.Seed)
{
}

bool TSimServer::Start(QString& error)
{
    // Families with the same port share a socket; a port of 0 gets a socket of its own.
    for (const TFamily family : kAllFamilies) {
        // at() throws if the ports map lacks a family, so the caller must supply a port for every
        // family in kAllFamilies.
        const quint16 port = FPorts.at(family);
        TListener* shared = nullptr;
        // A port of 0 never matches, so each such family gets its own socket on a port the system
        // chooses.
        for (const auto& l : FListeners)
            if (port != 0 && l->Port == port)
                shared = l.get();
        if (shared) {
            shared->Families.push_back(family);
            continue;
        }
        auto listener = std::make_unique<TListener>();
        listener->Families.push_back(family);
        // Not shared: a second simulator on the same port must fail rather than split the probes.
        if (!listener->Socket.bind(FOptions.Bind, port, QAbstractSocket::DontShareAddress)) {
            error = QString("cannot bind %1:%2 for %3: %4")
                        .arg(FOptions.Bind.toString())
                        .arg(port)
                        .arg(FamilyName(family), listener->Socket.errorString());
            return false;
        }
        // Reading the port back records the one actually bound, including a system-chosen port
        // when 0 was asked for; BoundPorts reports this value.
        listener->Port = listener->Socket.localPort();
        listener->Socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4 * 1024 * 1024);
        listener->Socket.setSocketOption(QAbstractSocket::MulticastTtlOption, 2);
        // With loopback off, the sockets do not receive their own multicast sends.
        listener->Socket.setSocketOption(QAbstractSocket::MulticastLoopbackOption, 0);
        // The raw pointer stays valid after the move because the listener lives on the heap inside
        // its unique_ptr.
        TListener* raw = listener.get();
        connect(&raw->Socket, &QUdpSocket::readyRead, this, [this, raw] { ReadPending(*raw); });
        FListeners.push_back(std::move(listener));
    }

    if (FOptions.Multicast) {
        for (const auto& l : FListeners) {
            // Sockets carrying ONVIF join the group as well, because WS-Discovery uses the same
            // group address.
            const bool hds = std::find(l->Families.begin(), l->Families.end(), TFamily::Hds) != l->Families.end()
                || std::find(l->Families.begin(), l->Families.end(), TFamily::HdsQv) != l->Families.end()
                || std::find(l->Families.begin(), l->Families.end(), TFamily::Onvif) != l->Families.end();
            if (hds && !l->Socket.joinMulticastGroup(kHdsGroup)) {
                error = QString("cannot join %1 on port %2: %3")
                            .arg(kHdsGroup.toString())
                            .arg(l->Port)
                            .arg(l->Socket.errorString());
                return false;
            }
        }
    }

    // A device answers from its own address only when this host holds it (the lab's device
    // namespace does) and the sockets listen on every address.
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            FLocalAddresses.insert(a.toIPv4Address());
    // A device counts as lacking its own address when the server binds one specific address, or
    // when the host does not hold the device's IP. Send applies the same test.
    const bool fromOwn = FOptions.Bind == QHostAddress(QHostAddress::AnyIPv4);
    for (int i = 0; i < FDevices.Count(); ++i)
        if (!fromOwn || !FLocalAddresses.contains(FDevices.At(i).IP.toIPv4Address()))
            ++FWithoutOwnAddress;
    return true;
}

std::map<TFamily, quint16> TSimServer::BoundPorts() const
{
    std::map<TFamily, quint16> out;
    for (const auto& l : FListeners)
        for (const TFamily family : l->Families)
            out[family] = l->Port;
    return out;
}

void TSimServer::ReadPending(TListener& listener)
{
    // Drains every queued datagram; an invalid one ends the loop early.
    while (listener.Socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = listener.Socket.receiveDatagram();
        if (!datagram.isValid())
            break;
        ++FReceived;
        Dispatch(listener, datagram);
    }
}

void TSimServer::Dispatch(TListener& listener, const QNetworkDatagram& datagram)
{
    const QByteArray bytes = datagram.data();
    QStringList kinds;
    QStringList notes;
    QJsonArray answered;
    // Every family on the socket sees the datagram, so several may answer the same one. A family
    // that returns None is left out of the kind list.
    for (const TFamily family : listener.Families) {
        THandled handled = HandleDatagram(FDevices, family, bytes);
        if (handled.Kind == TMessageKind::None)
            continue;
        kinds.append(KindName(family, handled.Kind));
        if (!handled.Note.isEmpty())
            notes.append(handled.Note);
        for (TAnswer& answer : handled.Answers) {
            answered.append(QString::fromUtf8(FDevices.At(answer.Device).Mac));
            const QHostAddress to = datagram.senderAddress();
            const quint16 toPort = static_cast<quint16>(datagram.senderPort());
            // The camera series waits only 30 ms for the answer to its settings request.
            if (FOptions.AnswerSpreadMs <= 0 || handled.Kind == TMessageKind::Settings) {
                Send(listener, answer, to, toPort);
                continue;
            }
            const int delay = std::uniform_int_distribution<int>(0, FOptions.AnswerSpreadMs - 1)(FRandom);
            // The lambda copies the answer and the destination. Tying the timer to this object
            // means it does not fire once the server is destroyed.
            QTimer::singleShot(delay, this, [this, &listener, answer, to, toPort] { Send(listener, answer, to, toPort); });
        }
    }

    // One line is written per datagram, even when no family recognised it; "kind" is then empty
    // and "answered" is an empty array. The line is written before any delayed answers leave.
    QJsonObject line;
    if (!datagram.destinationAddress().isNull())
        line["local"] = datagram.destinationAddress().toString();
    line["local_port"] = listener.Port;
    line["sender"] = datagram.senderAddress().toString();
    line["sender_port"] = datagram.senderPort();
    line["size"] = static_cast<int>(bytes.size());
    line["hex"] = QString::fromLatin1(bytes.toHex());
    line["kind"] = kinds.join(", ");
    if (!notes.isEmpty())
        line["note"] = notes.join("; ");
    line["answered"] = answered;
    FLog.Write(line);
}

void TSimServer::Send(TListener& listener, const TAnswer& answer, const QHostAddress& to, quint16 toPort)
{
    const TSimDevice& device = FDevices.At(answer.Device);
    // An answer marked for the group goes to the group only while multicast is on; otherwise it
    // goes back to the sender.
    const bool toGroup = answer.ToGroup && FOptions.Multicast;
    const QHostAddress destination = toGroup ? kHdsGroup : to;
    const quint16 destinationPort = toGroup ? kHdsGroupPort : toPort;
    const bool fromOwn = FOptions.Bind == QHostAddress(QHostAddress::AnyIPv4)
        && FLocalAddresses.contains(device.IP.toIPv4Address());
    // When the device has its own address, SendFrom uses the device IP as the source; otherwise
    // the socket's address is the source. A short write counts as a failure.
    const bool sent = fromOwn
        ? SendFrom(listener.Socket, answer.Bytes, device.IP, destination, destinationPort)
        : listener.Socket.writeDatagram(answer.Bytes, destination, destinationPort) == answer.Bytes.size();
    if (sent) {
        ++FSent;
        return;
    }
    // A failed send is logged with the device's MAC and the destination, and FSent is not
    // incremented.
    QJsonObject line;
    line["send_failed"] = QString::fromUtf8(device.Mac);
    line["to"] = QString("%1:%2").arg(destination.toString()).arg(destinationPort);
    FLog.Write(line);
}

void TSimServer::Announce(bool hello)
{
    // Does nothing when multicast is off or there are no ONVIF devices.
    if (!FOptions.Multicast || FDevices.OfFamily(TFamily::Onvif).empty())
        return;
    TListener* onvif = nullptr;
    for (const auto& l : FListeners)
        if (std::find(l->Families.begin(), l->Families.end(), TFamily::Onvif) != l->Families.end())
            onvif = l.get();
    if (!onvif)
        return;
    for (const int i : FDevices.OfFamily(TFamily::Onvif)) {
        const TSimDevice& d = FDevices.At(i);
        // Each ONVIF device sends one message to the group on the ONVIF port. ToGroup is false
        // because the destination is already given explicitly.
        Send(*onvif, TAnswer{i, hello ? OnvifHello(d) : OnvifBye(d), false}, kHdsGroup, kOnvifGroupPort);
    }
}

} // namespace ipcam::devsim
