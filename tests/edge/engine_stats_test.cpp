// The engine's counters on loopback: probes per family, answers merged, datagrams no reader
// took (not the engine's own), datagrams too long for their buffer, and the record of every
// merged answer handed on.
#include "discovery/qt/discovery_engine.h"

#include "engine_fixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace ipcam {
namespace {

using F = DeviceFamily;

const TFamilyCounts& Family(const TSearchStats& stats, F family)
{
    for (const TFamilyCounts& c : stats.Families)
        if (c.Family == family)
            return c;
    throw std::logic_error("family missing");
}

TEST(EngineStats, CountProbesAnswersAndWhatNoReaderTook)
{
    test::TLoopbackEngine lab;
    lab.Comma.Answer = [](const QByteArray& probe) -> std::vector<QByteArray> {
        if (probe != "ZEBRINQUERY,0")
            return {};
        return {"ZEBRINREPLY,x,00-00-00-00-00-01,127.0.0.1,80,255.255.255.0,127.0.0.254,cam,,,,0,1,2,3,0,0,1,,,s,2"};
    };
    lab.Start();
    ASSERT_TRUE(lab.Started);
    QSignalSpy merged(lab.Engine.get(), &TDiscoveryEngine::RecordMerged);
    lab.Engine->SearchCycle(0, false);
    ASSERT_TRUE(lab.WaitFor([&] { return lab.List.Count() == 1; }));
    ASSERT_EQ(merged.size(), 1);
    EXPECT_EQ(merged[0][0].value<TDevInfo>().Mac, "00-00-00-00-00-01");

    // From a stranger: two datagrams nobody reads and one longer than the listener's buffer.
    QUdpSocket stranger;
    ASSERT_TRUE(stranger.bind(QHostAddress::LocalHost, 0));
    const quint16 first = lab.Settings.StartPorts[0];
    stranger.writeDatagram("not an answer", QHostAddress::LocalHost, first);
    stranger.writeDatagram("IPREPLYX", QHostAddress::LocalHost, first);
    stranger.writeDatagram(QByteArray(1025, 'x'), QHostAddress::LocalHost, first);
    stranger.writeDatagram("IPREPLY", QHostAddress::LocalHost, first); // answered: read
    // The engine's own socket reaching its own listener is not counted.
    lab.Engine->BoundSocket(TEndpoint::IdUDPServer2)->writeDatagram("own", QHostAddress::LocalHost, first);
    ASSERT_TRUE(lab.WaitFor([&] { return stranger.hasPendingDatagrams(); })); // the IPREPLY answer came
    QTest::qWait(100);

    const TSearchStats stats = lab.Engine->Stats();
    EXPECT_EQ(Family(stats, F::dfZebrin), (TFamilyCounts{F::dfZebrin, 1, 1}));
    EXPECT_EQ(Family(stats, F::dfPraxo), (TFamilyCounts{F::dfPraxo, 1, 0}));
    EXPECT_EQ(Family(stats, F::dfHDS).ProbesSent, 2u); // broadcast and multicast
    EXPECT_EQ(Family(stats, F::dfT352).ProbesSent, 1u);
    EXPECT_EQ(Family(stats, F::dfHisi).ProbesSent, 0u); // no library search asked
    EXPECT_EQ(stats.SendErrors, 0u);
    ASSERT_EQ(stats.Listeners.size(), 8u);
    EXPECT_EQ(stats.Listeners[0], (TListenerCounts{"IdUDPServer1", first, first, 2, 1}));
    EXPECT_EQ(stats.Listeners[1].Unrecognised, 0u);
    EXPECT_EQ(stats.Listeners[5].Bound, lab.Settings.Server6Port); // bound by its first send
    EXPECT_EQ(stats.Listeners[6].Name, "IdIPMCastClient");
    EXPECT_EQ(stats.Listeners[6].Bound, lab.Settings.MulticastPort);
    EXPECT_EQ(stats.Listeners[7], (TListenerCounts{"SeriesSearch", lab.Settings.Ports.SeriesLocal,
                                                   lab.Settings.Ports.SeriesLocal, 0, 0}));
    EXPECT_TRUE(stats.Joins.empty()); // loopback stands in for the group: nothing to join
    EXPECT_TRUE(FirewallHintPorts(stats).empty()) << "no adapter: no hint";
}

} // namespace
} // namespace ipcam
