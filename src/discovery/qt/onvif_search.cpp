/*
 * Runs the WS-Discovery search on one UDP socket. Start binds the shared port, or any port as a
 * fallback, and joins the group once per interface. Probe sends a probe per interface, or to the
 * test targets. ReadPending parses each datagram and passes every announcement to ReceiveOnvif
 * against the device list, then emits the result. Stop sets FStopped, which ends reading and
 * handling even in the middle of a batch. A sender whose announcement asks for it gets one
 * directed probe.
 */
#include "discovery/qt/onvif_search.h"

#include "discovery/onvif.h"
#include "discovery/qt/onvif_reader.h"
#include "hostnet/qt/platform.h"
#include "util/qt/guid.h"
#include "util/text.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QVariant>

namespace ipcam {

namespace {

// This bounds how much a single notification reads.
constexpr int kBatch = 64;           // datagrams read per notification
// At this limit the set is cleared, so its memory stays bounded, and a sender that was forgotten
// may be probed once more.
constexpr int kMaxProbedSenders = 1024;
constexpr int kTimeToLive = 1;       // WS-Discovery stays on the segment

std::string NewMessageId()
{
    // The message id is "urn:uuid:" followed by the client id in lower case.
    return "urn:uuid:" + QString::fromStdString(NewClientId()).toLower().toStdString();
}

} // namespace

std::string PlatformNeighbourMac(const QString& address)
{
    const std::string ip = address.toStdString();
    // Only entries with a 6-byte hardware address match; with no match the MAC is empty.
    for (const TNeighbour& n : platform::NeighbourTable())
        if (n.IP == ip && n.HardwareAddress.size() == 6)
            return HexText(n.HardwareAddress);
    return {};
}

TOnvifSearch::TOnvifSearch(TDeviceList& list, const TEngineSettings& settings, QObject* parent,
                           TNeighbourLookup neighbours)
    : QObject(parent), FList(list), FSettings(settings), FNeighbours(std::move(neighbours))
{
    connect(&FSocket, &QUdpSocket::readyRead, this, &TOnvifSearch::ReadPending);
}

TOnvifSearch::~TOnvifSearch() { Stop(); }

bool TOnvifSearch::Start(const QList<TSearchAdapter>& adapters)
{
    FStopped = false;
    FAdapters = adapters;
    // Other WS-Discovery clients on the PC may hold the port too: share it.
    FHearsAnnouncements = FSocket.bind(FSettings.BindAddress, FSettings.OnvifLocalPort,
                                       QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint);
    // On any other port, probes go out and directed answers still return, but the group's Hello
    // and Bye are not heard, so FHearsAnnouncements stays false.
    if (!FHearsAnnouncements && !FSocket.bind(FSettings.BindAddress, 0))
        return false;
    FSocket.setSocketOption(QAbstractSocket::MulticastTtlOption, QVariant(kTimeToLive));
    FSocket.setSocketOption(QAbstractSocket::MulticastLoopbackOption, QVariant(1));
    const QHostAddress group = FSettings.OnvifGroup;
    // The group is joined only when the socket is bound to the shared port.
    if (FHearsAnnouncements && FSettings.Multicast && group.isMulticast()) {
        bool joined = false;
        if (adapters.isEmpty()) {
            joined = FSocket.joinMulticastGroup(group);
        } else {
            // An adapter with several addresses appears several times, so each interface index
            // joins only once. The result is true if any join succeeded.
            QList<int> done;
            for (const TSearchAdapter& a : adapters) {
                if (done.contains(a.InterfaceIndex))
                    continue;
                done.append(a.InterfaceIndex);
                joined = FSocket.joinMulticastGroup(group, QNetworkInterface::interfaceFromIndex(a.InterfaceIndex))
                    || joined;
            }
        }
        FHearsAnnouncements = joined;
    }
    return true;
}

void TOnvifSearch::Stop()
{
    FStopped = true;
    FSocket.close();
}

quint16 TOnvifSearch::LocalPort() const
{
    // Returns 0 when the socket is not bound.
    return FSocket.state() == QAbstractSocket::BoundState ? FSocket.localPort() : quint16{0};
}

bool TOnvifSearch::SendProbe(const QHostAddress& to, int interfaceIndex)
{
    const std::string probe = OnvifProbe(NewMessageId());
    const QByteArray data(probe.data(), static_cast<qsizetype>(probe.size()));
    // The outgoing interface is set before each multicast send so that every probe leaves through
    // its own interface. A unicast send leaves it unchanged.
    if (to.isMulticast() && interfaceIndex > 0)
        FSocket.setMulticastInterface(QNetworkInterface::interfaceFromIndex(interfaceIndex));
    // True only when the whole datagram was written.
    return FSocket.writeDatagram(data, to, FSettings.OnvifPort) == data.size();
}

bool TOnvifSearch::Probe(const QList<TSearchAdapter>& adapters)
{
    if (FStopped || FSocket.state() != QAbstractSocket::BoundState)
        return false;
    FAdapters = adapters;
    bool sent = false;
    // Tests outside a lab network probe these unicast addresses instead of the group.
    if (!FSettings.BroadcastTargets.isEmpty() || !FSettings.Multicast || !FSettings.OnvifGroup.isMulticast()) {
        for (const QHostAddress& target : FSettings.BroadcastTargets)
            sent = SendProbe(target, 0) || sent;
        return sent;
    }
    // With no adapters, one probe goes out on the system's default multicast interface.
    if (adapters.isEmpty())
        return SendProbe(FSettings.OnvifGroup, 0);
    QList<int> done;
    for (const TSearchAdapter& a : adapters) {
        if (done.contains(a.InterfaceIndex))
            continue;
        done.append(a.InterfaceIndex);
        sent = SendProbe(FSettings.OnvifGroup, a.InterfaceIndex) || sent;
    }
    return sent;
}

void TOnvifSearch::ReadPending()
{
    for (int i = 0; i < kBatch && !FStopped && FSocket.hasPendingDatagrams(); ++i) {
        const QNetworkDatagram datagram = FSocket.receiveDatagram();
        if (datagram.isValid())
            Handle(datagram);
    }
}

void TOnvifSearch::Handle(const QNetworkDatagram& datagram)
{
    const std::vector<TOnvifAnnouncement> announcements = ReadOnvifMessage(datagram.data());
    if (announcements.empty())
        return;
    // The sender is taken as IPv4, so an IPv4-mapped IPv6 sender gives its plain IPv4 text.
    const QHostAddress sender(datagram.senderAddress().toIPv4Address());
    const QString senderText = sender.toString();
    // Without a lookup function the MAC stays empty.
    const std::string mac = FNeighbours ? FNeighbours(senderText) : std::string();
    const std::string seenOn = ArrivalAddress(datagram, FAdapters).toStdString();
    bool probeSender = false;
    for (const TOnvifAnnouncement& a : announcements) {
        const TOnvifResult r = ReceiveOnvif(FList, a, mac, seenOn);
        probeSender = probeSender || r.ProbeSender;
        if (r.Merged)
            emit DeviceMerged(r.Inserted);
        if (r.Removed)
            emit DeviceRemoved();
        // A slot connected to the signals above may stop the search; the remaining announcements
        // are then dropped.
        if (FStopped)
            return;
    }
    // A sender the neighbour table does not know (a device known only from its multicast Hello):
    // one directed Probe, whose exchange lets the PC learn its hardware address.
    if (probeSender && !sender.isNull() && !FProbedSenders.contains(senderText)) {
        if (FProbedSenders.size() >= kMaxProbedSenders)
            FProbedSenders.clear();
        FProbedSenders.insert(senderText);
        SendProbe(sender, 0);
    }
}

} // namespace ipcam
