/*
 * Drives the apply path end to end against a loopback engine. Each test lists a found device,
 * copies it and edits fields, then hands both records to ApplyFixture::Apply. Apply plans the
 * change with PlanApply and sends it through a TApplyRunner bound to the fixture's engine and
 * device list. The fake device ports then show what went out, and the device list shows whether
 * the row stayed. SetUp must run first, because Apply dereferences the engine that Start creates.
 */
#include "config/qt/apply_runner.h"

#include "engine_fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ipcam {
namespace {

using test::TLoopbackEngine;

// Builds a fixed-mode device record on a loopback address; callers choose only the family and the
// MAC, and tests give each device its own MAC.
TDevInfo Listed(DeviceFamily family, const char* mac)
{
    TDevInfo d;
    d.DevType = family;
    d.Mac = mac;
    d.IP = "127.0.0.20";
    d.SubMask = "255.0.0.0";
    d.Gateway = "127.0.0.1";
    d.Name = "cam";
    d.HttpPort = 80;
    d.IPMode = kModeFixed;
    d.SubType = 2;
    d.DevId = "ID20";
    return d;
}

struct ApplyFixture : ::testing::Test {
    TLoopbackEngine Lab;
    void SetUp() override
    {
        // A short series wait keeps the silence and refusal cases of the camera series test inside
        // its two-second check.
        Lab.Settings.SeriesWaitMs = 10;
        Lab.Start();
        // An assertion in SetUp stops the test when the listeners could not bind, before Apply
        // touches the engine.
        ASSERT_TRUE(Lab.Started);
    }
    // Adds found to the list as a search would, plans found to edited with default account
    // settings and the fixture's ports, then runs one runner. The default account is admin with an
    // empty password.
    TApplyResult Apply(const TDevInfo& found, const TDevInfo& edited, std::optional<TAccount> account = TAccount{"admin", ""})
    {
        Lab.List.AddOrUpdateDevice(found);
        const TApplyPlan plan = PlanApply(found, edited, TAccountDefaults{}, Lab.Settings.Ports);
        TApplyRunner runner(*Lab.Engine, Lab.List);
        return runner.Send(plan, found, edited, account);
    }
};

TEST_F(ApplyFixture, ZebrinSettingsGoToTheCommaPortThenTheRowGoesAndASearchStarts)
{
    const TDevInfo found = Listed(DeviceFamily::dfZebrin, "00-00-00-00-00-20");
    TDevInfo edited = found;
    edited.IP = "127.0.0.21";
    // The expected datagram below holds the old MAC twice, then the new IP, port 80, mask, gateway
    // and name, and ends with the account user and password.
    const TApplyResult result = Apply(found, edited, TAccount{"admin", "pw"});
    EXPECT_TRUE(result.Sent);
    EXPECT_EQ(Lab.List.Count(), 0u);
    // Datagrams arrive asynchronously, so the check waits for both before indexing Received.
    ASSERT_TRUE(Lab.WaitFor([&] { return Lab.Comma.Received.size() >= 2; }));
    EXPECT_EQ(Lab.Comma.Received[0],
              "ZEBRINQUERY,1,00-00-00-00-00-20,00-00-00-00-00-20,127.0.0.21,80,255.0.0.0,127.0.0.1,cam,,,,0,0,0,,,admin,pw");
    EXPECT_EQ(Lab.Comma.Received[1], "ZEBRINQUERY,0"); // the new search's first probe
}

TEST_F(ApplyFixture, HdsCommandsGoThroughTheMulticastSenderOneForEachChange)
{
    const TDevInfo found = Listed(DeviceFamily::dfHDS, "00-00-00-00-00-21");
    TDevInfo edited = found;
    edited.Name = "hall";
    const TApplyResult result = Apply(found, edited, TAccount{"admin", "kepru"});
    EXPECT_TRUE(result.Sent);
    EXPECT_EQ(result.Edited.AuthPassword, "kepru"); // the HDS family keeps the account in the record
    ASSERT_TRUE(Lab.WaitFor([&] { return Lab.Hds.Received.size() >= 2; }));
    // Only the name was edited, yet Received[1] still carries a DDNS command, so each apply sends
    // it too.
    EXPECT_TRUE(Lab.Hds.Received[0].contains("dnameset set -name hall"));
    EXPECT_TRUE(Lab.Hds.Received[1].contains("ddnsset set -fenable off"));
    // The header carries CSeq:2 and the engine's client ID.
    EXPECT_TRUE(Lab.Hds.Received[0].startsWith("CMD * HDS/1.0\r\nCSeq:2\r\nClient-ID:" +
                                               QByteArray::fromStdString(Lab.Engine->ClientId())));
}

TEST_F(ApplyFixture, RefusalsSendNothingAndKeepTheRow)
{
    TDevInfo praxo = Listed(DeviceFamily::dfPraxo, "00-00-00-00-00-22");
    TApplyResult result = Apply(praxo, praxo);
    EXPECT_EQ(result.Outcome, ApplyOutcome::NotConfigurable);
    TDevInfo hds = Listed(DeviceFamily::dfHDS, "00-00-00-00-00-23");
    hds.Gateway = "0.0.0.0";
    result = Apply(hds, hds);
    EXPECT_EQ(result.Outcome, ApplyOutcome::NoGateway);
    EXPECT_FALSE(result.Sent);
    EXPECT_EQ(Lab.List.Count(), 2u);
    // Waiting lets any datagram that was sent reach the fake ports before their emptiness is
    // checked.
    QTest::qWait(50);
    EXPECT_TRUE(Lab.Comma.Received.empty());
    EXPECT_TRUE(Lab.Hds.Received.empty());
}

// Builds a 328-byte answer: a four-byte header, zeros, then value little-endian in bytes 324 to
// 327. For example, 0x8000 puts 0x00 at byte 324 and 0x80 at byte 325.
QByteArray SeriesAnswer(quint32 value)
{
    QByteArray a(328, '\0');
    a.replace(0, 4, QByteArray("DH\x02\x08", 4));
    for (int i = 0; i < 4; ++i)
        a[324 + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return a;
}

TEST_F(ApplyFixture, TheCameraSeriesCountsOnlyASuccessAnswer)
{
    const TDevInfo found = Listed(DeviceFamily::dfT352, "00:1A:2B:3C:4D:20");
    TDevInfo edited = found;
    edited.IP = "127.0.0.22";
    struct Case { const char* name; std::vector<QByteArray> answers; bool accepted; };
    // The success case sends noise first, so a non-matching datagram must be skipped. The last
    // case is 329 bytes, one more than a valid answer, and is refused.
    const Case cases[] = {
        {"success", {QByteArray("noise"), SeriesAnswer(0x8000)}, true},
        {"refusal", {SeriesAnswer(0x0001)}, false},
        {"silence", {}, false},
        {"tooLongForAnAnswer", {SeriesAnswer(0x8000) + QByteArray(1, 'x')}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing per case lets find_if below see only this case's request.
        Lab.Series.Received.clear();
        // Only the apply request, recognised by its first four bytes, gets the case's answers; any
        // other datagram sent to this port is not answered.
        Lab.Series.Answer = [&c](const QByteArray& request) -> std::vector<QByteArray> {
            return request.startsWith(QByteArray("DH\x02\x01", 4)) ? c.answers : std::vector<QByteArray>{};
        };
        QElapsedTimer clock;
        clock.start();
        const TApplyResult result = Apply(found, edited, TAccount{"admin", "pw"});
        EXPECT_EQ(result.Sent, c.accepted);
        // Silence or a refusal must not hold Send for two seconds.
        EXPECT_LT(clock.elapsed(), 2000);
        const auto request = std::find_if(Lab.Series.Received.begin(), Lab.Series.Received.end(),
                                          [](const QByteArray& d) { return d.startsWith(QByteArray("DH\x02\x01", 4)); });
        ASSERT_NE(request, Lab.Series.Received.end());
        // The request is 324 bytes, four fewer than an answer.
        EXPECT_EQ(request->size(), 324);
    }
}

TEST_F(ApplyFixture, VideoServersAreConfiguredThroughTheLibrary)
{
    QTemporaryDir dir;
    const QString devices = dir.filePath(QStringLiteral("devices.json"));
    QFile file(devices);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonArray{QJsonObject{{"mac", "0011223344CC"}, {"ip", "10.9.0.30"}, {"user", "admin"},
                                                    {"password", "kepru"}}}).toJson());
    file.close();
    // The library reads this file on every search and configuration call, so the variable must be
    // set before either happens.
    qputenv("IPCF_DVSNET_DEVICES", devices.toLocal8Bit());
    // The running engine is shut down before Start builds its replacement on the same settings and
    // ports.
    Lab.Engine->Shutdown();
    Lab.Settings.LibraryPath = QStringLiteral(IPCAM_DVSNET_DOUBLE);
    Lab.Start();
    Lab.Engine->StartLibrary();

    const TDevInfo found = Listed(DeviceFamily::dfHisi, "0011223344CC");
    TDevInfo edited = found;
    edited.IP = "10.9.0.31";
    // The library refuses a wrong password, so nothing is sent and the row stays.
    EXPECT_FALSE(Apply(found, edited, TAccount{"admin", "wrong"}).Sent);
    EXPECT_EQ(Lab.List.Count(), 1u);
    const TApplyResult result = Apply(found, edited, TAccount{"admin", "kepru"});
    EXPECT_TRUE(result.Sent);
    EXPECT_EQ(result.Edited.AuthUser, "admin");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A successful configuration rewrites the device in the file, so its ip now holds the edited
    // address.
    EXPECT_EQ(QJsonDocument::fromJson(file.readAll()).array()[0].toObject().value("ip").toString(), "10.9.0.31");
}

} // namespace
} // namespace ipcam
