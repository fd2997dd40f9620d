// The simulator's client modes against plain sockets on loopback: the IPREPLY round trip and
// its time-out, and the bounded, repeatable flood.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QProcess>
#include <QUdpSocket>

#include <memory>
#include <vector>

namespace {

// Runs the binary named by IPCAM_DEVSIM and hands the caller a raw pointer, which each test wraps
// in a unique_ptr. If the start fails, that is recorded as a test failure, but the process object
// is still returned.
QProcess* StartDevsim(const QStringList& arguments)
{
    auto* process = new QProcess;
    process->start(IPCAM_DEVSIM, arguments);
    EXPECT_TRUE(process->waitForStarted(10000));
    return process;
}

// Receives datagrams until `count` have come or `waitMs` has passed.
std::vector<QByteArray> Receive(QUdpSocket& socket, std::size_t count, int waitMs)
{
    std::vector<QByteArray> out;
    QElapsedTimer clock;
    clock.start();
    // Waits up to 50 ms only when nothing is queued. The inner loop then drains every pending
    // datagram, so the result can hold more than `count`.
    while (out.size() < count && clock.elapsed() < waitMs) {
        if (!socket.hasPendingDatagrams())
            socket.waitForReadyRead(50);
        while (socket.hasPendingDatagrams())
            out.push_back(socket.receiveDatagram().data());
    }
    return out;
}

TEST(DevsimClient, IpReplyPrintsTheAnswerAndItsRoundTrip)
{
    QUdpSocket finder;
    ASSERT_TRUE(finder.bind(QHostAddress::LocalHost, 0));
    std::unique_ptr<QProcess> client(StartDevsim(
        {"--ipreply", QString("127.0.0.1:%1").arg(finder.localPort()), "--bind", "127.0.0.1", "--timeout-ms", "5000"}));
    ASSERT_TRUE(finder.waitForReadyRead(5000));
    const QNetworkDatagram asked = finder.receiveDatagram();
    EXPECT_EQ(asked.data(), QByteArray("IPREPLY"));
    finder.writeDatagram("IPREPLY" + asked.senderAddress().toString().toLatin1(), asked.senderAddress(),
                         static_cast<quint16>(asked.senderPort()));
    ASSERT_TRUE(client->waitForFinished(10000));
    EXPECT_EQ(client->exitCode(), 0);
    // The client's whole standard output is read as one JSON object.
    const QJsonObject line = QJsonDocument::fromJson(client->readAllStandardOutput()).object();
    EXPECT_EQ(line.value("answer").toString(), "IPREPLY127.0.0.1");
    EXPECT_EQ(line.value("address").toString(), "127.0.0.1");
    EXPECT_GE(line.value("rtt_ms").toDouble(), 0.0);
}

TEST(DevsimClient, IpReplyWithoutAnswerEndsWithOne)
{
    QUdpSocket silent;
    ASSERT_TRUE(silent.bind(QHostAddress::LocalHost, 0));
    std::unique_ptr<QProcess> client(StartDevsim(
        {"--ipreply", QString("127.0.0.1:%1").arg(silent.localPort()), "--bind", "127.0.0.1", "--timeout-ms", "300"}));
    // An answer that is only the 7 bytes does not count.
    ASSERT_TRUE(silent.waitForReadyRead(5000));
    const QNetworkDatagram asked = silent.receiveDatagram();
    silent.writeDatagram("IPREPLY", asked.senderAddress(), static_cast<quint16>(asked.senderPort()));
    ASSERT_TRUE(client->waitForFinished(10000));
    // With no usable answer within its 300 ms limit, the client ends with code 1.
    EXPECT_EQ(client->exitCode(), 1);
}

TEST(DevsimClient, FloodSendsTheCountAndRepeatsWithTheSameSeed)
{
    QUdpSocket target;
    ASSERT_TRUE(target.bind(QHostAddress::LocalHost, 0));
    // The process runs to its end before the test reads anything, so all 40 datagrams of up to 300
    // bytes wait in this 1 MiB buffer meanwhile.
    target.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 1 << 20);
    const auto flood = [&target](const char* seed) {
        std::unique_ptr<QProcess> client(StartDevsim({"--flood", QString("127.0.0.1:%1").arg(target.localPort()),
                                                      "--count", "40", "--seed", seed, "--max-size", "300",
                                                      "--bind", "127.0.0.1"}));
        EXPECT_TRUE(client->waitForFinished(10000));
        EXPECT_EQ(client->exitCode(), 0);
        return Receive(target, 40, 3000);
    };
    const std::vector<QByteArray> first = flood("7");
    ASSERT_EQ(first.size(), 40u);
    for (const QByteArray& d : first)
        EXPECT_LE(d.size(), 300);
    // The same seed must give the same datagrams byte for byte and in the same order, and another
    // seed must give a different sequence.
    EXPECT_EQ(flood("7"), first);
    EXPECT_NE(flood("8"), first);
    // Each flood was drained by exactly 40 reads, so any datagram still arriving here would be one
    // beyond the count.
    EXPECT_TRUE(Receive(target, 1, 200).empty()); // nothing beyond the count
}

TEST(DevsimClient, FloodRefusesAnUnboundedCount)
{
    // A count of 1000001 is refused with exit code 2.
    std::unique_ptr<QProcess> client(
        StartDevsim({"--flood", "127.0.0.1:9", "--count", "1000001", "--bind", "127.0.0.1"}));
    ASSERT_TRUE(client->waitForFinished(10000));
    EXPECT_EQ(client->exitCode(), 2);
}

} // namespace
