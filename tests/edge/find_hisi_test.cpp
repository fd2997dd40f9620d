/*
 * Drives the Hisi library wrapper against a test double of the vendor library, whose devices live
 * in a JSON file that the fixture writes for each test, and checks search, configuration, a
 * missing library, closing while a callback is blocked, and the engine's use of the library. Found
 * records come from the library's own thread and reach the SetOnFound callback only when the main
 * thread turns its event loop, so the tests wait with qWaitFor or processEvents. ConfigServer
 * results are checked by reading the same file back. The last test checks where the library file
 * is looked for.
 */
#include "discovery/qt/find_hisi.h"

#include "discovery/qt/discovery_engine.h"
#include "engine_fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <thread>

namespace ipcam {
namespace {

// The double's path comes from a build-time macro, so every test loads the same double and never a
// real library.
const QString kDouble = QStringLiteral(IPCAM_DVSNET_DOUBLE);

class FindHisiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Devices = Dir.filePath(QStringLiteral("devices.json"));
        // The two devices differ in dhcp (1 and 0) and in empty extra and dns fields, so the found
        // records cover both address modes.
        const QJsonArray devices = {
            QJsonObject{{"mac", "0011223344AA"}, {"name", "dvs-1"}, {"ip", "10.9.0.11"}, {"httpPort", 80},
                        {"dataPort", 5000}, {"mask", "255.255.0.0"}, {"gateway", "10.9.0.1"}, {"extra", "x1"},
                        {"dns", "10.9.0.2"}, {"extraWord", 0x1234}, {"dhcp", 1}, {"user", "admin"}, {"password", "kepru"}},
            QJsonObject{{"mac", "0011223344BB"}, {"name", "dvs-2"}, {"ip", "10.9.0.12"}, {"httpPort", 8080},
                        {"dataPort", 5001}, {"mask", "255.255.0.0"}, {"gateway", "10.9.0.1"}, {"extra", ""},
                        {"dns", ""}, {"extraWord", 0}, {"dhcp", 0}, {"user", "admin"}, {"password", "kepru"}},
        };
        QFile file(Devices);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(devices).toJson());
        file.close();
        // The double is pointed at the device file through the environment, and its delay variable
        // is set to zero so the searches answer without waiting.
        qputenv("IPCF_DVSNET_DEVICES", Devices.toLocal8Bit());
        qputenv("IPCF_DVSNET_DELAY_MS", "0");
    }
    // Reads back the entry at the given index as the double last wrote it; index 1 is dvs-2, the
    // device the configuration test edits.
    QJsonObject Stored(int index) const
    {
        QFile file(Devices);
        file.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(file.readAll()).array().at(index).toObject();
    }
    QTemporaryDir Dir;
    QString Devices;
};

TEST_F(FindHisiTest, ReportsEachDeviceOnTheMainThreadWhileTheLibraryWaits)
{
    TFind_Hisi library(kDouble);
    ASSERT_TRUE(library.IsLoaded());
    std::vector<TDevInfo> found;
    bool onMainThread = true;
    library.SetOnFound([&](const TDevInfo& r) {
        // The && makes a single call off the main thread stick, even if later calls run on it.
        onMainThread = onMainThread && QThread::currentThread() == qApp->thread();
        found.push_back(r);
    });
    ASSERT_TRUE(library.SearchServers());
    // qWaitFor turns the event loop, which is what lets records handed over from the library's
    // thread reach the callback; the wait is bounded at 3 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return found.size() == 2; }, 3000));
    EXPECT_TRUE(onMainThread);
    // Built from the first JSON entry: dhcp 1 must come back as kModeDynamic, MacKey must equal
    // the MAC, and the account fields stay at their defaults.
    TDevInfo expected;
    expected.DevType = DeviceFamily::dfHisi;
    expected.Name = "dvs-1";
    expected.IP = "10.9.0.11";
    expected.Mac = "0011223344AA";
    expected.MacKey = "0011223344AA";
    expected.HttpPort = 80;
    expected.DataPort = 5000;
    expected.SubMask = "255.255.0.0";
    expected.Gateway = "10.9.0.1";
    expected.Extra = "x1";
    expected.Dns1 = "10.9.0.2";
    expected.ExtraWord = 0x1234;
    expected.IPMode = kModeDynamic;
    EXPECT_EQ(found[0], expected);
    // dhcp 0 in the second entry must come back as kModeFixed.
    EXPECT_EQ(found[1].IPMode, kModeFixed);
}

TEST_F(FindHisiTest, ConfigurationIsAcceptedOnlyWithTheDevicesAccount)
{
    TFind_Hisi library(kDouble);
    TDevInfo edited;
    edited.Mac = "0011223344BB";
    edited.AuthUser = "admin";
    edited.AuthPassword = "wrong";
    edited.Name = "renamed";
    edited.IP = "10.9.0.99";
    edited.HttpPort = 81;
    edited.IPMode = kModeDynamic;
    // A wrong password is refused, and the stored address must still be the original one.
    EXPECT_FALSE(library.ConfigServer(edited));
    EXPECT_EQ(Stored(1).value("ip").toString(), "10.9.0.12");
    edited.AuthPassword = "kepru";
    // With the right password, each edited field is written to the file, and kModeDynamic is
    // stored as dhcp 1.
    EXPECT_TRUE(library.ConfigServer(edited));
    EXPECT_EQ(Stored(1).value("ip").toString(), "10.9.0.99");
    EXPECT_EQ(Stored(1).value("name").toString(), "renamed");
    EXPECT_EQ(Stored(1).value("httpPort").toInt(), 81);
    EXPECT_EQ(Stored(1).value("dhcp").toInt(), 1);
}

TEST_F(FindHisiTest, AMissingLibraryIsSilent)
{
    // The path lies inside the temporary folder and is never created, so loading fails. Each call
    // must then return false rather than crash.
    TFind_Hisi library(Dir.filePath(QStringLiteral("239/libDVSNETClient.so")));
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_FALSE(library.SearchServers());
    EXPECT_FALSE(library.ConfigServer(TDevInfo{}));
}

// A found callback waiting in the hand-over while the program closes returns at once, and its
// record is dropped.
TEST_F(FindHisiTest, ClosingWhileACallbackWaitsNeitherHangsNorDelivers)
{
    // A handle of the test's own keeps the double mapped after the finder unloads it.
    void* probe = dlopen(IPCAM_DVSNET_DOUBLE, RTLD_NOW);
    // The counters are read through the test's own handle, and their current values serve as
    // baselines, so only the callbacks of this test count.
    ASSERT_NE(probe, nullptr);
    using TCount = std::int32_t (*)();
    const auto entered = reinterpret_cast<TCount>(dlsym(probe, "DVSNETTEST_CallbacksEntered"));
    const auto returned = reinterpret_cast<TCount>(dlsym(probe, "DVSNETTEST_CallbacksReturned"));
    ASSERT_TRUE(entered && returned);
    const int enteredBefore = entered();
    const int returnedBefore = returned();

    auto library = std::make_unique<TFind_Hisi>(kDouble);
    int delivered = 0;
    library->SetOnFound([&](const TDevInfo&) { ++delivered; });
    ASSERT_TRUE(library->SearchServers());
    // The main thread does not turn its event loop, so the first callback stays in the hand-over.
    for (int i = 0; i < 200 && entered() == enteredBefore; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The loop waits at most 1 s (200 rounds of 5 ms) for the double to enter its first callback.
    ASSERT_GT(entered(), enteredBefore);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // After another 50 ms, no callback has returned, which shows the first one is held in the
    // hand-over.
    EXPECT_EQ(returned(), returnedBefore);

    QElapsedTimer clock;
    clock.start();
    // Destroying the finder must release the waiting callback and finish within 1 s instead of
    // waiting for an event loop that never turns.
    library.reset();
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(returned(), entered()); // every callback has returned
    // Any record that had still been queued would be delivered here, so a count of zero shows the
    // record was dropped.
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 0);
    dlclose(probe);
}

TEST_F(FindHisiTest, FindListsTheLibrarysDevicesAndTheyNeverAge)
{
    test::TLoopbackEngine lab;
    lab.Settings.LibraryPath = kDouble;
    lab.Start();
    // StartLibrary comes before Find, so that Find also asks the library and the two devices from
    // the JSON file appear in the list.
    lab.Engine->StartLibrary();
    lab.Engine->Find();
    ASSERT_TRUE(lab.WaitFor([&] { return lab.List.Count() == 2; }));
    EXPECT_EQ(lab.List.At(0).DevType, DeviceFamily::dfHisi);
    EXPECT_EQ(lab.List.SelectedIndex(), 0u);
    // Twenty aging passes leave the library's devices in place.
    for (int i = 0; i < 20; ++i)
        lab.List.AgeDevices();
    EXPECT_EQ(lab.List.Count(), 2u);
    // The timer's cycles never ask the library.
    lab.List.ClearDeviceList();
    // A timer cycle after clearing must not bring them back: 100 ms later the list is still empty.
    lab.Engine->SearchCycle(3, false);
    QTest::qWait(100);
    EXPECT_EQ(lab.List.Count(), 0u);
}

// An installed program has no folder of its own beside it: after its own folder, the system's
// folder for the library is looked at.
TEST(FindHisiLibrary, IsLookedForBesideTheProgramThenInTheSystemsFolder)
{
    const QStringList candidates = TFind_Hisi::LibraryCandidates();
    ASSERT_EQ(candidates.size(), 2);
    EXPECT_EQ(candidates[0], QCoreApplication::applicationDirPath() + QStringLiteral("/239/libDVSNETClient.so"));
    EXPECT_EQ(candidates[1], QStringLiteral("/usr/lib/ipcamfinder/239/libDVSNETClient.so"));
    const QString chosen = TFind_Hisi::DefaultLibraryPath();
    // The program-folder path is chosen unless it is missing and the system path exists.
    EXPECT_EQ(chosen, QFileInfo::exists(candidates[0]) || !QFileInfo::exists(candidates[1]) ? candidates[0] : candidates[1]);
}

} // namespace
} // namespace ipcam
