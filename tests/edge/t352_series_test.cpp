// The camera-series client's CGI operations against a local peer standing in for the camera.
#include "cgi/qt/t352_series.h"
#include "util/qt/off_thread.h"

#include "engine_fixture.h"
#include "http_peer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ipcam {
namespace {

using test::PeerBehaviour;
using test::THttpPeer;
using test::TPeerAnswer;
using test::TPeerRequest;

// A get_params.cgi answer holding every wifi variable as "var name=value;" lines split by CRLF.
// The SetWifi test expects these values sent back unchanged, apart from the ssid and WPA key it
// edits.
const char* const kWifiPage =
    "var wifi_enable=1;\r\nvar wifi_ssid=\"old net\";\r\nvar wifi_mode=0;\r\nvar wifi_encrypt=4;\r\n"
    "var wifi_authtype=2;\r\nvar wifi_defkey=0;\r\nvar wifi_keyformat=1;\r\nvar wifi_key1=\"k1\";\r\n"
    "var wifi_key2=\"\";\r\nvar wifi_key3=\"\";\r\nvar wifi_key4=\"\";\r\nvar wifi_key1_bits=64;\r\n"
    "var wifi_key2_bits=0;\r\nvar wifi_key3_bits=0;\r\nvar wifi_key4_bits=0;\r\nvar wifi_wpa_psk=\"old key\";\r\n";

// A page that breaks off: the answer's head comes, then the connection closes mid-body. (A
// connection closed before any answer is tried once more by Qt's HTTP client, so the request
// counts here use this one.)
const TPeerAnswer kCut{200, QByteArray(100, 'x'), {}, 0, PeerBehaviour::CloseMidBody};

// Camera answers the pages of the device at its HTTP port. UploadPort is a second peer whose port
// goes into the settings, so a test can tell which of the two got an upload. Series is rebuilt for
// each test, so nothing it keeps carries over.
struct SeriesFixture : ::testing::Test {
    THttpPeer Camera;
    THttpPeer UploadPort; // the camera's port 8600, elsewhere here
    std::unique_ptr<TT352Series> Series;
    TDevInfo Device;

    void SetUp() override
    {
        // Qt's HTTP client can take a proxy from these variables, which would send requests to the
        // loopback peers somewhere else.
        for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
            qunsetenv(name);
        // Listen picks a free loopback port; the settings and Device below read it through Port(),
        // so they need a peer that is listening.
        ASSERT_TRUE(Camera.Listen());
        ASSERT_TRUE(UploadPort.Listen());
        TT352Settings settings;
        settings.UploadPort = UploadPort.Port();
        // Keeps ScanWifi's pause short, so the scan tests do not wait long.
        settings.ScanPauseMs = 20;
        Series = std::make_unique<TT352Series>(settings);
        Device.DevType = DeviceFamily::dfT352;
        Device.IP = "127.0.0.1";
        // Device points at the Camera peer, so every operation on the current device reaches it.
        Device.HttpPort = Camera.Port();
        Device.Mac = "00:1A:2B:3C:4D:5E";
        Device.Version = "48.2.0.130";
    }
    // Collects each request's path without its query, in arrival order, so a test can compare the
    // sequence of pages asked.
    std::vector<QByteArray> Paths(const THttpPeer& peer) const
    {
        std::vector<QByteArray> paths;
        for (const TPeerRequest& r : peer.Requests())
            paths.push_back(r.Path());
        return paths;
    }
    // The base address for the calls that take one as an argument (CheckLogin and the uploads)
    // rather than using the current device.
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(Camera.Port()); }
};

// Before SetDevice there is no current device, so each call returns its failure value without
// touching the network.
TEST_F(SeriesFixture, OperationsOnTheCurrentDeviceRefuseWithoutOneAndSendNothing)
{
    std::vector<TWifiListEntry> list{{"old", {}}};
    TDevInfo record;
    record.Name = "kept";
    EXPECT_EQ(Series->GetDevice(), nullptr);
    EXPECT_EQ(Series->GetWifiParams("admin", ""), nullptr);
    EXPECT_EQ(Series->SetWifi("admin", ""), 0);
    // ScanWifi still empties the list it is given when it refuses.
    EXPECT_EQ(Series->ScanWifi("admin", "", list), -1);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(Series->GetFactoryParams("admin", "", false).Status, FactoryStatus::NotRead);
    // 2 is the same "nothing read" result that SetDdnsFromFactory returns after a failed factory
    // read.
    EXPECT_EQ(Series->SetDdnsFromFactory("admin", ""), 2);
    EXPECT_FALSE(Series->ResetDefaults("admin", ""));
    EXPECT_FALSE(Series->SetFactoryParams("admin", "", Device, Device, "001A2B3C4D5F"));
    // A refused ReadDevice leaves the record untouched, which is why Name is still "kept".
    EXPECT_FALSE(Series->ReadDevice("admin", "", record));
    EXPECT_EQ(record.Name, "kept");
    // Zero requests shows that each refusal came before any HTTP traffic.
    EXPECT_EQ(Camera.RequestCount(), 0u);

    Series->SetDevice(Device);
    ASSERT_NE(Series->GetDevice(), nullptr);
    EXPECT_EQ(Series->GetDevice()->IP, "127.0.0.1");
}

TEST_F(SeriesFixture, CheckLoginReadsTheParametersPageOnTheBaseGiven)
{
    // Only an "Auth Failed" result or a broken answer counts as a failed login. A 404 page still
    // passes, because it carries no failure text.
    struct Case { const char* name; TPeerAnswer answer; bool ok; };
    const Case cases[] = {
        {"variables", {200, "var wifi_enable=1;"}, true},
        {"authFailed", {200, "var result=\"Auth Failed\";"}, false},
        {"errorPage", {404, "<html>none</html>"}, true},
        {"noAnswer", kCut, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared each round, so the count and target checked below belong to this case alone.
        Camera.ClearRequests();
        Camera.On("/get_params.cgi", c.answer);
        // The blanks around " admin" are trimmed and the "&" in the password is percent-encoded,
        // as the target below shows.
        EXPECT_EQ(Series->CheckLogin(Base(), " admin ", "p&w"), c.ok);
        // Exactly one request even for the broken answer: a close mid-body is not retried.
        ASSERT_EQ(Camera.RequestCount(), 1u);
        EXPECT_EQ(Camera.Requests().front().Target, "/get_params.cgi?user=admin&pwd=p%26w");
    }
}

TEST_F(SeriesFixture, WifiSettingsAreReadOnceChangedAndSentBackOnChannel5)
{
    Series->SetDevice(Device);
    Camera.On("/get_params.cgi", {200, kWifiPage});
    Camera.On("/set_wifi.cgi", {200, "<html>rebootme</html>"});
    Camera.On("/reboot.cgi", {200, "<html>reboot</html>"});
    // The first call reads get_params.cgi and parses kWifiPage into settings that Series keeps;
    // the pointer refers to them.
    WifiSettings* wifi = Series->GetWifiParams("admin", "");
    ASSERT_NE(wifi, nullptr);
    EXPECT_EQ(wifi->Ssid, "old net");
    EXPECT_EQ(wifi->Encrypt, 4);
    // The second call hands back the same pointer without a new read.
    EXPECT_EQ(Series->GetWifiParams("admin", ""), wifi); // kept: no second read
    EXPECT_EQ(Camera.RequestCount(), 1u);

    // Edits made through the pointer are what SetWifi sends. Spaces and "&" in the ssid come out
    // as %20 and %26.
    wifi->Ssid = "new net & more";
    // The blanks around the key are trimmed and "#" becomes %23 in wpa_psk.
    wifi->WpaPsk = " new#key ";
    // 1 means the camera took the settings and its restart page answered.
    EXPECT_EQ(Series->SetWifi("admin", "pw"), 1);
    const std::vector<TPeerRequest> requests = Camera.Requests();
    // Three requests: the earlier get_params.cgi read, set_wifi.cgi, then reboot.cgi. SetWifi does
    // not read the settings again.
    ASSERT_EQ(requests.size(), 3u);
    // The fields follow in this fixed order, with channel=5 always and next_url=rebootme.htm
    // first; empty keys are still sent as "key2=".
    EXPECT_EQ(requests[1].Target,
              "/set_wifi.cgi?next_url=rebootme.htm&user=admin&pwd=pw&channel=5&enable=1&ssid=new%20net%20%26%20more"
              "&mode=0&encrypt=4&authtype=2&keyformat=1&defkey=0&key1=k1&key2=&key3=&key4=&key1_bits=64&key2_bits=0"
              "&key3_bits=0&key4_bits=0&wpa_psk=new%23key");
    EXPECT_EQ(requests[2].Target, "/reboot.cgi?next_url=reboot.htm");
    // The restart request carries the account as a Basic Authorization header, not in its query.
    EXPECT_EQ(requests[2].Header("Authorization"), "Basic " + QByteArray("admin:pw").toBase64());
}

// 1 for an accepted set and an answered restart; 2 when the restart page breaks off; 0 when the
// set answer has no "reboot" in it or breaks off. In both 0 cases no restart is asked.
TEST_F(SeriesFixture, SetWifiResultTable)
{
    struct Case { const char* name; TPeerAnswer set; TPeerAnswer reboot; int result; std::size_t requests; };
    const Case cases[] = {
        {"restarted", {200, "reboot"}, {200, "ok"}, 1, 2},
        {"restartPageSilent", {200, "reboot"}, kCut, 2, 2},
        {"notTaken", {200, "error"}, {200, "ok"}, 0, 1},
        {"setPageUnread", kCut, {200, "ok"}, 0, 1},
    };
    Camera.On("/get_params.cgi", {200, kWifiPage});
    Series->SetDevice(Device);
    // The settings are read once before the loop, so each case counts only its own set and restart
    // requests.
    ASSERT_NE(Series->GetWifiParams("admin", ""), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Camera.ClearRequests();
        Camera.On("/set_wifi.cgi", c.set);
        Camera.On("/reboot.cgi", c.reboot);
        EXPECT_EQ(Series->SetWifi("admin", ""), c.result);
        EXPECT_EQ(Camera.RequestCount(), c.requests);
    }
}

// A page without the wifi variables, or a broken one, gives null, and SetWifi then sends nothing:
// only the one get_params.cgi request appears.
TEST_F(SeriesFixture, UnreadableWifiSettingsAreNeverSentBack)
{
    Series->SetDevice(Device);
    for (const TPeerAnswer& page : {TPeerAnswer{200, "<html>busy</html>"},
                                    kCut}) {
        Camera.ClearRequests();
        Camera.On("/get_params.cgi", page);
        EXPECT_EQ(Series->GetWifiParams("admin", ""), nullptr);
        EXPECT_EQ(Series->SetWifi("admin", ""), 0);
        EXPECT_EQ(Paths(Camera), std::vector<QByteArray>{"/get_params.cgi"});
    }
    // The next read asks the camera again.
    Camera.On("/get_params.cgi", {200, kWifiPage});
    // A failed read is not kept, so this call asks the camera again and now succeeds.
    ASSERT_NE(Series->GetWifiParams("admin", ""), nullptr);
}

// ScanWifi first starts a scan with wifi_scan.cgi, then reads get_wifi_scan_result.cgi. It returns
// the entry count, and each entry's text is "ssid(dbm)".
TEST_F(SeriesFixture, ScanWifiStartsAScanThenReadsItsResult)
{
    Series->SetDevice(Device);
    Camera.On("/wifi_scan.cgi", {200, "var result=\"ok\";"});
    Camera.On("/get_wifi_scan_result.cgi",
              {200, "var ap_number=2;\r\nvar ap_ssid[0]=\"a\";\r\nvar ap_dbm0[0]='-40';\r\nvar ap_ssid[1]=\"b\";\r\n"
                    "var ap_dbm0[1]='-60';\r\n"});
    // The stale entry is replaced, not kept: only the two scanned entries remain.
    std::vector<TWifiListEntry> list{{"stale", {}}};
    // The leading blank of " admin" is trimmed in both queries.
    EXPECT_EQ(Series->ScanWifi(" admin", "pw", list), 2);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Text, "a(-40)");
    EXPECT_EQ(list[1].Text, "b(-60)");
    // The scan's address doubles the "/" before the page; Qt's HTTP client sends the path with one.
    const std::vector<TPeerRequest> requests = Camera.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Target, "/wifi_scan.cgi?user=admin&pwd=pw");
    EXPECT_EQ(requests[1].Target, "/get_wifi_scan_result.cgi?user=admin&pwd=pw");

    // Each failure returns -1: a start answer without "ok"; a result without ap_number; and a
    // result that announces one access point but lacks its signal line and has an unrelated line.
    struct Case { const char* name; TPeerAnswer start; TPeerAnswer result; };
    const Case failures[] = {
        {"notStarted", {200, "busy"}, {200, "var ap_number=0;"}},
        {"noResult", {200, "ok"}, {200, "<html></html>"}},
        {"badLine", {200, "ok"}, {200, "var ap_number=1;\r\nvar ap_ssid[0]=\"a\";\r\nvar junk=1;\r\n"}},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.name);
        Camera.On("/wifi_scan.cgi", c.start);
        Camera.On("/get_wifi_scan_result.cgi", c.result);
        // The list is not empty on entry (the first case finds the two scanned entries), so an
        // empty list after a failure shows that ScanWifi cleared it.
        EXPECT_EQ(Series->ScanWifi("admin", "", list), -1);
        EXPECT_TRUE(list.empty());
    }
}

TEST_F(SeriesFixture, FactoryParametersAndTheDdnsSettingFromThem)
{
    Series->SetDevice(Device);
    // A page with all five factory variables, which GetFactoryParams reports as Complete.
    const QByteArray complete = "var factory_index=10;\r\nvar factory_server=\"d.example\";\r\nvar factory_port=808;\r\n"
                                "var factory_user=\"fu\";\r\nvar factory_passwd=\"fp\";\r\n";
    Camera.On("/get_factory_param.cgi", kCut);
    // A broken factory page gives NotRead even with the reuse flag, because nothing is kept yet to
    // reuse.
    EXPECT_EQ(Series->GetFactoryParams("admin", "", true).Status, FactoryStatus::NotRead);
    EXPECT_EQ(Series->SetDdnsFromFactory("admin", ""), 2); // nothing read: nothing is set
    // Still one request: after a failed read, SetDdnsFromFactory neither reads again nor sends
    // set_ddns.cgi.
    EXPECT_EQ(Camera.RequestCount(), 1u);
    // With the reuse flag the kept failure comes back without asking.
    EXPECT_EQ(Series->GetFactoryParams("admin", "", true).Status, FactoryStatus::NotRead);
    // The call before this one used the reuse flag and sent nothing: the kept NotRead came back as
    // it was.
    EXPECT_EQ(Camera.RequestCount(), 1u);

    Camera.On("/get_factory_param.cgi", {200, complete});
    // Without the reuse flag the page is read again. Unlike CheckLogin, the user is not trimmed
    // here: " admin" goes out as %20admin.
    EXPECT_EQ(Series->GetFactoryParams(" admin", "", false).Status, FactoryStatus::Complete);
    EXPECT_EQ(Camera.Requests().back().Target, "/get_factory_param.cgi?user=%20admin&pwd=");
    struct Case { const char* name; TPeerAnswer answer; int result; };
    // 0 when the set_ddns answer is "ok", 1 for any other answer, 2 when the answer breaks off.
    for (const Case& c : {Case{"ok", {200, "ok"}, 0}, Case{"refused", {200, "error"}, 1},
                          Case{"unread", kCut, 2}}) {
        SCOPED_TRACE(c.name);
        Camera.On("/set_ddns.cgi", c.answer);
        EXPECT_EQ(Series->SetDdnsFromFactory("admin", "pw"), c.result);
    }
    // The factory user and password become user and pwd, and the factory server and port become
    // proxy_svr and proxy_port. host and restart_dyndns stay empty, and the login account comes
    // last.
    EXPECT_EQ(Camera.Requests().back().Target,
              "/set_ddns.cgi?service=11&user=fu&pwd=fp&host=&proxy_svr=d.example&proxy_port=808&restart_dyndns="
              "&loginuse=admin&loginpas=pw");
}

TEST_F(SeriesFixture, ResetDefaultsAndReadDevice)
{
    Series->SetDevice(Device);
    Camera.On("/set_default.cgi", {200, "Result: OK"});
    // "Result: OK" counts as done and "denied" does not. The query is sent starting with "?&" as
    // shown.
    EXPECT_TRUE(Series->ResetDefaults("admin", "pw"));
    EXPECT_EQ(Camera.Requests().back().Target, "/set_default.cgi?&loginuse=admin&loginpas=pw");
    Camera.On("/set_default.cgi", {200, "denied"});
    EXPECT_FALSE(Series->ResetDefaults("admin", "pw"));

    // These two answers are plain "key=value" lines, not "var" lines. ReadDevice takes the address
    // from the parameters page, and the name and MAC from the status page.
    Camera.On("/get_params.cgi", {200, "ip=10.0.0.9\r\nport=81\r\ndhcpen=0\r\n"});
    Camera.On("/get_status.cgi", {200, "mac=00:1A:2B:3C:4D:09\r\nalias=gate\r\nsys_ver=48.2.0.130\r\n"});
    TDevInfo record;
    EXPECT_TRUE(Series->ReadDevice("admin", "pw", record));
    EXPECT_EQ(record.IP, "10.0.0.9");
    EXPECT_EQ(record.Name, "gate");
    // MacKey is the MAC with its colons removed and its case kept.
    EXPECT_EQ(record.MacKey, "001A2B3C4D09");
    Camera.On("/get_status.cgi", kCut);
    // A broken status page fails the whole read.
    EXPECT_FALSE(Series->ReadDevice("admin", "pw", record));
}

TEST_F(SeriesFixture, FactoryParametersRestartTheCameraByItsFirmware)
{
    Camera.On("/set_factory_param.cgi", {200, "ok"});
    Camera.On("/set_default.cgi", {200, "ok"});
    Camera.On("/reboot.cgi", {200, "ok"});
    TDevInfo edited = Device;
    // Later firmware: the return to factory defaults restarts it.
    Series->SetDevice(Device);
    // The new wifi MAC is given with dashes and upper case. The query below sends both MACs in
    // lower case with colons (%3A), the first taken from the old record, along with heartbeat=180.
    EXPECT_TRUE(Series->SetFactoryParams("admin", "pw", Device, edited, "00-1A-2B-3C-4D-5F"));
    EXPECT_EQ(Paths(Camera), (std::vector<QByteArray>{"/set_factory_param.cgi", "/set_default.cgi"}));
    EXPECT_EQ(Camera.Requests().front().Target,
              "/set_factory_param.cgi?user=admin&pwd=pw&mac=00%3A1a%3A2b%3A3c%3A4d%3A5e&wifimac=00%3A1a%3A2b%3A3c%3A4d%3A5f"
              "&heartbeat=180");
    // Earlier firmware, same address: its restart page.
    Camera.ClearRequests();
    TDevInfo earlier = Device;
    earlier.Version = "48.2.0.100";
    Series->SetDevice(earlier);
    EXPECT_TRUE(Series->SetFactoryParams("admin", "pw", earlier, earlier, ""));
    EXPECT_EQ(Paths(Camera), (std::vector<QByteArray>{"/set_factory_param.cgi", "/reboot.cgi"}));
    // This restart page takes the account as loginuse and loginpas.
    EXPECT_EQ(Camera.Requests().back().Target, "/reboot.cgi?loginuse=admin&loginpas=pw");
    // Earlier firmware that could not take them: no restart.
    Camera.ClearRequests();
    Camera.On("/set_factory_param.cgi", kCut);
    // When set_factory_param.cgi breaks off, the result is false and no restart is asked.
    EXPECT_FALSE(Series->SetFactoryParams("admin", "pw", earlier, earlier, ""));
    EXPECT_EQ(Paths(Camera), std::vector<QByteArray>{"/set_factory_param.cgi"});
}

// With earlier firmware and a new address in the edited record, SetFactoryParams also sends a
// request to the series port set in Link. That request must carry the new address.
TEST_F(SeriesFixture, EarlierFirmwareWithANewAddressGetsItThroughTheSettingsExchange)
{
    test::TFakeDevicePort seriesPort; // answers the settings request with success
    // Only a request starting with these four bytes gets a reply: 328 bytes with its own four-byte
    // header and byte 325 set. Any other request gets nothing.
    seriesPort.Answer = [](const QByteArray& request) -> std::vector<QByteArray> {
        if (!request.startsWith(QByteArray("DH\x02\x01", 4)))
            return {};
        QByteArray a(328, '\0');
        a.replace(0, 4, QByteArray("DH\x02\x08", 4));
        a[325] = static_cast<char>(0x80);
        return {a};
    };
    TT352Settings settings;
    settings.Link.BindAddress = "127.0.0.1";
    settings.Link.SeriesPort = seriesPort.Port();
    // Binding, port and target are all loopback, so the exchange reaches only seriesPort.
    settings.Link.Targets = {"127.0.0.1"};
    TT352Series series(settings);
    TDevInfo earlier = Device;
    earlier.Version = "48.2.0.100";
    // Same firmware, different address: this difference is what brings in the exchange.
    TDevInfo moved = earlier;
    moved.IP = "127.0.0.2";
    series.SetDevice(earlier);
    Camera.On("/set_factory_param.cgi", {200, "ok"});
    // The exchange waits on its socket: off this thread, whose loop serves the stand-ins.
    EXPECT_TRUE(WaitOffThread<bool>([&] { return series.SetFactoryParams("admin", "pw", earlier, moved, ""); }));
    ASSERT_FALSE(seriesPort.Received.empty());
    // The first request is 324 bytes long.
    EXPECT_EQ(seriesPort.Received.front().size(), 324);
    EXPECT_EQ(seriesPort.Received.front().mid(4, 9), "127.0.0.2");
}

TEST_F(SeriesFixture, UploadsGoToTheBaseOrToTheUploadPortByFirmware)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fw.zip"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(5000, 'z'));
    file.close();
    Camera.On("/upgrade_firmware.cgi", {200, "ok"});
    Camera.On("/upgrade_htmls.cgi", {200, "ok"});
    UploadPort.On("/upgrade_firmware.cgi", {200, "ok"});
    UploadPort.On("/upgrade_htmls.cgi", {200, "ok"});

    struct Case { const char* name; std::optional<std::string> deviceVersion; TPeerAnswer status; bool web;
                  bool toUploadPort; };
    const Case cases[] = {
        {"laterDevice", "48.2.0.121", {}, false, true},
        {"earlierDevice", "48.2.0.120", {}, true, false},
        {"laterStatusPage", std::nullopt, {200, "var sys_ver=\"48.3.0.1\";\r\n"}, true, true},
        {"earlierStatusPage", std::nullopt, {200, "var sys_ver=\"48.10.0.1\";\r\n"}, false, false},
        {"unreadableStatusPage", std::nullopt, kCut, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TT352Settings settings;
        settings.UploadPort = UploadPort.Port();
        // A new series per case, so no device or version from an earlier case is reused.
        TT352Series series(settings);
        if (c.deviceVersion) {
            TDevInfo d = Device;
            d.Version = *c.deviceVersion;
            series.SetDevice(d);
        }
        // Set in every case, though the status page is asked only when no device is set (checked
        // at the end of the loop).
        Camera.On("/get_status.cgi", c.status);
        Camera.ClearRequests();
        UploadPort.ClearRequests();
        // The query keeps the blank of " admin" as %20admin, while the Basic header below uses the
        // trimmed "admin:p w".
        const bool uploaded = c.web ? series.UpgradeWebUI(Base(), " admin", "p w", path.toStdString())
                                    : series.UpgradeFirmware(Base(), " admin", "p w", path.toStdString());
        EXPECT_TRUE(uploaded);
        const THttpPeer& target = c.toUploadPort ? UploadPort : Camera;
        ASSERT_FALSE(target.Requests().empty());
        const TPeerRequest upload = target.Requests().back();
        EXPECT_EQ(upload.Target, QByteArray(c.web ? "/upgrade_htmls.cgi" : "/upgrade_firmware.cgi")
                                     + "?loginuse=%20admin&loginpas=p%20w");
        EXPECT_EQ(upload.Header("Authorization"), "Basic " + QByteArray("admin:p w").toBase64());
        EXPECT_EQ(upload.Header("Accept"),
                  "image/gif, image/jpeg, image/pjpeg, image/pjpeg, application/x-shockwave-flash, */*");
        EXPECT_EQ(upload.Header("Accept-Encoding"), "gzip,deflate");
        const auto parts = test::ReadFormData(upload.Header("Content-Type"), upload.Body);
        // The body is multipart form data with exactly one part holding the file's bytes, typed
        // application/x-zip-compressed.
        ASSERT_TRUE(parts && parts->size() == 1);
        EXPECT_EQ(parts->front().Content, QByteArray(5000, 'z'));
        EXPECT_EQ(parts->front().Header("Content-Type"), "application/x-zip-compressed");
        if (!c.deviceVersion) {
            EXPECT_EQ(Camera.Requests().front().Target, "/get_status.cgi?user=%20admin&pwd=p%20w");
        }
    }
    // An HTTP error is a failed upload.
    Camera.On("/upgrade_firmware.cgi", {500, "no"});
    TT352Series plain;
    // A default-constructed series posts to the full address it is given; the 500 answer makes
    // UploadFile return false.
    EXPECT_FALSE(plain.UploadFile(Base() + "/upgrade_firmware.cgi", "admin", "", path.toStdString()));
}

} // namespace
} // namespace ipcam
