/*
 * Exercises the discovery engine on loopback. Each test builds a TLoopbackEngine whose device
 * ports are fake sockets and starts its listeners. It then either runs SearchCycle and checks the
 * probes each port received, or writes replies straight to the listener and multicast ports and
 * checks the device list. The tests cover which probes each cycle sends, the IPREPLY echo,
 * per-socket size limits, the three-step Bin6801 exchange, the series search, listener port
 * fallback, exclusive multicast binding, timer-driven aging and robustness against random
 * datagrams. Replies are merged asynchronously, so every check waits with WaitFor or qWait.
 */
#include "discovery/qt/discovery_engine.h"

#include "discovery/qt/find_hisi.h"
#include "discovery/qt/udp_endpoint.h"
#include "engine_fixture.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace ipcam {
namespace {

using test::TLoopbackEngine;

// Builds a comma-separated reply for the given MAC and IP. spare fills the field before the final
// ",2", which is where the oversize test inserts its padding.
QByteArray ZebrinReply(const QByteArray& mac, const QByteArray& ip, const QByteArray& spare = "spare")
{
    return "ZEBRINREPLY,x," + mac + "," + ip + ",80,255.255.255.0,127.0.0.254,cam,,,,0,1,2,3,0,0,1,,," + spare + ",2";
}

TEST(DiscoveryEngine, ProbesEveryFamilyAndListsTheAnswersWithTheirArrivalAddress)
{
    TLoopbackEngine lab;
    lab.Comma.Answer = [](const QByteArray& probe) -> std::vector<QByteArray> {
        if (probe == "ZEBRINQUERY,0")
            return {ZebrinReply("00-00-00-00-00-01", "127.0.0.1")};
        if (probe == "TOLVENIXQUERY,0")
            return {"TOLVENIXREPLY,x,000000000002,127.0.0.2,80,m,g,nas,,,,0,0,1,,,V1"};
        return {};
    };
    lab.Ctp.Answer = [](const QByteArray& probe) -> std::vector<QByteArray> {
        if (!probe.startsWith("SEARCH * CTP/1.0"))
            return {};
        return {"REPLY * CTP/1.0\r\n-ip 127.0.0.3\r\n-mac 00:00:00:00:00:03\r\n"};
    };
    lab.Hds.Answer = [](const QByteArray& probe) -> std::vector<QByteArray> {
        if (!probe.startsWith("SEARCH * HDS/1.0"))
            return {};
        return {"HDS/1.0 200 OK\r\nIP=127.0.0.4\r\nMAC=00-00-00-00-00-04\r\n"};
    };
    lab.Start();
    ASSERT_TRUE(lab.Started);
    // Cycle 0 sends every family's probe, including the ZEBRIN and PRAXO queries that cycle 1
    // omits.
    lab.Engine->SearchCycle(0, false);
    // Four rows are expected: two from the comma port, one CTP and one HDS.
    ASSERT_TRUE(lab.WaitFor([&] { return lab.List.Count() == 4; }));
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(lab.List.At(i).IP, "127.0.0." + std::to_string(i + 1));
        EXPECT_EQ(lab.List.At(i).SeenOn, "127.0.0.1");
    }
    EXPECT_EQ(lab.List.SelectedIndex(), 0u); // the first answer selected the first row

    // Every probe reached its port, byte for byte, and the HDS search went out twice, as a
    // broadcast and through the multicast sender, byte-identical.
    EXPECT_EQ(lab.Comma.Received, (std::vector<QByteArray>{"ZEBRINQUERY,0", "PRAXOQUERY,0", "IPQUERY", "TOLVENIXQUERY,0"}));
    ASSERT_EQ(lab.Sq610.Received.size(), 1u);
    EXPECT_EQ(lab.Sq610.Received[0].size(), 256);
    ASSERT_EQ(lab.Moi.Received.size(), 1u);
    EXPECT_EQ(lab.Moi.Received[0].size(), 27);
    EXPECT_EQ(lab.Uicam.Received, std::vector<QByteArray>{"uicam query"});
    EXPECT_EQ(lab.Bin6801.Received, (std::vector<QByteArray>{QByteArray("\x10\x10\x01\x0F\0\0\0\0", 8)}));
    ASSERT_EQ(lab.Hds.Received.size(), 2u);
    EXPECT_EQ(lab.Hds.Received[0], lab.Hds.Received[1]);
    EXPECT_TRUE(lab.Hds.Received[0].contains(QByteArray::fromStdString("Client-ID:" + lab.Engine->ClientId() + "\r\n")));
    // The series port receives only the four-byte search request.
    EXPECT_EQ(lab.Series.Received, std::vector<QByteArray>{QByteArray("DH\x01\x01", 4)});

    // Cycle 1 carries no ZEBRIN or PRAXO query.
    lab.Comma.Received.clear();
    lab.Engine->SearchCycle(1, false);
    ASSERT_TRUE(lab.WaitFor([&] { return lab.Comma.Received.size() >= 2; }));
    // The short wait after two probes arrive gives any extra probe time to show up before the
    // exact comparison.
    QTest::qWait(50);
    EXPECT_EQ(lab.Comma.Received, (std::vector<QByteArray>{"IPQUERY", "TOLVENIXQUERY,0"}));
}

// A bare IPREPLY on the first listener is answered with IPREPLY followed by the local address.
// IPREPLYX on the second listener gets no answer and adds no row.
TEST(DiscoveryEngine, AnswersABareIpReplyAndParsesLongerOnes)
{
    TLoopbackEngine lab;
    lab.Start();
    QUdpSocket peer;
    ASSERT_TRUE(peer.bind(QHostAddress::LocalHost, 0));
    peer.writeDatagram("IPREPLY", QHostAddress::LocalHost, lab.Settings.StartPorts[0]);
    ASSERT_TRUE(lab.WaitFor([&] { return peer.hasPendingDatagrams(); }));
    EXPECT_EQ(peer.receiveDatagram().data(), "IPREPLY127.0.0.1");
    peer.writeDatagram("IPREPLYX", QHostAddress::LocalHost, lab.Settings.StartPorts[1]);
    QTest::qWait(100);
    EXPECT_FALSE(peer.hasPendingDatagrams());
    EXPECT_EQ(lab.List.Count(), 0u);
}

TEST(DiscoveryEngine, DatagramsLongerThanTheirBufferAreDroppedWhole)
{
    TLoopbackEngine lab;
    lab.Start();
    QUdpSocket peer;
    peer.bind(QHostAddress::LocalHost, 0);
    const auto padded = [](const QByteArray& mac, qsizetype size) {
        QByteArray reply = ZebrinReply(mac, "127.0.0.9", "");
        // The padding goes before the last comma, so the final field survives. The totals come out
        // exactly at 1024 and 1025 bytes.
        reply.insert(reply.lastIndexOf(','), QByteArray(size - reply.size(), 'p'));
        return reply;
    };
    // The listener accepts 1024 bytes; the next datagram is one byte over.
    peer.writeDatagram(padded("A-1024", 1024), QHostAddress::LocalHost, lab.Settings.StartPorts[0]);
    peer.writeDatagram(padded("A-1025", 1025), QHostAddress::LocalHost, lab.Settings.StartPorts[0]);
    const auto hds = [](const QByteArray& mac, qsizetype size) {
        QByteArray reply = "HDS/1.0 200 OK\r\nIP=127.0.0.8\r\nMAC=" + mac + "\r\nX=";
        return reply + QByteArray(size - reply.size(), 'p');
    };
    // The multicast port accepts 8192 bytes; the next datagram is one byte over.
    peer.writeDatagram(hds("H-8192", 8192), QHostAddress::LocalHost, lab.Settings.MulticastPort);
    peer.writeDatagram(hds("H-8193", 8193), QHostAddress::LocalHost, lab.Settings.MulticastPort);
    // The listener's limit is 1024 even for an HDS answer.
    peer.writeDatagram(hds("H-1025", 1025), QHostAddress::LocalHost, lab.Settings.StartPorts[0]);
    // The two in-limit replies are awaited, then 100 ms lets any oversized reply arrive before
    // counting.
    ASSERT_TRUE(lab.WaitFor([&] { return lab.List.Count() >= 2; }));
    QTest::qWait(100);
    EXPECT_TRUE(lab.List.IndexOfMac("A-1024").has_value());
    EXPECT_TRUE(lab.List.IndexOfMac("H-8192").has_value());
    EXPECT_EQ(lab.List.Count(), 2u);
}

// Walks a three-step exchange. The search answer triggers a request to which the fake replies with
// the 160-byte settings block: IP text at offset 8, MAC at 96, "10.1" at 136. That triggers a DDNS
// request answered with the 400-byte block carrying the same MAC and the server name at 142.
TEST(DiscoveryEngine, CompletesTheBin6801Exchange)
{
    TLoopbackEngine lab;
    QByteArray settings(160, '\0');
    settings.replace(0, 8, QByteArray("\x10\x10\x12\x8F\x00\x00\x80\x00", 8));
    settings.replace(8, 9, "127.0.0.6");
    settings.replace(96, 6, QByteArray("\x00\x0A\x0B\x0C\x0D\x0E", 6));
    settings.replace(136, 4, "10.1");
    QByteArray ddns(400, '\0');
    ddns.replace(0, 8, QByteArray("\x10\x10\x0F\x8F\x00\x00\x80\x01", 8));
    ddns.replace(96, 6, QByteArray("\x00\x0A\x0B\x0C\x0D\x0E", 6));
    ddns.replace(142, 9, "d.example");
    lab.Bin6801.Answer = [&](const QByteArray& request) -> std::vector<QByteArray> {
        // Reads the command little-endian from request bytes 2 and 3; for example, bytes 0x01 and
        // 0x0F give 0x0F01.
        const auto command = static_cast<unsigned char>(request[2]) | static_cast<unsigned char>(request[3]) << 8;
        if (command == 0x0F01)
            return {QByteArray("\x10\x10\x01\x8F\x00\x00\x84\x00", 8) + QByteArray(132, 'q')};
        if (command == 0x0F12)
            return {settings};
        if (command == 0x0F0F)
            return {ddns};
        return {};
    };
    lab.Start();
    lab.Engine->SearchCycle(1, false);
    // A DdnsServer value shows all three answers were merged into the one row.
    ASSERT_TRUE(lab.WaitFor([&] { return lab.List.Count() == 1 && lab.List.At(0).DdnsServer == "d.example"; }));
    EXPECT_EQ(lab.List.At(0).IP, "127.0.0.6");
    ASSERT_EQ(lab.Bin6801.Received.size(), 3u);
    // 136 bytes is an 8-byte header plus 128 bytes copied from the search answer.
    EXPECT_EQ(lab.Bin6801.Received[1].size(), 136);
    EXPECT_EQ(lab.Bin6801.Received[1].mid(8), QByteArray(128, 'q')); // bytes 12 to 139 of the answer
    // The third request carries bytes 8 to 135 of the settings answer after its header.
    EXPECT_EQ(lab.Bin6801.Received[2].mid(8), settings.mid(8, 128));
}

// Builds a 1024-byte series answer: a four-byte header, the IP text at offset 4, and a six-byte
// MAC at offset 84, of which the caller chooses only the last byte.
QByteArray SeriesAnswer(const QByteArray& ip, char lastMacByte)
{
    QByteArray a(1024, '\0');
    a.replace(0, 4, QByteArray("DH\x01\x08", 4));
    a.replace(4, ip.size(), ip);
    a.replace(84, 6, QByteArray("\x00\x1A\x2B\x3C\x4D", 5) + lastMacByte);
    return a;
}

TEST(DiscoveryEngine, SeriesSearchListsCamerasAndSkipsACycleWhoseSocketIsTaken)
{
    TLoopbackEngine lab;
    lab.Settings.SeriesWaitMs = 10;
    lab.Series.Answer = [](const QByteArray& request) -> std::vector<QByteArray> {
        if (request != QByteArray("DH\x01\x01", 4))
            return {};
        return {SeriesAnswer("127.0.0.7", 0x01), SeriesAnswer("127.0.0.8", 0x02)};
    };
    lab.Start();
    lab.Engine->SearchCycle(1, false);
    ASSERT_TRUE(lab.WaitFor([&] { return lab.List.Count() == 2; }));
    // The binary MAC is listed as colon-separated uppercase hex.
    EXPECT_EQ(lab.List.At(0).Mac, "00:1A:2B:3C:4D:01");
    EXPECT_FALSE(lab.List.SelectedIndex().has_value()); // the series path selects nothing
    QTest::qWait(300); // the search ends after ten quiet waits

    QUdpSocket squatter;
    // Holding SeriesLocal makes the engine's series socket fail to bind in the next cycle.
    ASSERT_TRUE(squatter.bind(QHostAddress::LocalHost, lab.Settings.Ports.SeriesLocal));
    lab.Series.Received.clear();
    lab.Sq610.Received.clear();
    lab.Engine->SearchCycle(1, false);
    // A probe on the Sq610 port shows the cycle ran for the other families.
    ASSERT_TRUE(lab.WaitFor([&] { return !lab.Sq610.Received.empty(); }));
    QTest::qWait(50);
    EXPECT_TRUE(lab.Series.Received.empty()); // nothing sent for the family, the rest went on
}

TEST(DiscoveryEngine, ListenersMoveToTheNextFreePort)
{
    TLoopbackEngine lab;
    const quint16 start = lab.Settings.StartPorts[0];
    QUdpSocket other;
    // Occupies the first listener's wanted port so the engine has to move up one.
    ASSERT_TRUE(other.bind(QHostAddress::LocalHost, start));
    lab.Settings.StartPorts[1] = static_cast<quint16>(start + 1); // the second starts where the first moved
    lab.Start();
    // Each diagnostics line names the bound port followed by a comma, so ":port," tells which port
    // was taken.
    const QStringList diagnostics = lab.Engine->Diagnostics();
    EXPECT_TRUE(diagnostics[0].contains(QStringLiteral(":%1,").arg(start + 1))) << diagnostics[0].toStdString();
    EXPECT_TRUE(diagnostics[1].contains(QStringLiteral(":%1,").arg(start + 2))) << diagnostics[1].toStdString();

    const QList<TListenerPort> ports = lab.Engine->ListenerPorts();
    // Five listeners are reported, each with its wanted and bound port.
    ASSERT_EQ(ports.size(), 5);
    EXPECT_EQ(ports[0].Name, QStringLiteral("IdUDPServer1"));
    EXPECT_EQ(ports[0].Wanted, start);
    EXPECT_EQ(ports[0].Bound, start + 1);
    // The third listener's port was free, so it bound where it wanted.
    EXPECT_EQ(ports[2].Bound, ports[2].Wanted);

    QUdpSocket server;
    // BindFreePort, called directly, also skips the occupied start port.
    ASSERT_TRUE(BindFreePort(server, QHostAddress::LocalHost, start));
    EXPECT_NE(server.localPort(), start);
}

TEST(DiscoveryEngine, ASecondCopyCannotShareTheMulticastReceiversPort)
{
    TLoopbackEngine first;
    first.Start();
    ASSERT_TRUE(first.Started);
    EXPECT_EQ(first.Engine->MulticastSetup(), TMulticastSetup::Ready);

    // A second engine with the same ports: its listeners move on, its multicast receiver cannot.
    TDeviceList secondList;
    TDiscoveryEngine second(secondList, first.Settings);
    // StartListeners fails because the multicast receiver cannot bind, even though the listeners
    // found other ports.
    EXPECT_FALSE(second.StartListeners());
    EXPECT_EQ(second.MulticastSetup(), TMulticastSetup::PortUnavailable);
    // Not even a socket that asks to share it gets in.
    QUdpSocket sharing;
    // The first engine holds the multicast port exclusively, so even share-and-reuse flags cannot
    // bind it.
    EXPECT_FALSE(sharing.bind(QHostAddress::LocalHost, first.Settings.MulticastPort,
                              QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint));

    // The first copy still receives everything sent to the port.
    QUdpSocket peer;
    peer.writeDatagram("HDS/1.0 200 OK\r\nIP=127.0.0.9\r\nMAC=00-00-00-00-00-09\r\n", QHostAddress::LocalHost,
                       first.Settings.MulticastPort);
    EXPECT_TRUE(first.WaitFor([&] { return first.List.Count() == 1; }));

    first.Engine->Shutdown();
    TDiscoveryEngine third(secondList, first.Settings);
    // After Shutdown the port is released, and a new engine on the same settings starts.
    EXPECT_TRUE(third.StartListeners());
}

TEST(DiscoveryEngine, TicksRunCyclesAndAgeRowsOut)
{
    TLoopbackEngine lab;
    // 20 ms ticks let ten silent cycles pass within the five-second wait below.
    lab.Settings.TickMs = 20;
    lab.Start();
    QUdpSocket peer;
    peer.bind(QHostAddress::LocalHost, 0);
    peer.writeDatagram(ZebrinReply("00-00-00-00-00-0A", "127.0.0.10"), QHostAddress::LocalHost, lab.Settings.StartPorts[0]);
    ASSERT_TRUE(lab.WaitFor([&] { return lab.List.Count() == 1; }));
    lab.Engine->StartTimer();
    ASSERT_TRUE(lab.WaitFor([&] { return lab.List.Count() == 0; }, 5000)); // ten silent ticks
    // Aging out takes at least ten cycles.
    EXPECT_GE(lab.Engine->Cycle(), 10);
    lab.Engine->Shutdown();
    // Shutdown stops the timer, so Cycle no longer advances.
    EXPECT_FALSE(lab.Engine->TimerActive());
    const int cycle = lab.Engine->Cycle();
    peer.writeDatagram(ZebrinReply("00-00-00-00-00-0B", "127.0.0.11"), QHostAddress::LocalHost, lab.Settings.StartPorts[0]);
    QTest::qWait(100);
    EXPECT_EQ(lab.List.Count(), 0u); // nothing is merged after closing
    EXPECT_EQ(lab.Engine->Cycle(), cycle);
}

TEST(DiscoveryEngine, AFloodOfRandomDatagramsNeitherCrashesNorDelaysIpReply)
{
    TLoopbackEngine lab;
    lab.Start();
    QUdpSocket flood;
    flood.bind(QHostAddress::LocalHost, 0);
    // A fixed seed makes the flood the same on every run.
    QRandomGenerator random(99);
    const quint16 ports[] = {lab.Settings.StartPorts[0], lab.Settings.StartPorts[1], lab.Settings.StartPorts[4],
                             lab.Settings.MulticastPort};
    for (int i = 0; i < 3000; ++i) {
        // Lengths from 1 to 1099 bytes fall on both sides of the 1024-byte listener limit.
        QByteArray junk(static_cast<qsizetype>(random.bounded(1, 1100)), '\0');
        for (char& c : junk)
            c = static_cast<char>(random.bounded(256));
        if (i % 7 == 0)
            junk.replace(0, 2, QByteArray("\x10\x10", 2)); // the family with follow-ups
        // Spreads the datagrams over three listeners and the multicast port in turn.
        flood.writeDatagram(junk, QHostAddress::LocalHost, ports[i % 4]);
    }
    // A valid reply sent after the flood must still be merged.
    flood.writeDatagram(ZebrinReply("00-00-00-00-00-0C", "127.0.0.12"), QHostAddress::LocalHost, lab.Settings.StartPorts[0]);
    QUdpSocket peer;
    peer.bind(QHostAddress::LocalHost, 0);
    QElapsedTimer clock;
    clock.start();
    peer.writeDatagram("IPREPLY", QHostAddress::LocalHost, lab.Settings.StartPorts[0]);
    ASSERT_TRUE(lab.WaitFor([&] { return peer.hasPendingDatagrams(); }, 1000));
    // The IPREPLY answer must come back within a second despite the queued junk.
    EXPECT_LT(clock.elapsed(), 1000);
    ASSERT_TRUE(lab.WaitFor([&] { return lab.List.IndexOfMac("00-00-00-00-00-0C").has_value(); }));
}

} // namespace
} // namespace ipcam
