// The platform layer's interface list read beside Qt's on this machine (only read): the same
// adapters with the same flags, hardware addresses and IPv4 addresses, so that the search goes
// out through the adapters it went through before.
#include "hostnet/qt/platform.h"

#include <QNetworkInterface>

#include <gtest/gtest.h>

namespace ipcam {
namespace {

TEST(PlatformInterfaces, AgreeWithQtsInterfaceList)
{
    const std::vector<TAdapterInfo> adapters = platform::Interfaces();
    const auto interfaces = QNetworkInterface::allInterfaces();
    ASSERT_FALSE(interfaces.isEmpty());
    EXPECT_EQ(adapters.size(), static_cast<std::size_t>(interfaces.size()));
    for (const QNetworkInterface& nic : interfaces) {
        SCOPED_TRACE(nic.name().toStdString());
        const TAdapterInfo* found = nullptr;
        for (const TAdapterInfo& a : adapters)
            if (a.Index == nic.index())
                found = &a;
        ASSERT_NE(found, nullptr);
        const auto flags = nic.flags();
        EXPECT_EQ(found->Name, nic.name().toStdString());
        EXPECT_EQ(found->Up, flags.testFlag(QNetworkInterface::IsUp));
        EXPECT_EQ(found->Running, flags.testFlag(QNetworkInterface::IsRunning));
        EXPECT_EQ(found->Loopback, flags.testFlag(QNetworkInterface::IsLoopBack));
        EXPECT_EQ(found->CanBroadcast, flags.testFlag(QNetworkInterface::CanBroadcast));
        const QByteArray hardware = QByteArray::fromHex(nic.hardwareAddress().toLatin1().replace(':', QByteArray()));
        EXPECT_EQ(found->HardwareAddress, std::vector<std::uint8_t>(hardware.cbegin(), hardware.cend()));
        std::vector<TAdapterAddress> expected;
        for (const QNetworkAddressEntry& entry : nic.addressEntries()) {
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            expected.push_back({entry.ip().toString().toStdString(), entry.netmask().toString().toStdString(),
                                found->CanBroadcast ? entry.broadcast().toString().toStdString() : std::string(),
                                false});
        }
        EXPECT_EQ(found->Addresses, expected);
    }
}

} // namespace
} // namespace ipcam
