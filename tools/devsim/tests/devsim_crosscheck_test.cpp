// The simulator's answers read by the finder's parsers. The simulator runs on 127.0.0.1 with
// free ports and unicast only; the probes are written out by hand below, and every expected
// record is written from the device file of this test, field by field.

#include "discovery/binary_replies.h"
#include "discovery/device_list.h"
#include "discovery/onvif.h"
#include "discovery/qt/onvif_reader.h"
#include "discovery/reply_dispatch.h"
#include "hand_probes.h"
#include "loopback_exchange.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QProcess>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <algorithm>
#include <map>
#include <ostream>
#include <memory>
#include <optional>
#include <span>
#include <vector>

using ipcam::devsim::test::ExchangeOnLoopback;

namespace ipcam {

// Failures name the fields instead of dumping the record's bytes.
void PrintTo(const TDevInfo& r, std::ostream* os)
{
    *os << "{DevType " << static_cast<int>(r.DevType) << ", SubType " << r.SubType << ", Mac '" << r.Mac
        << "', MacKey '" << r.MacKey << "', DevId '" << r.DevId << "', Name '" << r.Name << "', Version '"
        << r.Version << "', IP '" << r.IP << "', SubMask '" << r.SubMask << "', Gateway '" << r.Gateway
        << "', DnsAuto " << r.DnsAuto << ", Dns1 '" << r.Dns1 << "', Dns2 '" << r.Dns2 << "', HttpPort "
        << r.HttpPort << ", DataPort " << r.DataPort << ", IPMode " << int{r.IPMode} << ", DdnsEnabled "
        << r.DdnsEnabled << ", DdnsUser '" << r.DdnsUser << "', DdnsPassword '" << r.DdnsPassword
        << "', DdnsServer '" << r.DdnsServer << "', DdnsPort " << r.DdnsPort << ", OuterPortFlag "
        << r.OuterPortFlag << ", Ui " << r.UiLow4 << "/" << r.UiMid2 << "/" << r.UiTop1 << "/" << r.UiLow3
        << ", AuthUser '" << r.AuthUser << "', AuthPassword '" << r.AuthPassword << "', EchoWord " << r.EchoWord
        << ", RawReply " << (r.RawReply ? "set" : "none") << ", Extra '" << r.Extra << "', ExtraWord "
        << r.ExtraWord << ", Age " << r.Age << ", SeenOn '" << r.SeenOn << "'}";
}

namespace {

using namespace devsim_test;

// Every field differs from the others of its device, so a field read from the wrong place shows.
constexpr const char* kDevices = R"({
 "ports": {"SQ610": 0, "ZEBRIN": 0, "PRAXO": 0, "TOLVENIX": 0, "MO_I": 0, "uiv2": 0, "CTP": 0,
           "HDS": 0, "HDS_QV": 0, "BIN6801": 0, "SERIES": 0, "ONVIF": 0},
 "devices": [
  {"family": "SQ610", "mac": "02:10:00:00:00:01", "ip": "192.168.10.11", "mask": "255.255.255.0",
   "gateway": "192.168.10.1", "dns1": "8.8.4.4", "dns2": "1.1.1.1", "httpPort": 8081, "name": "sq-cam",
   "version": "V2.1.7", "mode": "pppoe", "ddnsUser": "sq-user", "ddnsPassword": "sq-pass",
   "ddnsServer": "sq.ddns.example", "outerPortFlag": 1},
  {"family": "SQ610", "mac": "02:10:00:00:01:01", "ip": "192.168.11.11", "mask": "255.255.255.0",
   "gateway": "192.168.10.1", "dns1": "8.8.4.4", "dns2": "1.1.1.1", "httpPort": 8081, "name": "sq-cam",
   "version": "V2.1.7", "mode": "dhcp", "padTo": 1025},
  {"family": "ZEBRIN", "mac": "00-1a-2b-3c-4d-5e", "ip": "192.168.10.12", "mask": "255.255.0.0",
   "gateway": "192.168.0.1", "dns1": "9.9.9.9", "dns2": "149.112.112.112", "httpPort": 8082,
   "name": "zeb cam", "version": "3.4.5", "mode": "dhcp", "dnsAuto": false, "ddnsUser": "zu",
   "ddnsPassword": "zp", "ddnsServer": "zeb.ddns.example", "outerPortFlag": 1, "subType": 2},
  {"family": "ZEBRIN", "mac": "00-1a-2b-3c-4d-5f", "ip": "192.168.11.12", "httpPort": 80,
   "name": "zeb pad", "version": "3.4.6", "dnsAuto": true, "subType": 2, "padTo": 1024},
  {"family": "PRAXO", "mac": "02AB00000003", "ip": "192.168.10.13", "mask": "255.255.255.0",
   "gateway": "192.168.10.1", "dns1": "8.8.8.8", "dns2": "8.8.4.4", "httpPort": 80, "name": "praxo",
   "version": "7.0.12", "mode": "pppoe", "dnsAuto": true},
  {"family": "TOLVENIX", "mac": "02AB00000004", "ip": "192.168.10.14", "mask": "255.255.255.0",
   "gateway": "192.168.10.254", "dns1": "192.168.10.254", "dns2": "0.0.0.0", "httpPort": 5000,
   "name": "nas-4", "version": "T1.2-b3", "mode": "fixed", "dnsAuto": true, "ddnsUser": "tu",
   "ddnsPassword": "tp", "ddnsServer": "tol.ddns.example", "padTo": 1025},
  {"family": "MO_I", "mac": "02AB00000005", "ip": "192.168.10.15", "mask": "255.255.255.0",
   "gateway": "192.168.10.1", "dns1": "192.168.10.1", "dns2": "4.4.4.4", "httpPort": 8085,
   "name": "moi-cam", "version": "1.2.3.4:5.6.7.8", "mode": "dhcp", "ddnsServer": "moi.ddns.example",
   "ddnsUser": "mu", "ddnsPassword": "mp"},
  {"family": "MO_I", "mac": "02AB00000105", "ip": "192.168.11.15", "httpPort": 80, "name": "moi-short",
   "version": "9.8.7.6:5.4.3.2", "mode": "dhcp", "ddnsServer": "moi.ddns.example", "moiBodyLength": 64,
   "padTo": 1024},
  {"family": "uiv2", "mac": "02:AB:00:00:00:06", "ip": "192.168.10.16", "mask": "255.255.255.0",
   "gateway": "192.168.10.1", "dns1": "1.0.0.1", "dns2": "1.1.1.1", "httpPort": 8086, "version": "1A-2B",
   "mode": "pppoe", "uiLow4": 5, "uiMid2": 2, "uiTop1": 1, "uiLow3": 3, "authUser": "admin",
   "authPassword": "uipass", "ddnsServer": "ui.ddns.example", "ddnsUser": "uiuser", "ddnsPassword": "uipw"},
  {"family": "uiv2", "mac": "02:AB:00:00:01:06", "ip": "192.168.11.16", "httpPort": 81, "version": "00-FF",
   "mode": "dhcp", "uiLow4": 15, "uiTextsAt": 60, "authUser": "root", "padTo": 1025},
  {"family": "CTP", "mac": "02:AB:00:00:00:07", "ip": "192.168.10.17", "mask": "255.255.255.128",
   "gateway": "192.168.10.126", "dns1": "192.168.10.2", "dns2": "192.168.10.3", "httpPort": 8087,
   "name": "ctp-7", "devId": "CTP-SN-7", "version": "C5.1", "ddnsServer": "ctp.ddns.example",
   "ddnsUser": "cu", "ddnsPassword": "cp", "mode": "dhcp"},
  {"family": "CTP", "mac": "02:AB:00:00:01:07", "ip": "192.168.11.17", "httpPort": 80, "name": "ctp-pad",
   "devId": "CTP-SN-107", "version": "C5.2", "padTo": 1024},
  {"family": "HDS", "mac": "02:ab:00:00:00:08", "ip": "192.168.10.18", "mask": "255.255.255.0",
   "gateway": "192.168.10.1", "dns1": "192.168.10.1", "dns2": "8.8.8.8", "httpPort": 8088,
   "name": "hds-8", "devId": "HDS-ID-8", "version": "H2.0.1", "mode": "dhcp", "dnsAuto": true,
   "ddnsEnabled": true, "ddnsUser": "hu", "ddnsPassword": "hp", "ddnsServer": "hds.ddns.example",
   "ddnsPort": 8808},
  {"family": "HDS", "mac": "02:ab:00:00:01:08", "ip": "192.168.11.18", "httpPort": 80, "name": "hds-pad",
   "devId": "HDS-ID-108", "version": "H2.0.2", "padTo": 8193},
  {"family": "HDS_QV", "mac": "02AB00000009", "ip": "192.168.10.19", "mask": "255.255.255.0",
   "gateway": "192.168.10.1", "httpPort": 80, "name": "qv-9", "devId": "QV-9", "version": "Q1",
   "mode": "fixed"},
  {"family": "BIN6801", "mac": "02AB0000000A", "ip": "192.168.10.20", "mask": "255.255.255.0",
   "gateway": "192.168.10.1", "dns1": "192.168.10.1", "dns2": "8.8.8.8", "httpPort": 8089,
   "dataPort": 9009, "echoWord": 48879, "devId": "0A1B2C3D4E5F60", "mode": "dhcp", "name": "bin-cam",
   "version": "10.2.3", "ddnsServer": "bin.ddns.example", "ddnsUser": "bu", "ddnsPassword": "bp"},
  {"family": "BIN6801", "mac": "02AB0000000B", "ip": "192.168.10.21", "httpPort": 80, "version": "2.0.1",
   "mode": "fixed", "name": "bin-old"},
  {"family": "SERIES", "mac": "02AB0000000C", "ip": "192.168.10.22", "mask": "255.255.255.0",
   "gateway": "192.168.10.1", "dns1": "192.168.10.1", "dns2": "8.8.8.8", "httpPort": 8092,
   "name": "series-c", "devId": "SER-0C", "version": "S1.0.3", "mode": "dhcp", "authUser": "admin",
   "authPassword": "serpw", "ddnsServer": "ser.ddns.example", "ddnsUser": "su", "ddnsPassword": "sp",
   "padTo": 1025},
  {"family": "SERIES", "mac": "02AB0000000D", "ip": "192.168.10.23", "seriesIgnore": true},
  {"family": "ONVIF", "mac": "02AB0000000E", "ip": "192.168.10.24", "httpPort": 8094, "name": "Gate & Yard",
   "deviceModel": "NVT-14"}
 ]
})";

// Views the array's bytes as unsigned without copying them, so the span is valid only while
// `bytes` lives unchanged.
std::span<const std::uint8_t> Span(const QByteArray& bytes)
{
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}

// The lookup that ParseReply consults for BIN6801 answers. It searches Rows for an exact match of
// the Mac text, and the returned pointer is valid until Rows next grows.
class TListedDevices : public IMacLookup {
public:
    std::vector<TDevInfo> Rows;
    const TDevInfo* FindDeviceByMac(std::string_view mac) const override
    {
        for (const TDevInfo& row : Rows)
            if (row.Mac == mac)
                return &row;
        return nullptr;
    }
};

// One simulator process serves the whole suite. Its temporary directory, process and port map are
// static, so every test sends to the same running devices.
class DevsimCrossCheck : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The device file goes into a fresh temporary directory, which also receives the
        // simulator's log. Both are removed with FDir at the end of the suite.
        FDir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(FDir->isValid());
        QFile config(FDir->filePath("devices.json"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(kDevices);
        config.close();

        FSim = std::make_unique<QProcess>();
        // The simulator's error output goes to the test's own, so only standard output is read for
        // the ready and ports lines.
        FSim->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FSim->start(IPCAM_DEVSIM, {"--config", config.fileName(), "--bind", "127.0.0.1", "--no-multicast", "--log",
                                   FDir->filePath("log.jsonl"), "--seconds", "100"});
        ASSERT_TRUE(FSim->waitForStarted(10000));
        QByteArray out;
        QElapsedTimer clock;
        clock.start();
        // Output can arrive in pieces, so it is accumulated until the ready line shows or 20 s
        // pass.
        while (!out.contains("devsim ready") && clock.elapsed() < 20000) {
            FSim->waitForReadyRead(500);
            out += FSim->readAllStandardOutput();
        }
        // kDevices lists 20 devices: two each of SQ610, ZEBRIN, MO_I, uiv2, CTP, HDS, BIN6801 and
        // SERIES, plus one each of PRAXO, TOLVENIX, HDS_QV and ONVIF.
        ASSERT_TRUE(out.contains("devsim ready: 20 devices")) << out.constData();
        // 14 is the length of "devsim ports: ", so `at` points at the JSON object that runs to the
        // end of that line.
        const qsizetype at = out.indexOf("devsim ports: ") + 14;
        const QJsonObject ports = QJsonDocument::fromJson(out.mid(at, out.indexOf('\n', at) - at)).object();
        for (auto it = ports.begin(); it != ports.end(); ++it)
            FPorts[it.key()] = static_cast<quint16>(it.value().toInt());
        // The device file asks port 0 for each of its 12 families, and the simulator reports the
        // port it actually got for each of them.
        ASSERT_EQ(FPorts.size(), 12u);
    }

    static void TearDownTestSuite()
    {
        // A simulator that has not ended 10 s after terminate() is killed, and the check below
        // then fails.
        FSim->terminate();
        if (!FSim->waitForFinished(10000))
            FSim->kill();
        // A normal exit means the simulator ended on its own after terminate() rather than
        // crashing or being killed.
        EXPECT_EQ(FSim->exitStatus(), QProcess::NormalExit);
        FSim.reset();
        FDir.reset();
    }

    // Sends one datagram to the family's port and collects answers until `count` have come or
    // `waitMs` has passed.
    static std::vector<QByteArray> Exchange(const char* family, const QByteArray& datagram, std::size_t count,
                                            int waitMs = 3000)
    {
        // at() throws for a family name that the ports line did not report.
        return ExchangeOnLoopback(FPorts.at(family), datagram, count, waitMs);
    }

    // Answers parsed with ParseReply, each compared with the expected record of its MacKey.
    // `sizes` gives the exact size of a padded answer.
    static void ExpectRecords(const std::vector<QByteArray>& answers, const std::vector<TDevInfo>& expected,
                              const std::map<std::string, int>& sizes = {})
    {
        // Answers can arrive in any order. Each one is matched to its expected record by MacKey,
        // so only the counts are compared up front.
        ASSERT_EQ(answers.size(), expected.size());
        for (const QByteArray& answer : answers) {
            // A null lookup means no listed device is consulted, so only answers that stand alone
            // are accepted.
            TReplyResult result = ParseReply(Span(answer), nullptr);
            // On rejection, the first 40 bytes are printed as hex to identify the answer.
            ASSERT_TRUE(result.Accepted) << answer.left(40).toHex().constData();
            TDevInfo& got = result.Record;
            SCOPED_TRACE(got.MacKey);
            // When the parser keeps the raw reply, its 520 bytes must equal the answer's first
            // 520. It is then cleared so that the record comparison below ignores it.
            if (got.RawReply) {
                EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(got.RawReply->data()), 520), answer.left(520));
                got.RawReply = std::nullopt;
            }
            // Only MacKeys listed in `sizes` have their datagram length checked.
            if (const auto size = sizes.find(got.MacKey); size != sizes.end()) {
                EXPECT_EQ(answer.size(), size->second);
            }
            const auto match = std::find_if(expected.begin(), expected.end(),
                                            [&](const TDevInfo& e) { return e.MacKey == got.MacKey; });
            ASSERT_NE(match, expected.end());
            EXPECT_EQ(got, *match);
        }
    }

    static std::unique_ptr<QTemporaryDir> FDir;
    static std::unique_ptr<QProcess> FSim;
    // Keyed by family name exactly as the simulator prints it in its ports line.
    static std::map<QString, quint16> FPorts;
};

// Static members of the fixture need one definition outside the class.
std::unique_ptr<QTemporaryDir> DevsimCrossCheck::FDir;
std::unique_ptr<QProcess> DevsimCrossCheck::FSim;
std::map<QString, quint16> DevsimCrossCheck::FPorts;

// The second device sets padTo 1025, and its answer must be exactly that long while the first
// stays at 256 bytes. Mode "pppoe" reads as IPMode 0 and "dhcp" as 1. Separators are stripped from
// the MAC in both Mac and MacKey.
TEST_F(DevsimCrossCheck, Sq610AnswersCarryEveryItem)
{
    ExpectRecords(Exchange("SQ610", devsim_test::Sq610Probe(), 2),
                  {
                      {.DevType = DeviceFamily::dfSQ610, .Mac = "021000000001", .MacKey = "021000000001",
                       .Name = "sq-cam", .Version = "V2.1.7", .IP = "192.168.10.11", .SubMask = "255.255.255.0",
                       .Gateway = "192.168.10.1", .Dns1 = "8.8.4.4", .Dns2 = "1.1.1.1", .HttpPort = 8081,
                       .IPMode = 0, .DdnsUser = "sq-user", .DdnsPassword = "sq-pass",
                       .DdnsServer = "sq.ddns.example", .OuterPortFlag = 1},
                      {.DevType = DeviceFamily::dfSQ610, .Mac = "021000000101", .MacKey = "021000000101",
                       .Name = "sq-cam", .Version = "V2.1.7", .IP = "192.168.11.11", .SubMask = "255.255.255.0",
                       .Gateway = "192.168.10.1", .Dns1 = "8.8.4.4", .Dns2 = "1.1.1.1", .HttpPort = 8081,
                       .IPMode = 1},
                  },
                  {{"021000000001", 256}, {"021000000101", 1025}});
}

TEST_F(DevsimCrossCheck, ZebrinAndPraxoAnswersKeepTheirFieldOrder)
{
    ExpectRecords(Exchange("ZEBRIN", "ZEBRINQUERY,0", 2),
                  {
                      {.SubType = 2, .DevType = DeviceFamily::dfZebrin, .Mac = "00-1a-2b-3c-4d-5e",
                       .MacKey = "001A2B3C4D5E", .Name = "zeb cam", .Version = "3.4.5", .IP = "192.168.10.12",
                       .SubMask = "255.255.0.0", .Gateway = "192.168.0.1", .DnsAuto = false, .Dns1 = "9.9.9.9",
                       .Dns2 = "149.112.112.112", .HttpPort = 8082, .IPMode = 1, .DdnsUser = "zu",
                       .DdnsPassword = "zp", .DdnsServer = "zeb.ddns.example", .OuterPortFlag = 1},
                      // Automatic DNS: the servers the device sends are not taken.
                      {.SubType = 2, .DevType = DeviceFamily::dfZebrin, .Mac = "00-1a-2b-3c-4d-5f",
                       .MacKey = "001A2B3C4D5F", .Name = "zeb pad", .Version = "3.4.6", .IP = "192.168.11.12",
                       .SubMask = "255.255.0.0", .Gateway = "0.0.0.0", .DnsAuto = true, .HttpPort = 80,
                       .IPMode = 2},
                  },
                  {{"001A2B3C4D5F", 1024}});
    // Praxo's mode "pppoe" reads as IPMode 0, the same as for SQ610.
    ExpectRecords(Exchange("PRAXO", "PRAXOQUERY,0", 1),
                  {{.DevType = DeviceFamily::dfPraxo, .Mac = "02AB00000003", .MacKey = "02AB00000003",
                    .Name = "praxo", .Version = "7.0.12", .IP = "192.168.10.13", .SubMask = "255.255.255.0",
                    .Gateway = "192.168.10.1", .DnsAuto = true, .HttpPort = 80, .IPMode = 0}});
}

TEST_F(DevsimCrossCheck, TolvenixAnswerReadsDnsEvenWhenAutomatic)
{
    // Unlike Zebrin, DnsAuto true here still leaves Dns1 and Dns2 filled from the answer. Mode
    // "fixed" reads as IPMode 2.
    ExpectRecords(Exchange("TOLVENIX", "TOLVENIXQUERY,0", 1),
                  {{.DevType = DeviceFamily::dfTolvenix, .Mac = "02AB00000004", .MacKey = "02AB00000004",
                    .Name = "nas-4", .Version = "T1.2-b3", .IP = "192.168.10.14", .SubMask = "255.255.255.0",
                    .Gateway = "192.168.10.254", .DnsAuto = true, .Dns1 = "192.168.10.254", .Dns2 = "0.0.0.0",
                    .HttpPort = 5000, .IPMode = 2, .DdnsUser = "tu", .DdnsPassword = "tp",
                    .DdnsServer = "tol.ddns.example"}},
                  {{"02AB00000004", 1025}});
}

TEST_F(DevsimCrossCheck, MoiLongAndShortBodies)
{
    // The long answer is 23 + 195 = 218 bytes. Its record has no Dns2 or DdnsPassword even though
    // the device file gives both, so the parser reads neither for this family.
    ExpectRecords(Exchange("MO_I", kMoiProbe, 2),
                  {
                      {.DevType = DeviceFamily::dfMOI, .Mac = "02AB00000005", .MacKey = "02AB00000005",
                       .Name = "moi-cam", .Version = "1.2.3.4:5.6.7.8", .IP = "192.168.10.15",
                       .SubMask = "255.255.255.0", .Gateway = "192.168.10.1", .Dns1 = "192.168.10.1",
                       .HttpPort = 8085, .IPMode = 1, .DdnsUser = "mu", .DdnsServer = "moi.ddns.example"},
                      // A 64-byte body carries neither the mode nor the DDNS texts.
                      {.DevType = DeviceFamily::dfMOI, .Mac = "02AB00000105", .MacKey = "02AB00000105",
                       .Name = "moi-short", .Version = "9.8.7.6:5.4.3.2", .IP = "192.168.11.15",
                       .SubMask = "255.255.0.0", .Gateway = "0.0.0.0", .Dns1 = "0.0.0.0", .HttpPort = 80,
                       .IPMode = 2},
                  },
                  {{"02AB00000005", 23 + 195}, {"02AB00000105", 1024}});
}

TEST_F(DevsimCrossCheck, Uiv2FlagsAndTexts)
{
    // The second device sets uiTextsAt 60, which moves its account and DDNS texts. Its authUser
    // "root" has no password and must come back with an empty AuthPassword. The four Ui values are
    // read from separate flag bits, 5/2/1/3 in the first.
    ExpectRecords(Exchange("uiv2", "uicam query", 2),
                  {
                      {.DevType = DeviceFamily::dfUiv2, .Mac = "02AB00000006", .MacKey = "02AB00000006",
                       .Version = "1A-2B", .IP = "192.168.10.16", .SubMask = "255.255.255.0",
                       .Gateway = "192.168.10.1", .Dns1 = "1.0.0.1", .Dns2 = "1.1.1.1", .HttpPort = 8086,
                       .IPMode = 0, .DdnsUser = "uiuser", .DdnsPassword = "uipw", .DdnsServer = "ui.ddns.example",
                       .UiLow4 = 5, .UiLow3 = 3, .UiTop1 = 1, .UiMid2 = 2, .AuthUser = "admin",
                       .AuthPassword = "uipass"},
                      // Texts from another offset; an account without password has no ":".
                      {.DevType = DeviceFamily::dfUiv2, .Mac = "02AB00000106", .MacKey = "02AB00000106",
                       .Version = "00-FF", .IP = "192.168.11.16", .SubMask = "255.255.0.0", .Gateway = "0.0.0.0",
                       .Dns1 = "0.0.0.0", .Dns2 = "0.0.0.0", .HttpPort = 81, .IPMode = 1, .UiLow4 = 15,
                       .AuthUser = "root"},
                  },
                  {{"02AB00000006", 520}, {"02AB00000106", 1025}});
}

TEST_F(DevsimCrossCheck, CtpAnswerLines)
{
    // The CTP search is sent as a prepared probe, and both devices answer it. The padded device's
    // answer must be exactly 1024 bytes.
    ExpectRecords(Exchange("CTP", devsim_test::kCtpSearch, 2),
                  {
                      {.DevType = DeviceFamily::dfCTP, .Mac = "02AB00000007", .MacKey = "02AB00000007",
                       .DevId = "CTP-SN-7", .Name = "ctp-7", .Version = "C5.1", .IP = "192.168.10.17",
                       .SubMask = "255.255.255.128", .Gateway = "192.168.10.126", .Dns1 = "192.168.10.2",
                       .Dns2 = "192.168.10.3", .HttpPort = 8087, .IPMode = 2, .DdnsUser = "cu",
                       .DdnsPassword = "cp", .DdnsServer = "ctp.ddns.example"},
                      {.DevType = DeviceFamily::dfCTP, .Mac = "02AB00000107", .MacKey = "02AB00000107",
                       .DevId = "CTP-SN-107", .Name = "ctp-pad", .Version = "C5.2", .IP = "192.168.11.17",
                       .SubMask = "255.255.0.0", .Gateway = "0.0.0.0", .Dns1 = "0.0.0.0", .Dns2 = "0.0.0.0",
                       .HttpPort = 80, .IPMode = 2},
                  },
                  {{"02AB00000107", 1024}});
}

TEST_F(DevsimCrossCheck, HdsAndQvAnswers)
{
    // The padded HDS answer must be 8193 bytes long. Devices that set no ddnsPort read back as
    // 808.
    ExpectRecords(Exchange("HDS", kHdsSearch, 2),
                  {
                      {.DevType = DeviceFamily::dfHDS, .Mac = "02:ab:00:00:00:08", .MacKey = "02AB00000008",
                       .DevId = "HDS-ID-8", .Name = "hds-8", .Version = "H2.0.1", .IP = "192.168.10.18",
                       .SubMask = "255.255.255.0", .Gateway = "192.168.10.1", .DnsAuto = true,
                       .Dns1 = "192.168.10.1", .Dns2 = "8.8.8.8", .HttpPort = 8088, .IPMode = 1,
                       .DdnsEnabled = true, .DdnsUser = "hu", .DdnsPassword = "hp",
                       .DdnsServer = "hds.ddns.example", .DdnsPort = 8808},
                      {.DevType = DeviceFamily::dfHDS, .Mac = "02:ab:00:00:01:08", .MacKey = "02AB00000108",
                       .DevId = "HDS-ID-108", .Name = "hds-pad", .Version = "H2.0.2", .IP = "192.168.11.18",
                       .SubMask = "255.255.0.0", .Gateway = "0.0.0.0", .Dns1 = "0.0.0.0", .Dns2 = "0.0.0.0",
                       .HttpPort = 80, .IPMode = 2, .DdnsPort = 808},
                  },
                  {{"02AB00000108", 8193}});
    // HDS_QV is asked with the same search as HDS but at its own port, and its record carries the
    // dfHDSQV family.
    ExpectRecords(Exchange("HDS_QV", kHdsSearch, 1),
                  {{.DevType = DeviceFamily::dfHDSQV, .Mac = "02AB00000009", .MacKey = "02AB00000009",
                    .DevId = "QV-9", .Name = "qv-9", .Version = "Q1", .IP = "192.168.10.19",
                    .SubMask = "255.255.255.0", .Gateway = "192.168.10.1", .Dns1 = "0.0.0.0", .Dns2 = "0.0.0.0",
                    .HttpPort = 80, .IPMode = 2, .DdnsPort = 808}});
}

// The whole 0x10 0x10 exchange: the finder's follow-up requests, sent as the parser builds them,
// reach the device they name and no other.
TEST_F(DevsimCrossCheck, Bin6801ExchangeReachesTheNamedDevice)
{
    // A query answer is never a record. It only yields a 136-byte follow-up that asks that one
    // device for its settings.
    const std::vector<QByteArray> queryAnswers = Exchange("BIN6801", kBin6801Probe, 2);
    ASSERT_EQ(queryAnswers.size(), 2u);
    TListedDevices listed;
    std::map<std::string, TDevInfo> settings;
    for (const QByteArray& queryAnswer : queryAnswers) {
        const TReplyResult query = ParseReply(Span(queryAnswer), &listed);
        EXPECT_FALSE(query.Accepted);
        ASSERT_EQ(query.FollowUp.size(), 136u);
        const QByteArray settingsRequest(reinterpret_cast<const char*>(query.FollowUp.data()), 136);
        // Up to two answers are awaited for 500 ms, so a second device answering a request meant
        // for another would show as an extra answer.
        const std::vector<QByteArray> settingsAnswers = Exchange("BIN6801", settingsRequest, 2, 500);
        ASSERT_EQ(settingsAnswers.size(), 1u);
        const TReplyResult answer = ParseReply(Span(settingsAnswers[0]), &listed);
        ASSERT_EQ(answer.FollowUp.size(), 136u);
        // The settings answer is accepted only for a device whose version merges. Accepted rows
        // are listed, so the DDNS answer that follows can complete them.
        settings[answer.Record.Mac] = answer.Record;
        if (answer.Accepted)
            listed.Rows.push_back(answer.Record);

        const QByteArray ddnsRequest(reinterpret_cast<const char*>(answer.FollowUp.data()), 136);
        const std::vector<QByteArray> ddnsAnswers = Exchange("BIN6801", ddnsRequest, 2, 500);
        ASSERT_EQ(ddnsAnswers.size(), 1u);
        // The DDNS answer is always accepted. When its device is listed, the record is that row
        // with the three DDNS texts added.
        const TReplyResult ddns = ParseReply(Span(ddnsAnswers[0]), &listed);
        EXPECT_TRUE(ddns.Accepted);
        if (answer.Accepted) {
            TDevInfo expected = answer.Record;
            expected.DdnsServer = "bin.ddns.example";
            expected.DdnsUser = "bu";
            expected.DdnsPassword = "bp";
            EXPECT_EQ(ddns.Record, expected);
        } else {
            EXPECT_EQ(ddns.Record.DevType, DeviceFamily::dfNone); // no listed row to complete
        }
    }
    // EchoWord 0xBEEF is the same value as 48879 in the device file.
    const TDevInfo expectedNew{.DevType = DeviceFamily::dfBin6801, .Mac = "02AB0000000A", .MacKey = "02AB0000000A",
                               .DevId = "0A1B2C3D4E5F60", .Name = "bin-cam", .Version = "10.2.3",
                               .IP = "192.168.10.20", .SubMask = "255.255.255.0", .Gateway = "192.168.10.1",
                               .Dns1 = "192.168.10.1", .Dns2 = "8.8.8.8", .HttpPort = 8089, .DataPort = 9009,
                               .IPMode = 1, .EchoWord = 0xBEEF};
    // A version that begins with neither "0." nor "10." is not merged.
    const TDevInfo expectedOld{.DevType = DeviceFamily::dfBin6801, .Mac = "02AB0000000B", .MacKey = "02AB0000000B",
                               .DevId = "02AB0000000B00", .Name = "bin-old", .Version = "2.0.1",
                               .IP = "192.168.10.21", .SubMask = "255.255.0.0", .Gateway = "0.0.0.0",
                               .Dns1 = "0.0.0.0", .Dns2 = "0.0.0.0", .HttpPort = 80, .IPMode = 2};
    EXPECT_EQ(settings["02AB0000000A"], expectedNew);
    EXPECT_EQ(settings["02AB0000000B"], expectedOld);
    // Only the "10." device was merged and listed.
    ASSERT_EQ(listed.Rows.size(), 1u);
}

TEST_F(DevsimCrossCheck, SeriesAnswerAndTheIgnoredOne)
{
    const std::vector<QByteArray> answers = Exchange("SERIES", kSeriesProbe, 2);
    ASSERT_EQ(answers.size(), 2u);
    int ignored = 0;
    for (const QByteArray& answer : answers) {
        // The SERIES answers go through ParseT352Reply. It yields no record for the device marked
        // seriesIgnore, whose answer has byte 302 set to 1.
        const std::optional<TDevInfo> record = ParseT352Reply(Span(answer));
        if (!record) {
            EXPECT_EQ(static_cast<int>(answer[302]), 1);
            ++ignored;
            continue;
        }
        // The padTo 1025 from the device file fixes the length of the answer that is read.
        EXPECT_EQ(answer.size(), 1025);
        // The device file's MAC without separators comes back with colons in Mac.
        EXPECT_EQ(*record, (TDevInfo{.DevType = DeviceFamily::dfT352, .Mac = "02:AB:00:00:00:0C",
                                     .MacKey = "02AB0000000C", .DevId = "SER-0C", .Name = "series-c",
                                     .Version = "S1.0.3", .IP = "192.168.10.22", .SubMask = "255.255.255.0",
                                     .Gateway = "192.168.10.1", .DnsAuto = false, .Dns1 = "192.168.10.1",
                                     .Dns2 = "8.8.8.8", .HttpPort = 8092, .IPMode = 1, .DdnsEnabled = true,
                                     .DdnsUser = "su", .DdnsPassword = "sp", .DdnsServer = "ser.ddns.example",
                                     .DdnsPort = 808, .OuterPortFlag = 0, .AuthUser = "admin",
                                     .AuthPassword = "serpw"}));
    }
    EXPECT_EQ(ignored, 1);
}

// A WS-Discovery Probe written out by hand; the match is read by the finder's reader and rule.
TEST_F(DevsimCrossCheck, OnvifProbeMatchReadsToTheRow)
{
    // MessageID urn:uuid:probe-14 must come back in RelatesTo, and only the
    // NetworkVideoTransmitter type is asked for.
    const QByteArray probe =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
        "xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
        "xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\" "
        "xmlns:dn=\"http://www.onvif.org/ver10/network/wsdl\"><s:Header><a:Action>"
        "http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe</a:Action><a:MessageID>urn:uuid:probe-14"
        "</a:MessageID></s:Header><s:Body><d:Probe><d:Types>dn:NetworkVideoTransmitter</d:Types></d:Probe>"
        "</s:Body></s:Envelope>";
    const std::vector<QByteArray> answers = Exchange("ONVIF", probe, 1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].contains("<wsa:RelatesTo>urn:uuid:probe-14</wsa:RelatesTo>"));
    const std::vector<TOnvifAnnouncement> read = ReadOnvifMessage(answers[0]);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].Kind, TOnvifKind::ProbeMatch);
    const std::optional<TDevInfo> row = OnvifRecord(read[0], "02AB0000000E", "127.0.0.1");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Mac, "onvif:urn:uuid:6e766f6e-7669-4600-8000-02ab0000000e");
    // The "&" in the name must be escaped in the XML and restored by the reader.
    EXPECT_EQ(row->Name, "Gate & Yard");
    EXPECT_EQ(row->IP, "192.168.10.24");
    EXPECT_EQ(row->HttpPort, 8094);
    EXPECT_EQ(OnvifScope(read[0].Scopes, "hardware"), "NVT-14");

    // Another type, another family's probe or a cut Probe brings no answer.
    EXPECT_TRUE(Exchange("ONVIF", QByteArray(probe).replace("dn:NetworkVideoTransmitter", "tds:Device"), 1, 300).empty());
    EXPECT_TRUE(Exchange("ONVIF", "ZEBRINQUERY,0", 1, 300).empty());
    EXPECT_TRUE(Exchange("ONVIF", probe.left(40), 1, 300).empty());
}

// Devices answer their own probe only: another family's probe, a probe cut short, or a request
// naming a MAC that no device has brings no answer.
TEST_F(DevsimCrossCheck, OnlyTheFamilysOwnProbeIsAnswered)
{
    // The request is 8 header bytes plus 128 zeros, 136 bytes like the parser's follow-ups. The
    // two bytes set below make it name a MAC that no device in the file has.
    QByteArray unknownRequest = Bytes({0x10, 0x10, 0x12, 0x0F, 0, 0, 128, 0}) + QByteArray(128, '\0');
    unknownRequest[96] = 0x02;
    unknownRequest[101] = 0x77;
    const struct {
        const char* Family;
        QByteArray Datagram;
    } silent[] = {
        {"ZEBRIN", "PRAXOQUERY,0"},
        {"ZEBRIN", "ZEBRINQUERY,0\r\n"},
        {"SQ610", devsim_test::Sq610Probe().left(255)},
        {"MO_I", kMoiProbe.left(26)},
        {"HDS", kHdsSearch.left(kHdsSearch.size() - 2)},
        {"BIN6801", unknownRequest},
        {"SERIES", Bytes({'D', 'H', 0x01, 0x08})},
    };
    for (const auto& s : silent) {
        SCOPED_TRACE(std::string(s.Family) + " " + s.Datagram.left(16).toHex().toStdString());
        EXPECT_TRUE(Exchange(s.Family, s.Datagram, 1, 300).empty());
    }
}

// The flood sends to all 12 ports at once, with the ports joined by commas after one address.
TEST_F(DevsimCrossCheck, RandomDatagramsLeaveTheDevicesAnswering)
{
    QStringList ports;
    for (const auto& [family, port] : FPorts)
        ports.append(QString::number(port));
    QProcess flood;
    // The flood sends 3000 seeded datagrams of up to 1500 bytes. Afterwards the simulator must
    // still run, and two families must still answer in full.
    flood.start(IPCAM_DEVSIM, {"--flood", "127.0.0.1:" + ports.join(','), "--count", "3000", "--seed", "3",
                               "--max-size", "1500", "--bind", "127.0.0.1"});
    ASSERT_TRUE(flood.waitForFinished(30000));
    EXPECT_EQ(flood.exitCode(), 0);
    EXPECT_EQ(FSim->state(), QProcess::Running);
    EXPECT_EQ(Exchange("ZEBRIN", "ZEBRINQUERY,0", 2).size(), 2u);
    EXPECT_EQ(Exchange("BIN6801", kBin6801Probe, 2).size(), 2u);
}

// The log holds one JSON object per line. Blank or unparsable lines give empty objects, which the
// kind check skips.
TEST_F(DevsimCrossCheck, EveryDatagramIsLogged)
{
    Exchange("ZEBRIN", "ZEBRINQUERY,0", 2);
    QFile log(FDir->filePath("log.jsonl"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    bool found = false;
    for (const QByteArray& line : log.readAll().split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.value("kind").toString() == "ZEBRIN search") {
            found = true;
            EXPECT_EQ(o.value("hex").toString(), "5a454252494e51554552592c30");
            EXPECT_EQ(o.value("local_port").toInt(), FPorts.at("ZEBRIN"));
            EXPECT_EQ(o.value("sender").toString(), "127.0.0.1");
            // Both Zebrin devices answered this search, so the entry lists two answers.
            EXPECT_EQ(o.value("answered").toArray().size(), 2);
        }
    }
    EXPECT_TRUE(found);
}

} // namespace
} // namespace ipcam

// The application object exists before any test runs, for the Qt sockets and processes that the
// tests create.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
