#include "hostnet/qt/net_cards.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QProcess>
#include <QStandardPaths>

namespace ipcam {

#ifdef Q_OS_LINUX

namespace {

constexpr int kIpTimeoutMs = 3000;

std::string ReadText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

// The address list of `ip -o -4 addr show`; empty when the tool is missing, fails or hangs
// (then no address counts as dynamic).
std::string AddressList(const QString& ipProgram)
{
    QString program = ipProgram;
    if (program.isEmpty())
        program = QStandardPaths::findExecutable(QStringLiteral("ip"));
    if (program.isEmpty())
        program = QStandardPaths::findExecutable(QStringLiteral("ip"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                                                        QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
    if (program.isEmpty())
        return {};
    QProcess ip;
    ip.setProcessChannelMode(QProcess::SeparateChannels);
    ip.setStandardInputFile(QProcess::nullDevice());
    ip.setStandardErrorFile(QProcess::nullDevice());
    ip.start(program, {QStringLiteral("-o"), QStringLiteral("-4"), QStringLiteral("addr"), QStringLiteral("show")});
    if (!ip.waitForStarted(kIpTimeoutMs))
        return {};
    if (!ip.waitForFinished(kIpTimeoutMs)) {
        ip.kill();
        ip.waitForFinished(kIpTimeoutMs);
        return {};
    }
    if (ip.exitStatus() != QProcess::NormalExit || ip.exitCode() != 0)
        return {};
    return ip.readAllStandardOutput().toStdString();
}

// Wireless when the kernel shows a wireless extension for the interface, virtual when no
// hardware device stands behind it (veth, bridge, tunnel), otherwise wired.
TAdapterKind KindOf(const QString& sysClassNet, const QString& name)
{
    const QString base = sysClassNet + QLatin1Char('/') + name;
    if (QFileInfo::exists(base + QStringLiteral("/wireless")) || QFileInfo::exists(base + QStringLiteral("/phy80211")))
        return TAdapterKind::Wireless;
    if (!QFileInfo::exists(base + QStringLiteral("/device")))
        return TAdapterKind::Virtual;
    return TAdapterKind::Wired;
}

std::vector<std::uint8_t> HardwareBytes(const QString& hardwareAddress)
{
    const QByteArray bytes = QByteArray::fromHex(hardwareAddress.toLatin1().replace(':', QByteArray()));
    return {bytes.cbegin(), bytes.cend()};
}

} // namespace

std::vector<TNET_CARD> GetNetCards(const THostNetPaths& paths)
{
    std::vector<THostAddress> addresses;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& nic : interfaces) {
        const auto flags = nic.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        const TAdapterKind kind = KindOf(paths.SysClassNet, nic.name());
        const std::vector<std::uint8_t> mac = HardwareBytes(nic.hardwareAddress());
        for (const QNetworkAddressEntry& entry : nic.addressEntries()) {
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            addresses.push_back({nic.name().toStdString(), kind, mac, entry.ip().toString().toStdString(),
                                 entry.netmask().toString().toStdString()});
        }
    }
    THostTexts texts;
    texts.RouteTable = ReadText(paths.RouteTable);
    texts.ResolvConf = ReadText(paths.ResolvConf);
    texts.UpstreamResolvConf = ReadText(paths.UpstreamResolvConf);
    if (!addresses.empty())
        texts.AddressList = AddressList(paths.IpProgram);
    return BuildNetCards(addresses, texts);
}

bool GetNetCards(std::vector<TNET_CARD>& list)
{
    std::vector<TNET_CARD> cards = GetNetCards();
    list.insert(list.end(), std::make_move_iterator(cards.begin()), std::make_move_iterator(cards.end()));
    return true;
}

#else

// Other systems keep their adapter settings elsewhere (on Windows, the adapter information
// service); until they are read there, their inventory is empty.
std::vector<TNET_CARD> GetNetCards(const THostNetPaths&) { return {}; }

bool GetNetCards(std::vector<TNET_CARD>&) { return false; }

#endif

} // namespace ipcam
