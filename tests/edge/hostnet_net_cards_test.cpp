// The inventory reads its texts from the paths it is given and runs the `ip` tool it is given.
// The interfaces are this machine's own, only read.
#include "hostnet/qt/net_cards.h"

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkInterface>
#include <QTemporaryDir>

#include <optional>

#include <gtest/gtest.h>

namespace ipcam {
namespace {

// The interface name and IPv4 address as Qt sees them; the fake route table and `ip` output are
// built from them, so the inventory's cards can be matched against them.
struct TFirstAddress {
    QString Interface;
    QString IP;
};

// The first IPv4 address of an interface that is up and is not the loopback, if there is one.
std::optional<TFirstAddress> FirstAddress()
{
    // The first match in allInterfaces() order wins, and only addresses whose protocol is IPv4
    // count.
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
        if (!nic.flags().testFlag(QNetworkInterface::IsUp) || nic.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : nic.addressEntries())
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                return TFirstAddress{nic.name(), entry.ip().toString()};
    }
    return std::nullopt;
}

class NetCards : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        const auto first = FirstAddress();
        // Without such an adapter, no route line or address line can be written that the inventory
        // would match, so the test is skipped rather than failed.
        if (!first)
            GTEST_SKIP() << "this machine has no IPv4 adapter besides the loopback";
        FFirst = *first;
        // A single route line for the first interface carries a gateway; the card on that
        // interface must report it as the address checked below, and cards on any other interface
        // must report none.
        FPaths.RouteTable = Write("route", "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\n"
                                  + FFirst.Interface.toUtf8() + "\t00000000\t281E140A\t0003\t0\t0\t0\t00000000\n");
        // resolv.conf names only a local stub, so the servers the cards report must come from the
        // upstream file.
        FPaths.ResolvConf = Write("resolv.conf", "nameserver 127.0.0.53\noptions edns0\n");
        FPaths.UpstreamResolvConf = Write("upstream.conf", "nameserver 10.9.9.1\nnameserver 10.9.9.2\n");
    }

    // Creates or truncates the file in the temporary folder and returns its full path. With
    // program set, the file is made owner-executable, so a shell script can stand in for `ip`.
    QString Write(const QString& name, const QByteArray& bytes, bool program = false)
    {
        QFile file(FDir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        if (program)
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return file.fileName();
    }

    QTemporaryDir FDir;
    TFirstAddress FFirst;
    THostNetPaths FPaths;
};

TEST_F(NetCards, ReadsTheGivenRouteTableResolverFilesAndAddressList)
{
    // The script prints one address line in `ip`'s one-line form, marked dynamic, for the first
    // interface's address only.
    FPaths.IpProgram = Write("ip", "#!/bin/sh\necho '2: " + FFirst.Interface.toUtf8() + "    inet " + FFirst.IP.toUtf8()
                                       + "/24 scope global dynamic " + FFirst.Interface.toUtf8()
                                       + "\\       valid_lft 300sec preferred_lft 300sec'\n",
                             true);
    const std::vector<TNET_CARD> cards = GetNetCards(FPaths);
    ASSERT_FALSE(cards.empty());
    bool sawFirst = false;
    for (const TNET_CARD& card : cards) {
        SCOPED_TRACE(card.Description + " " + card.IPAddr);
        const bool onFirst = card.ConnectionName == FFirst.Interface.toStdString();
        const bool isFirst = onFirst && card.IPAddr == FFirst.IP.toStdString();
        sawFirst = sawFirst || isFirst;
        EXPECT_EQ(card.DnsAddr1, "10.9.9.1"); // the stub's upstream list
        EXPECT_EQ(card.DnsAddr2, "10.9.9.2");
        EXPECT_EQ(card.GatewayAddr, onFirst ? "10.20.30.40" : "");
        // DHCP is reported only for the address listed as dynamic. Other addresses, even on the
        // same interface, must report it off.
        EXPECT_EQ(card.DhcpEnabled, isFirst);
    }
    EXPECT_TRUE(sawFirst);
}

TEST_F(NetCards, AnIpToolThatIsMissingOrHangsMarksNoAddressDynamic)
{
    // Two tools that give nothing: a path that does not exist, and a script that sleeps for 30 s.
    for (const QString& program : {FDir.filePath("missing-ip"), Write("ip", "#!/bin/sh\nexec sleep 30\n", true)}) {
        SCOPED_TRACE(program.toStdString());
        FPaths.IpProgram = program;
        QElapsedTimer clock;
        clock.start();
        const std::vector<TNET_CARD> cards = GetNetCards(FPaths);
        // The 15 s bound is only met if GetNetCards stops waiting for the tool well before the 30
        // s sleep ends.
        EXPECT_LT(clock.elapsed(), 15000);
        ASSERT_FALSE(cards.empty());
        // Without usable tool output, no card may claim DHCP, though the cards themselves are
        // still listed.
        for (const TNET_CARD& card : cards)
            EXPECT_FALSE(card.DhcpEnabled) << card.IPAddr;
    }
}

} // namespace
} // namespace ipcam
