// The simulator's settings commands. Each test runs its own simulator on 127.0.0.1 with free
// ports and unicast only, sends commands written out by hand below, and reads the devices'
// search answers afterwards with the finder's parsers. The last test sends the finder's own
// commands, as its apply builds them, and expects every device to take them without a mismatch.
// Every simulator runs with --mismatches-fail, so its exit code tells whether it logged one.

#include "config/apply.h"
#include "config/binary_commands.h"
#include "discovery/binary_replies.h"
#include "discovery/reply_dispatch.h"
#include "hand_probes.h"
#include "loopback_exchange.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

using ipcam::devsim::test::ExchangeOnLoopback;

namespace ipcam {
namespace {

using namespace devsim_test;

constexpr const char* kDevices = R"({
 "ports": {"SQ610": 0, "ZEBRIN": 0, "PRAXO": 0, "TOLVENIX": 0, "MO_I": 0, "uiv2": 0, "CTP": 0,
           "HDS": 0, "HDS_QV": 0, "BIN6801": 0, "SERIES": 0, "ONVIF": 0},
 "addressPool": ["10.9.2.1-10.9.2.40"],
 "devices": [
  {"family": "SQ610", "mac": "02:10:00:00:00:01", "ip": "10.9.1.1", "mask": "255.255.255.0",
   "gateway": "10.9.1.254", "dns1": "10.9.1.53", "httpPort": 8081, "name": "sq-cam", "mode": "pppoe",
   "ddnsUser": "sq-user", "ddnsPassword": "sq-pass", "ddnsServer": "sq.ddns.example", "outerPortFlag": 1},
  {"family": "ZEBRIN", "mac": "00-1a-2b-3c-4d-5e", "ip": "10.9.1.2", "mask": "255.255.0.0", "gateway": "10.9.0.1",
   "dns1": "9.9.9.9", "dns2": "149.112.112.112", "httpPort": 8082, "name": "zeb cam", "version": "3.4.5",
   "mode": "dhcp", "ddnsUser": "zu", "ddnsPassword": "zp", "ddnsServer": "zeb.ddns.example", "subType": 2,
   "authPassword": "zpw"},
  {"family": "ZEBRIN", "mac": "02AB00000012", "ip": "10.9.1.12", "subType": 0},
  {"family": "PRAXO", "mac": "02AB00000003", "ip": "10.9.1.3"},
  {"family": "TOLVENIX", "mac": "02AB00000004", "ip": "10.9.1.4", "mask": "255.255.255.0",
   "gateway": "10.9.1.254", "dns1": "10.9.1.254", "httpPort": 5000, "name": "nas-4", "version": "T1.2",
   "dnsAuto": true, "ddnsUser": "tu", "ddnsPassword": "tp", "ddnsServer": "tol.ddns.example"},
  {"family": "MO_I", "mac": "02AB00000005", "ip": "10.9.1.5", "mask": "255.255.255.0", "gateway": "10.9.1.254",
   "dns1": "10.9.1.254", "httpPort": 8085, "name": "moi-cam", "version": "1.2.3.4:5.6.7.8", "mode": "dhcp",
   "authPassword": "moipw"},
  {"family": "uiv2", "mac": "02:AB:00:00:00:06", "ip": "10.9.1.6", "mask": "255.255.255.0",
   "gateway": "10.9.1.254", "dns1": "1.0.0.1", "dns2": "1.1.1.1", "httpPort": 8086, "version": "1A-2B",
   "mode": "pppoe", "uiLow4": 5, "uiMid2": 2, "uiTop1": 1, "uiLow3": 3, "authUser": "admin",
   "authPassword": "uipass", "ddnsServer": "ui.ddns.example", "ddnsUser": "uiuser", "ddnsPassword": "uipw"},
  {"family": "CTP", "mac": "02:AB:00:00:00:07", "ip": "10.9.1.7", "mask": "255.255.255.0",
   "gateway": "10.9.1.254", "dns1": "10.9.1.2", "dns2": "10.9.1.3", "httpPort": 8087, "name": "ctp-7",
   "devId": "CTP-SN-7", "version": "C5.1"},
  {"family": "HDS", "mac": "02:ab:00:00:00:08", "ip": "10.9.1.8", "mask": "255.255.255.0",
   "gateway": "10.9.1.254", "dns1": "10.9.1.254", "dns2": "8.8.8.8", "httpPort": 8088, "name": "hds-8",
   "devId": "HDS-ID-8", "version": "H2", "mode": "dhcp", "ddnsEnabled": true, "ddnsUser": "hu",
   "ddnsPassword": "hp", "ddnsServer": "hds.ddns.example", "ddnsPort": 8808},
  {"family": "HDS_QV", "mac": "02AB00000009", "ip": "10.9.1.9", "mask": "255.255.255.0",
   "gateway": "10.9.1.254", "httpPort": 80, "name": "qv-9", "devId": "QV-9", "version": "Q1"},
  {"family": "BIN6801", "mac": "02AB0000000A", "ip": "10.9.1.10", "mask": "255.255.255.0",
   "gateway": "10.9.1.254", "dns1": "10.9.1.254", "dns2": "8.8.8.8", "httpPort": 8089, "dataPort": 9009,
   "echoWord": 48879, "devId": "0A1B2C3D4E5F60", "mode": "dhcp", "name": "bin-cam", "version": "10.2.3"},
  {"family": "SERIES", "mac": "02AB0000000C", "ip": "10.9.1.11", "mask": "255.255.255.0",
   "gateway": "10.9.1.254", "dns1": "10.9.1.254", "dns2": "8.8.8.8", "httpPort": 8092, "name": "series-c",
   "devId": "SER-0C", "version": "S1.0.3", "mode": "dhcp", "authPassword": "serpw"},
  {"family": "SERIES", "mac": "02AB0000000D", "ip": "10.9.1.13", "version": "S1.0.4", "seriesRefuse": true}
 ]
})";

// How many devices of each family answer its probe.
const std::map<QString, int> kDeviceCount = {
    {"SQ610", 1}, {"ZEBRIN", 2}, {"PRAXO", 1}, {"TOLVENIX", 1}, {"MO_I", 1}, {"uiv2", 1},
    {"CTP", 1},   {"HDS", 1},    {"HDS_QV", 1}, {"BIN6801", 1}, {"SERIES", 2},
};

std::span<const std::uint8_t> Span(const QByteArray& bytes)
{
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}

QByteArray FromBytes(const TBytes& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// A datagram of zero bytes, written at explicit offsets.
class THandBytes {
public:
    explicit THandBytes(int size) : FBytes(size, '\0') {}
    explicit THandBytes(QByteArray start) : FBytes(std::move(start)) {}
    THandBytes& Put(int at, QByteArrayView bytes)
    {
        FBytes.replace(at, bytes.size(), bytes.toByteArray());
        return *this;
    }
    THandBytes& Put(int at, std::initializer_list<int> bytes) { return Put(at, Bytes(bytes)); }
    const QByteArray& Data() const { return FBytes; }

private:
    QByteArray FBytes;
};

// The 128-byte settings block of the 0x10 0x10 family, field by field.
struct TBlock {
    QByteArray IP, Mask, Gateway, Dns1, Dns2;
    int Port = 0;
    QByteArray DataPortMacEchoDevId; // block offsets 86 to 102, as they stand
    int Mode = 0;
    QByteArray Name;
};

QByteArray BlockBytes(const TBlock& b)
{
    THandBytes out(128);
    out.Put(0, b.IP).Put(16, b.Mask).Put(32, b.Gateway).Put(48, b.Dns1).Put(64, b.Dns2);
    for (const int at : {80, 82, 84})
        out.Put(at, {b.Port & 0xFF, b.Port >> 8});
    out.Put(86, b.DataPortMacEchoDevId).Put(103, {b.Mode}).Put(104, b.Name);
    return out.Data();
}

// Data port 9009, MAC 02AB0000000A, echo word 0xBEEF, device id 0A1B2C3D4E5F60.
const QByteArray kBinIdentity = Bytes({0x31, 0x23, 0x02, 0xAB, 0x00, 0x00, 0x00, 0x0A, 0xEF, 0xBE, 0x0A, 0x1B, 0x2C,
                                       0x3D, 0x4E, 0x5F, 0x60});
const TBlock kBinFound{"10.9.1.10", "255.255.255.0", "10.9.1.254", "10.9.1.254", "8.8.8.8", 8089, kBinIdentity, 1,
                       "bin-cam"};

QByteArray Bin6801Command(const TBlock& found, const TBlock& wanted)
{
    return Bytes({0x10, 0x10, 0x02, 0x0F, 0x00, 0x00, 0x00, 0x01}) + BlockBytes(found) + BlockBytes(wanted);
}

// A camera-series settings request for the device 02AB0000000C (or `mac`).
QByteArray SeriesRequest(const QByteArray& ip, int port, const QByteArray& name, const QByteArray& version,
                         const QByteArray& account, const QByteArray& password, int mode,
                         const QByteArray& mac = Bytes({0x02, 0xAB, 0x00, 0x00, 0x00, 0x0C}))
{
    THandBytes out(324);
    out.Put(0, {'D', 'H', 0x02, 0x01}).Put(4, ip).Put(20, "255.255.0.0").Put(36, "10.9.0.1");
    out.Put(52, "10.9.0.53").Put(68, "10.9.0.54").Put(84, mac).Put(90, {port & 0xFF, port >> 8});
    out.Put(124, name).Put(204, version).Put(236, account).Put(268, password).Put(301, {mode});
    return out.Data();
}

QByteArray MoiCommand(const QByteArray& mac, const QByteArray& account, const QByteArray& password, int bodyLength = 61)
{
    THandBytes out(84);
    out.Put(0, "MO_I").Put(4, {0x02, 0x00}).Put(15, {bodyLength, 0, 0, 0});
    out.Put(27, mac).Put(40, account).Put(53, password);
    out.Put(66, {10, 9, 2, 5}).Put(70, {255, 255, 0, 0}).Put(74, {10, 9, 0, 1}).Put(78, {10, 9, 0, 53});
    out.Put(82, {0x1F, 0x90}); // 8080, big-endian
    return out.Data();
}

// The SQ610 command for 02:10:00:00:00:01 with the items given, then zeros to 256.
QByteArray Sq610Command(const QByteArray& items)
{
    const QByteArray head = "SQ610" + Bytes({0x10, 6, 0x02, 0x10, 0x00, 0x00, 0x00, 0x01});
    return head + items + QByteArray(256 - head.size() - items.size(), '\0');
}
const QByteArray kSq610FixedMode = Bytes({0x1F, 4, 0xFF, 0xFF, 0xFF, 0xFF});

class DevsimSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        QFile config(FDir.filePath("devices.json"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(kDevices);
        config.close();
        FLogPath = FDir.filePath("log.jsonl");
        FSim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FSim.start(IPCAM_DEVSIM, {"--config", config.fileName(), "--bind", "127.0.0.1", "--no-multicast", "--log",
                                  FLogPath, "--seconds", "100", "--mismatches-fail"});
        ASSERT_TRUE(FSim.waitForStarted(10000));
        QByteArray out;
        QElapsedTimer clock;
        clock.start();
        while (!out.contains("devsim ready") && clock.elapsed() < 20000) {
            FSim.waitForReadyRead(500);
            out += FSim.readAllStandardOutput();
        }
        ASSERT_TRUE(out.contains("devsim ready: 13 devices")) << out.constData();
        const qsizetype at = out.indexOf("devsim ports: ") + 14;
        const QJsonObject ports = QJsonDocument::fromJson(out.mid(at, out.indexOf('\n', at) - at)).object();
        for (auto it = ports.begin(); it != ports.end(); ++it)
            FPorts[it.key()] = static_cast<quint16>(it.value().toInt());
        ASSERT_EQ(FPorts.size(), 12u);
    }

    // With --mismatches-fail the exit code says whether the simulator logged a mismatch.
    void TearDown() override
    {
        FSim.terminate();
        ASSERT_TRUE(FSim.waitForFinished(10000));
        EXPECT_EQ(FSim.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(FSim.exitCode(), Mismatches().empty() ? 0 : 3);
    }

    // Sends one datagram to the family's port and collects answers until `count` have come or
    // `waitMs` has passed.
    std::vector<QByteArray> Exchange(const QString& family, const QByteArray& datagram, std::size_t count,
                                     int waitMs = 3000)
    {
        return ExchangeOnLoopback(FPorts.at(family), datagram, count, waitMs);
    }

    std::vector<QJsonObject> LogLines()
    {
        QFile log(FLogPath);
        std::vector<QJsonObject> lines;
        if (!log.open(QIODevice::ReadOnly))
            return lines;
        for (const QByteArray& line : log.readAll().split('\n'))
            if (!line.isEmpty())
                lines.push_back(QJsonDocument::fromJson(line).object());
        return lines;
    }

    std::vector<QJsonObject> Mismatches()
    {
        std::vector<QJsonObject> out;
        for (const QJsonObject& line : LogLines())
            if (line.contains("mismatch"))
                out.push_back(line);
        return out;
    }

    // Sends a command and waits until the simulator has logged it; returns its note.
    QString Command(const QString& family, const QByteArray& datagram)
    {
        QUdpSocket socket;
        EXPECT_TRUE(socket.bind(QHostAddress::LocalHost, 0));
        EXPECT_EQ(socket.writeDatagram(datagram, QHostAddress::LocalHost, FPorts.at(family)), datagram.size());
        const QString hex = QString::fromLatin1(datagram.toHex());
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 3000) {
            for (const QJsonObject& line : LogLines())
                if (line.value("hex").toString() == hex)
                    return line.value("note").toString();
            QThread::msleep(10);
        }
        ADD_FAILURE() << "the simulator did not log the command to " << family.toStdString();
        return {};
    }

    // The family's device as the finder lists it after a search.
    TDevInfo Listed(const QString& family, const std::string& macKey)
    {
        if (family == "BIN6801")
            return ListedBin6801(macKey);
        const QByteArray probe = family == "SQ610" ? devsim_test::Sq610Probe()
            : family == "ZEBRIN"                   ? QByteArray("ZEBRINQUERY,0")
            : family == "PRAXO"                    ? QByteArray("PRAXOQUERY,0")
            : family == "TOLVENIX"                 ? QByteArray("TOLVENIXQUERY,0")
            : family == "MO_I"                     ? kMoiProbe
            : family == "uiv2"                     ? QByteArray("uicam query")
            : family == "CTP"                      ? devsim_test::kCtpSearch
            : family == "SERIES"                   ? kSeriesProbe
                                                   : kHdsSearch;
        for (const QByteArray& answer : Exchange(family, probe, static_cast<std::size_t>(kDeviceCount.at(family)))) {
            const std::optional<TDevInfo> record =
                family == "SERIES" ? ParseT352Reply(Span(answer)) : ParseReply(Span(answer), nullptr).Record;
            if (record && record->MacKey == macKey)
                return *record;
        }
        ADD_FAILURE() << family.toStdString() << " device " << macKey << " did not answer";
        return {};
    }

    // The 0x10 0x10 exchange up to the settings answer.
    TDevInfo ListedBin6801(const std::string& macKey)
    {
        for (const QByteArray& query : Exchange("BIN6801", kBin6801Probe, 1)) {
            const TReplyResult first = ParseReply(Span(query), nullptr);
            const std::vector<QByteArray> answers = Exchange("BIN6801", FromBytes(first.FollowUp), 1);
            if (answers.size() != 1)
                break;
            const TReplyResult settings = ParseReply(Span(answers[0]), nullptr);
            if (settings.Record.MacKey == macKey)
                return settings.Record;
        }
        ADD_FAILURE() << "BIN6801 device " << macKey << " did not answer";
        return {};
    }

    QTemporaryDir FDir;
    QString FLogPath;
    QProcess FSim;
    std::map<QString, quint16> FPorts;
};

// The settings a test expects a device to be listed with.
struct TExpected {
    std::string IP, SubMask, Gateway;
    std::uint16_t HttpPort;
    std::uint8_t IPMode;
    std::optional<std::string> Name = std::nullopt;
    std::optional<std::string> Dns1 = std::nullopt;
    std::optional<std::string> Dns2 = std::nullopt;
};

void ExpectSettings(const TDevInfo& got, const TExpected& e)
{
    EXPECT_EQ(got.IP, e.IP);
    EXPECT_EQ(got.SubMask, e.SubMask);
    EXPECT_EQ(got.Gateway, e.Gateway);
    EXPECT_EQ(got.HttpPort, e.HttpPort);
    EXPECT_EQ(int{got.IPMode}, int{e.IPMode});
    EXPECT_EQ(got.Name, e.Name.value_or(got.Name));
    EXPECT_EQ(got.Dns1, e.Dns1.value_or(got.Dns1));
    EXPECT_EQ(got.Dns2, e.Dns2.value_or(got.Dns2));
}

TEST_F(DevsimSettings, TextFamiliesAnswerWithTheirNewSettings)
{
    EXPECT_EQ(Command("ZEBRIN", "ZEBRINQUERY,1,00-1a-2b-3c-4d-5e,00-1a-2b-3c-4d-5e,10.9.2.2,8080,255.255.255.0,"
                                "10.9.2.254,zeb new,zeb.ddns.example,zu,zp,0,0,0,10.9.2.53,10.9.2.54,admin,zpw"),
              "ZEBRIN settings: taken by 00-1a-2b-3c-4d-5e");
    ExpectSettings(Listed("ZEBRIN", "001A2B3C4D5E"),
                   {"10.9.2.2", "255.255.255.0", "10.9.2.254", 8080, kModeFixed, "zeb new", "10.9.2.53", "10.9.2.54"});

    // No name field; the device had automatic DNS and now has its servers given.
    EXPECT_EQ(Command("TOLVENIX", "TOLVENIXQUERY,1,02AB00000004,02AB00000004,10.9.2.4,5080,255.255.0.0,10.9.0.1,"
                                  "tol.ddns.example,tu,tp,0,1,0,10.9.0.53,10.9.0.54,admin,"),
              "TOLVENIX settings: taken by 02AB00000004");
    const TDevInfo tolvenix = Listed("TOLVENIX", "02AB00000004");
    ExpectSettings(tolvenix,
                   {"10.9.2.4", "255.255.0.0", "10.9.0.1", 5080, kModeDynamic, "nas-4", "10.9.0.53", "10.9.0.54"});
    EXPECT_FALSE(tolvenix.DnsAuto);

    // The body is 201 bytes: its first empty line, twelve lines and its last empty line.
    EXPECT_EQ(Command("CTP", "CMD setip CTP/1.0\r\nContent-Length: 201\r\n"
                             "\r\n-sn CTP-SN-7\r\n-interface 10.9.1.7\r\n-pswd kepru\r\n-dhcpen 0\r\n-ip 10.9.2.7\r\n"
                             "-netmask 255.255.0.0\r\n-defgw 10.9.0.1\r\n-name ctp new\r\n-mdns 10.9.0.53\r\n"
                             "-sdns 10.9.0.54\r\n-mac 02:AB:00:00:00:07\r\n-port 8187\r\n\r\n"),
              "CTP setip: taken by 02:AB:00:00:00:07");
    ExpectSettings(Listed("CTP", "02AB00000007"),
                   {"10.9.2.7", "255.255.0.0", "10.9.0.1", 8187, kModeFixed, "ctp new", "10.9.0.53", "10.9.0.54"});

    // An HDS apply of a new address, name and port: four commands.
    const QByteArray hdsHead = "CMD * HDS/1.0\r\nCSeq:2\r\nClient-ID:" + kHdsClientId
        + "\r\nAccept-Type:text/HDP\r\nAuthorization:Basic admin:kepru\r\nDevice-ID:HDS-ID-8\r\nContent-Length:";
    EXPECT_EQ(Command("HDS", hdsHead + "150\r\n\r\nnetconf set -ipaddr 10.9.2.8 -netmask 255.255.0.0 -gateway 10.9.0.1 "
                                       "-dhcp off -fdnsip 10.9.0.53 -sdnsip 10.9.0.54 -dnsstat 0 -hwaddr "
                                       "02:ab:00:00:00:08\r\n\r\n"),
              "HDS netconf: taken by 02:ab:00:00:00:08");
    EXPECT_EQ(Command("HDS", hdsHead + "26\r\n\r\ndnameset set -name hds new\r\n\r\n"),
              "HDS dnameset: taken by 02:ab:00:00:00:08");
    EXPECT_EQ(Command("HDS", hdsHead + "81\r\n\r\nddnsset set -fenable on -fport 8808 -fuser hu -fpasswd hp "
                                       "-fhost hds.ddns.example\r\n\r\n"),
              "HDS ddnsset: taken by 02:ab:00:00:00:08");
    EXPECT_EQ(Command("HDS", hdsHead + "27\r\n\r\nhttpport set -httpport 8188\r\n\r\n"),
              "HDS httpport: taken by 02:ab:00:00:00:08");
    ExpectSettings(Listed("HDS", "02AB00000008"),
                   {"10.9.2.8", "255.255.0.0", "10.9.0.1", 8188, kModeFixed, "hds new", "10.9.0.53", "10.9.0.54"});

    EXPECT_EQ(Command("HDS_QV", "CMD * HDS/1.0\r\nCSeq:2\r\nClient-ID:" + kHdsClientId
                                    + "\r\nAccept-Type:text/HDP\r\nAuthorization:Basic admin:kepru\r\n"
                                      "Device-ID:QV-9\r\nContent-Length:140\r\n\r\nnetconf set -ipaddr 10.9.2.9 -netmask 255.255.0.0 "
                                      "-gateway 10.9.0.1 -dhcp on -fdnsip 0.0.0.0 -sdnsip 0.0.0.0 -dnsstat 1 -hwaddr "
                                      "02AB00000009\r\n\r\n"),
              "HDS netconf: taken by 02AB00000009");
    const TDevInfo qv = Listed("HDS_QV", "02AB00000009");
    ExpectSettings(qv, {"10.9.2.9", "255.255.0.0", "10.9.0.1", 80, kModeDynamic, "qv-9"});
    EXPECT_TRUE(qv.DnsAuto);
    EXPECT_TRUE(Mismatches().empty());
}

TEST_F(DevsimSettings, BinaryFamiliesAnswerWithTheirNewSettings)
{
    // Name, IP, mask and port changed; the gateway is not sent; the mode goes from PPPoE to fixed.
    EXPECT_EQ(Command("SQ610", Sq610Command(Bytes({0x20, 16}) + QByteArray("sq-new") + QByteArray(10, '\0')
                                            + Bytes({0x11, 4, 10, 9, 2, 1, 0x12, 4, 255, 255, 0, 0})
                                            + Bytes({0x14, 4, '8', '1', '8', '0'}) + kSq610FixedMode)),
              "SQ610 settings: taken by 02:10:00:00:00:01");
    ExpectSettings(Listed("SQ610", "021000000001"),
                   {"10.9.2.1", "255.255.0.0", "10.9.1.254", 8180, kModeFixed, "sq-new"});

    EXPECT_EQ(Command("MO_I", MoiCommand("02AB00000005", "admin", "moipw")), "MO_I settings: taken by 02AB00000005");
    ExpectSettings(Listed("MO_I", "02AB00000005"),
                   {"10.9.2.5", "255.255.0.0", "10.9.0.1", 8080, kModeDynamic, "moi-cam", "10.9.0.53"});

    // uisp: the device's last answer with the settings and texts rewritten at their offsets.
    // The new request text is two bytes shorter than the old one; the old one's last two bytes
    // stay behind its terminator.
    const std::vector<QByteArray> uiv2 = Exchange("uiv2", "uicam query", 1);
    ASSERT_EQ(uiv2.size(), 1u);
    ASSERT_EQ(uiv2[0].size(), 520);
    const QByteArray request = "GET /api/userip.asp?username=uiuser&userpwd=uipw&tcpport=80&lanip=10.9.2.6&\r\n\r\n";
    THandBytes uisp(uiv2[0]);
    uisp.Put(0, "uisp").Put(14, {0x00, 0x50}).Put(16, {10, 9, 2, 6}).Put(20, {10, 9, 0, 1}).Put(24, {255, 255, 0, 0});
    uisp.Put(28, {10, 9, 0, 53}).Put(32, {10, 9, 0, 54}).Put(44, {0x80}).Put(53, {0xA5}).Put(54, {0x03});
    uisp.Put(62, QByteArray("admin:uipass\0\0ui.ddns.example\0\0", 31) + request + '\0');
    ASSERT_EQ(uisp.Data().size(), 520);
    EXPECT_EQ(uisp.Data().mid(62 + 31 + request.size() + 1, 2), QByteArray("\n\0", 2));
    EXPECT_EQ(Command("uiv2", uisp.Data()), "uiv2 uisp settings: taken by 02:AB:00:00:00:06");
    ExpectSettings(Listed("uiv2", "02AB00000006"),
                   {"10.9.2.6", "255.255.0.0", "10.9.0.1", 80, kModeFixed, std::nullopt, "10.9.0.53", "10.9.0.54"});

    const TBlock wanted{"10.9.2.10", "255.255.0.0", "10.9.0.1", "10.9.0.53", "10.9.0.54", 8189, kBinIdentity, 0,
                        "bin new"};
    EXPECT_EQ(Command("BIN6801", Bin6801Command(kBinFound, wanted)), "BIN6801 settings: taken by 02AB0000000A");
    ExpectSettings(Listed("BIN6801", "02AB0000000A"),
                   {"10.9.2.10", "255.255.0.0", "10.9.0.1", 8189, kModeFixed, "bin new", "10.9.0.53", "10.9.0.54"});

    const std::vector<QByteArray> answer =
        Exchange("SERIES", SeriesRequest("10.9.2.11", 8192, "series new", "S1.0.3", "admin", "serpw", 0), 1);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0].size(), 328);
    EXPECT_EQ(answer[0].left(4), Bytes({'D', 'H', 0x02, 0x08}));
    EXPECT_EQ(answer[0].mid(324), Bytes({0x00, 0x80, 0x00, 0x00})); // 0x8000: taken
    ExpectSettings(Listed("SERIES", "02AB0000000C"),
                   {"10.9.2.11", "255.255.0.0", "10.9.0.1", 8192, kModeFixed, "series new", "10.9.0.53", "10.9.0.54"});
    EXPECT_TRUE(Mismatches().empty());
}

TEST_F(DevsimSettings, CameraSeriesRefusesAsConfiguredAndForAWrongAccount)
{
    struct TCase {
        const char* Name;
        QByteArray Request;
        std::string MacKey;
        std::string IP;
    } cases[] = {
        {"seriesRefuse", SeriesRequest("10.9.2.13", 80, "", "S1.0.4", "admin", "", 0,
                                       Bytes({0x02, 0xAB, 0x00, 0x00, 0x00, 0x0D})),
         "02AB0000000D", "10.9.1.13"},
        {"wrong password", SeriesRequest("10.9.2.11", 8092, "series-c", "S1.0.3", "admin", "guess", 1),
         "02AB0000000C", "10.9.1.11"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<QByteArray> answer = Exchange("SERIES", c.Request, 1);
        ASSERT_EQ(answer.size(), 1u);
        EXPECT_EQ(answer[0].left(4), Bytes({'D', 'H', 0x02, 0x08}));
        EXPECT_NE(answer[0].mid(324), Bytes({0x00, 0x80, 0x00, 0x00}));
        EXPECT_EQ(Listed("SERIES", c.MacKey).IP, c.IP);
    }
    EXPECT_TRUE(Mismatches().empty()); // a refusal is no mismatch
}

TEST_F(DevsimSettings, AWrongAccountIsRefusedAndIsNoMismatch)
{
    const struct {
        const char* Family;
        QByteArray Command;
        std::string MacKey;
    } cases[] = {
        {"ZEBRIN", "ZEBRINQUERY,1,00-1a-2b-3c-4d-5e,00-1a-2b-3c-4d-5e,10.9.2.2,8082,255.255.0.0,10.9.0.1,zeb cam,"
                   "zeb.ddns.example,zu,zp,0,1,0,9.9.9.9,149.112.112.112,admin,",
         "001A2B3C4D5E"},
        {"MO_I", MoiCommand("02AB00000005", "root", "moipw"), "02AB00000005"},
        {"HDS", "CMD * HDS/1.0\r\nCSeq:2\r\nClient-ID:" + kHdsClientId
                    + "\r\nAccept-Type:text/HDP\r\nAuthorization:Basic admin:admin\r\nDevice-ID:HDS-ID-8\r\n"
                      "Content-Length:27\r\n\r\nhttpport set -httpport 8188\r\n\r\n",
         "02AB00000008"},
        {"CTP", "CMD setip CTP/1.0\r\nContent-Length: 201\r\n"
                "\r\n-sn CTP-SN-7\r\n-interface 10.9.1.7\r\n-pswd admin\r\n-dhcpen 0\r\n-ip 10.9.2.7\r\n"
                "-netmask 255.255.0.0\r\n-defgw 10.9.0.1\r\n-name ctp new\r\n-mdns 10.9.0.53\r\n"
                "-sdns 10.9.0.54\r\n-mac 02:AB:00:00:00:07\r\n-port 8187\r\n\r\n",
         "02AB00000007"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Family);
        const TDevInfo before = Listed(c.Family, c.MacKey);
        EXPECT_TRUE(Command(c.Family, c.Command).contains("refused: wrong account"));
        EXPECT_EQ(Listed(c.Family, c.MacKey), before);
    }
    EXPECT_TRUE(Mismatches().empty());
}

TEST_F(DevsimSettings, ACommandForAnotherMacLeavesEveryDeviceAlone)
{
    const struct {
        const char* Family;
        QByteArray Command;
    } cases[] = {
        {"ZEBRIN", "ZEBRINQUERY,1,00-1a-2b-3c-4d-5f,00-1a-2b-3c-4d-5f,10.9.2.2,8080,255.255.255.0,10.9.2.254,x,,,,0,0,"
                   "0,10.9.2.53,10.9.2.54,admin,zpw"},
        {"CTP", "CMD setip CTP/1.0\r\nContent-Length: 8\r\n\r\n-interface 10.9.1.99\r\n"},
        {"SQ610", QByteArray("SQ610") + Bytes({0x10, 6, 0x02, 0x10, 0x00, 0x00, 0x00, 0x02}) + kSq610FixedMode
                      + QByteArray(256 - 19, '\0')},
        {"BIN6801", Bin6801Command({"10.9.1.10", "255.255.255.0", "10.9.1.254", "10.9.1.254", "8.8.8.8", 8089,
                                    Bytes({0x31, 0x23, 0x02, 0xAB, 0x00, 0x00, 0x00, 0x0B}), 1, "bin-cam"},
                                   kBinFound)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Family);
        EXPECT_TRUE(Command(c.Family, c.Command).endsWith("names no simulated device"));
    }
    EXPECT_TRUE(Exchange("SERIES", SeriesRequest("10.9.2.11", 80, "", "S1.0.3", "admin", "serpw", 0,
                                                 Bytes({0x02, 0xAB, 0x00, 0x00, 0x00, 0x0E})),
                         1, 300)
                    .empty());
    EXPECT_EQ(Listed("ZEBRIN", "001A2B3C4D5E").IP, "10.9.1.2");
    EXPECT_EQ(Listed("SQ610", "021000000001").IP, "10.9.1.1");
    EXPECT_EQ(Listed("SERIES", "02AB0000000C").IP, "10.9.1.11");
    EXPECT_TRUE(Mismatches().empty());
}

// Every malformed command is logged as a mismatch against the device it names, and the device
// keeps its settings.
TEST_F(DevsimSettings, MalformedCommandsAreMismatchesAndChangeNothing)
{
    const QByteArray hdsHead = "CMD * HDS/1.0\r\nCSeq:2\r\nClient-ID:" + kHdsClientId
        + "\r\nAccept-Type:text/HDP\r\nAuthorization:Basic admin:kepru\r\nDevice-ID:HDS-ID-8\r\nContent-Length:";
    const std::vector<QByteArray> uiv2 = Exchange("uiv2", "uicam query", 1);
    ASSERT_EQ(uiv2.size(), 1u);
    THandBytes uisp(uiv2[0]);
    uisp.Put(0, "uisp").Put(44, {0x80}).Put(54, {0x03}).Put(40, {0x01}); // byte 40 is not the command's to change
    TBlock stale = kBinFound;
    stale.Port = 80;
    const struct {
        const char* Family;
        QByteArray Command;
        const char* Says;
    } cases[] = {
        {"ZEBRIN", "ZEBRINQUERY,1,00-1a-2b-3c-4d-5e,00-1a-2b-3c-4d-5e,10.9.2.2,8080,255.255.255.0,10.9.2.254,"
                   "zeb.ddns.example,zu,zp,0,0,0,10.9.2.53,10.9.2.54,admin,zpw",
         "carries 16 fields after the prefix, not 17"},
        {"ZEBRIN", "ZEBRINQUERY,1,001A2B3C4D5E,00-1a-2b-3c-4d-5e,10.9.2.2,8080,255.255.255.0,10.9.2.254,zeb new,"
                   "zeb.ddns.example,zu,zp,0,0,0,10.9.2.53,10.9.2.54,admin,zpw",
         "not as it reports its MAC"},
        {"ZEBRIN", "ZEBRINQUERY,1,00-1a-2b-3c-4d-5e,00-1a-2b-3c-4d-5e,10.9.2.2,8080,255.255.255.0,10.9.2.254,zeb new,"
                   "zeb.ddns.example,other,zp,0,0,0,10.9.2.53,10.9.2.54,admin,zpw",
         "field 9 (DDNS user)"},
        {"TOLVENIX", "TOLVENIXQUERY,1,02AB00000004,02AB00000004,10.9.2.4,5080,255.255.0.0,10.9.0.1,nas-4,"
                     "tol.ddns.example,tu,tp,0,1,0,10.9.0.53,10.9.0.54,admin,",
         "carries 17 fields after the prefix, not 16"},
        {"CTP", "CMD setip CTP/1.0\r\nContent-Length: 200\r\n"
                "\r\n-sn CTP-SN-7\r\n-interface 10.9.1.7\r\n-pswd kepru\r\n-dhcpen 0\r\n-ip 10.9.2.7\r\n"
                "-netmask 255.255.0.0\r\n-defgw 10.9.0.1\r\n-name ctp new\r\n-mdns 10.9.0.53\r\n"
                "-sdns 10.9.0.54\r\n-mac 02:AB:00:00:00:07\r\n-port 8187\r\n\r\n",
         "Content-Length is \"200\", but 201 bytes follow"},
        {"CTP", "CMD setip CTP/1.0\r\nContent-Length: 201\r\n"
                "\r\n-sn CTP-SN-7\r\n-interface 10.9.1.7\r\n-pswd kepru\r\n-dhcpen 0\r\n-ip 10.9.2.7\r\n"
                "-netmask 255.255.0.0\r\n-defgw 10.9.0.1\r\n-name ctp new\r\n-mdns 10.9.0.53\r\n"
                "-sdns 10.9.0.54\r\n-mac 02:ab:00:00:00:07\r\n-port 8187\r\n\r\n",
         "\"-mac\""},
        {"HDS", "CMD * HDS/1.0\r\nCSeq:1\r\nClient-ID:" + kHdsClientId
                    + "\r\nAccept-Type:text/HDP\r\nAuthorization:Basic admin:kepru\r\nDevice-ID:HDS-ID-8\r\n"
                      "Content-Length:27\r\n\r\nhttpport set -httpport 8188\r\n\r\n",
         "the header lines are not"},
        {"HDS", hdsHead + "27\r\n\r\nhttpport set -httpport 8188\r\n",
         "Content-Length is 27, but the body and its CR LF CR LF are 29 bytes"},
        {"HDS", hdsHead + "81\r\n\r\nddnsset set -fenable on -fport 8080 -fuser hu -fpasswd hp "
                          "-fhost hds.ddns.example\r\n\r\n",
         "differs from the device's DDNS settings"},
        // The port item before the IP item.
        {"SQ610", Sq610Command(Bytes({0x14, 4, '8', '1', '8', '0', 0x11, 4, 10, 9, 2, 1}) + kSq610FixedMode),
         "item 0x11 at offset 19 is unknown, repeated or out of order"},
        // Only the mode item, with the device's own mode.
        {"SQ610", Sq610Command(Bytes({0x1F, 4, 0x01, 0x01, 0xFF, 0xFF})), "changes nothing"},
        {"MO_I", MoiCommand("02AB00000005", "admin", "moipw", 60), "body length 61"},
        {"uiv2", uisp.Data(), "at offsets 40"},
        {"BIN6801", Bin6801Command(stale, kBinFound), "block offsets 80-85"},
        {"SERIES", SeriesRequest("10.9.2.11", 8092, "series-c", "S1.0.3", "admin", "serpw", 2), "the mode byte is 2"},
    };
    std::size_t logged = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Family) + ": " + c.Says);
        if (std::string(c.Family) == "SERIES") {
            const std::vector<QByteArray> answer = Exchange("SERIES", c.Command, 1);
            ASSERT_EQ(answer.size(), 1u);
            EXPECT_NE(answer[0].mid(324), Bytes({0x00, 0x80, 0x00, 0x00}));
        } else {
            EXPECT_TRUE(Command(c.Family, c.Command).contains("(mismatch)"));
        }
        const std::vector<QJsonObject> mismatches = Mismatches();
        ASSERT_GT(mismatches.size(), logged);
        bool says = false;
        for (std::size_t i = logged; i < mismatches.size(); ++i)
            says = says || mismatches[i].value("mismatch").toString().contains(c.Says);
        EXPECT_TRUE(says) << mismatches.back().value("mismatch").toString().toStdString();
        EXPECT_FALSE(mismatches.back().value("device").toString().isEmpty());
        logged = mismatches.size();
    }
    const std::pair<const char*, std::string> unchanged[] = {
        {"ZEBRIN", "001A2B3C4D5E"}, {"TOLVENIX", "02AB00000004"}, {"CTP", "02AB00000007"}, {"HDS", "02AB00000008"},
        {"SQ610", "021000000001"},  {"MO_I", "02AB00000005"},     {"uiv2", "02AB00000006"}, {"BIN6801", "02AB0000000A"},
        {"SERIES", "02AB0000000C"},
    };
    for (const auto& [family, macKey] : unchanged) {
        SCOPED_TRACE(family);
        const TDevInfo listed = Listed(family, macKey);
        EXPECT_TRUE(listed.IP.starts_with("10.9.1.")) << listed.IP;
        EXPECT_NE(listed.HttpPort, 80);
    }
}

TEST_F(DevsimSettings, PraxoAndOtherZebrinSubTypesTakeNoSettingsCommand)
{
    const struct {
        const char* Family;
        QByteArray Command;
        const char* Says;
        const char* Device;
    } cases[] = {
        {"ZEBRIN", "ZEBRINQUERY,1,02AB00000003,02AB00000003,10.9.2.3,80,255.255.0.0,0.0.0.0,praxo,,,,0,0,0,0.0.0.0,"
                   "0.0.0.0,admin,",
         "names a PRAXO device", "02AB00000003"},
        {"PRAXO", "PRAXOQUERY,1,02AB00000003,02AB00000003,10.9.2.3", "PRAXO devices are never configured",
         "02AB00000003"},
        {"ZEBRIN", "ZEBRINQUERY,1,02AB00000012,02AB00000012,10.9.2.12,80,255.255.0.0,0.0.0.0,,,,,0,0,0,0.0.0.0,"
                   "0.0.0.0,admin,",
         "sub-type 0 is never configured", "02AB00000012"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Says);
        EXPECT_TRUE(Command(c.Family, c.Command).contains("(mismatch)"));
        const QJsonObject last = Mismatches().back();
        const QString says = last.value("mismatch").toString();
        EXPECT_TRUE(says.contains(c.Says)) << says.toStdString();
        EXPECT_EQ(last.value("device").toString(), c.Device);
    }
    EXPECT_EQ(Listed("PRAXO", "02AB00000003").IP, "10.9.1.3");
    EXPECT_EQ(Listed("ZEBRIN", "02AB00000012").IP, "10.9.1.12");

    // The hidden key's command 3 goes to a ZEBRIN device of any sub-type and changes nothing.
    const std::size_t before = Mismatches().size();
    EXPECT_EQ(Command("ZEBRIN", "ZEBRINQUERY,3,02AB00000012"), "ZEBRIN command 3: taken by 02AB00000012");
    EXPECT_EQ(Mismatches().size(), before);
}

TEST_F(DevsimSettings, AnAddressOutsideThePoolIsNotTaken)
{
    EXPECT_TRUE(Command("ZEBRIN", "ZEBRINQUERY,1,00-1a-2b-3c-4d-5e,00-1a-2b-3c-4d-5e,10.9.3.2,8080,255.255.255.0,"
                                  "10.9.2.254,zeb new,zeb.ddns.example,zu,zp,0,0,0,10.9.2.53,10.9.2.54,admin,zpw")
                    .contains("address not in the pool"));
    ASSERT_EQ(Mismatches().size(), 1u);
    EXPECT_EQ(Mismatches()[0].value("mismatch").toString(), "ZEBRIN settings: address 10.9.3.2 not in the pool");
    const TDevInfo listed = Listed("ZEBRIN", "001A2B3C4D5E");
    EXPECT_EQ(listed.IP, "10.9.1.2");
    EXPECT_EQ(listed.Name, "zeb cam");
}

// The finder's own commands, built as its apply builds them from the devices' answers, are taken
// as they are: every device is listed again with the new settings and no mismatch is logged.
TEST_F(DevsimSettings, FinderCommandsAreTakenAsBuilt)
{
    struct TCase {
        const char* Family;
        std::string MacKey;
        TExpected Wanted;
        const char* Password = nullptr; // typed in the account dialog; none: the one it offers
    } cases[] = {
        {"SQ610", "021000000001", {"10.9.2.21", "255.255.0.0", "10.9.0.1", 8181, kModeDynamic, "sq-set"}},
        {"ZEBRIN", "001A2B3C4D5E", {"10.9.2.22", "255.255.255.0", "10.9.2.254", 8182, kModeFixed, "zeb set"}, "zpw"},
        {"TOLVENIX", "02AB00000004", {"10.9.2.24", "255.255.0.0", "10.9.0.1", 8184, kModeDynamic}},
        {"MO_I", "02AB00000005", {"10.9.2.25", "255.255.0.0", "10.9.0.1", 8185, kModeDynamic}, "moipw"},
        {"uiv2", "02AB00000006", {"10.9.2.26", "255.255.0.0", "10.9.0.1", 8186, kModeFixed}},
        {"CTP", "02AB00000007", {"10.9.2.27", "255.255.0.0", "10.9.0.1", 8187, kModeFixed, "ctp set"}},
        {"HDS", "02AB00000008", {"10.9.2.28", "255.255.0.0", "10.9.0.1", 8188, kModeFixed, "hds set"}},
        {"HDS_QV", "02AB00000009", {"10.9.2.29", "255.255.0.0", "10.9.0.1", 8189, kModeDynamic, "qv set"}},
        {"BIN6801", "02AB0000000A", {"10.9.2.30", "255.255.0.0", "10.9.0.1", 8190, kModeFixed, "bin set"}},
        {"SERIES", "02AB0000000C", {"10.9.2.31", "255.255.0.0", "10.9.0.1", 8191, kModeFixed, "series set"}, "serpw"},
    };
    const std::string clientId(kHdsClientId.constData());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Family);
        const TDevInfo found = Listed(c.Family, c.MacKey);
        TDevInfo edited = found;
        edited.IP = c.Wanted.IP;
        edited.SubMask = c.Wanted.SubMask;
        edited.Gateway = c.Wanted.Gateway;
        edited.HttpPort = c.Wanted.HttpPort;
        edited.IPMode = c.Wanted.IPMode;
        if (c.Wanted.Name)
            edited.Name = *c.Wanted.Name;
        const TApplyPlan plan = PlanApply(found, edited, TAccountDefaults{});
        ASSERT_EQ(plan.Outcome, ApplyOutcome::Ok);
        const TAccount account{plan.PrefillUser, c.Password ? c.Password : plan.PrefillPassword};
        const TApplySend send = BuildApplySend(plan, found, edited, account, clientId);
        ASSERT_EQ(send.Outcome, ApplyOutcome::Ok);
        ASSERT_FALSE(send.Datagrams.empty());
        for (const TBytes& datagram : send.Datagrams) {
            if (plan.Route == SettingsRoute::SeriesSetNetwork) {
                const std::vector<QByteArray> answer = Exchange(c.Family, FromBytes(datagram), 1);
                ASSERT_EQ(answer.size(), 1u);
                EXPECT_EQ(CheckSetNetworkAnswer(Span(answer[0])), SetNetworkAnswer::Accepted);
            } else {
                EXPECT_TRUE(Command(c.Family, FromBytes(datagram)).contains("taken by"));
            }
        }
        // The CTP answer carries no address mode: the finder lists every CTP device as fixed.
        ExpectSettings(Listed(c.Family, c.MacKey), c.Wanted);
    }
    for (const QJsonObject& m : Mismatches())
        ADD_FAILURE() << m.value("mismatch").toString().toStdString();
}

} // namespace
} // namespace ipcam
