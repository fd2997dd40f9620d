#pragma once
// The tests' side of a loopback exchange with the simulator.

#include <QByteArray>
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace ipcam::devsim::test {

// Sends one datagram to 127.0.0.1:`port` and collects answers until `count` have come or
// `waitMs` has passed.
inline std::vector<QByteArray> ExchangeOnLoopback(quint16 port, const QByteArray& datagram, std::size_t count,
                                                  int waitMs = 3000)
{
    QUdpSocket socket;
    EXPECT_TRUE(socket.bind(QHostAddress::LocalHost, 0));
    EXPECT_EQ(socket.writeDatagram(datagram, QHostAddress::LocalHost, port), datagram.size());
    std::vector<QByteArray> answers;
    QElapsedTimer clock;
    clock.start();
    while (answers.size() < count && clock.elapsed() < waitMs) {
        if (!socket.hasPendingDatagrams())
            socket.waitForReadyRead(static_cast<int>(std::max<qint64>(1, waitMs - clock.elapsed())));
        while (socket.hasPendingDatagrams())
            answers.push_back(socket.receiveDatagram().data());
    }
    return answers;
}

} // namespace ipcam::devsim::test
