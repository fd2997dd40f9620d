// The search engine and the apply runner reach the camera series only through its interface:
// a stand-in object sees what they ask for.
#include "config/qt/apply_runner.h"

#include "engine_fixture.h"

#include <gtest/gtest.h>

namespace ipcam {
namespace {

using test::TLoopbackEngine;

// Records each search, network change and stop the engine asks for, and keeps the search handler
// so datagrams can be handed over later; the other members return fixed values and send nothing.
class TFakeSeries final : public IT352Series {
public:
    struct TSearchCall { std::uint16_t Port; const void* Context; TSeriesLink Link; };
    struct TSetCall { std::string User; std::string Password; TDevInfo Edited; TSeriesLink Link; };
    std::vector<TSearchCall> Searches;
    std::vector<const void*> Stopped;
    std::vector<TSetCall> Sets;
    TSeriesHandler Handler;
    bool Running = false;

    // Refuses with -1 while a search is running; otherwise records the call, keeps the handler and
    // reports success.
    int Search(std::uint16_t port, TSeriesHandler handler, const void* context, const TSeriesLink& link) override
    {
        if (Running)
            return -1;
        Searches.push_back({port, context, link});
        Handler = std::move(handler);
        Running = true;
        return 0;
    }
    bool SetNetwork(const std::string&, std::uint16_t, const std::string& user, const std::string& password,
                    const TDevInfo& edited, const TDevInfo&, const TSeriesLink& link) override
    {
        Sets.push_back({user, password, edited, link});
        return true;
    }
    bool Searching(const void*) const override { return Running; }
    // Records which context stopped the search and marks it as no longer running.
    void StopSearch(const void* context) override
    {
        Stopped.push_back(context);
        Running = false;
    }
    void SetDevice(const TDevInfo&) override {}
    const TDevInfo* GetDevice() const override { return nullptr; }
    bool CheckLogin(const std::string&, const std::string&, const std::string&) override { return false; }
    bool SetFactoryParams(const std::string&, const std::string&, const TDevInfo&, const TDevInfo&,
                          const std::string&) override { return false; }
    bool ResetDefaults(const std::string&, const std::string&) override { return false; }
    int ScanWifi(const std::string&, const std::string&, std::vector<TWifiListEntry>&) override { return -1; }
    WifiSettings* GetWifiParams(const std::string&, const std::string&) override { return nullptr; }
    int SetWifi(const std::string&, const std::string&) override { return 0; }
    const FactoryParams& GetFactoryParams(const std::string&, const std::string&, bool) override { return FFactory; }
    int SetDdnsFromFactory(const std::string&, const std::string&) override { return 2; }
    bool UpgradeFirmware(const std::string&, const std::string&, const std::string&, const std::string&,
                         const TUploadWatch&) override { return false; }
    bool UpgradeWebUI(const std::string&, const std::string&, const std::string&, const std::string&,
                      const TUploadWatch&) override { return false; }
    bool ReadDevice(const std::string&, const std::string&, TDevInfo&) override { return false; }

private:
    FactoryParams FFactory;
};

TEST(SeriesClient, TheEngineSearchesThroughTheInterfaceAndMergesWhatItHandsOver)
{
    TFakeSeries series; // outlives the engine
    TLoopbackEngine lab;
    // Replaces the lab's engine with one given `series`, so the camera series is reached only
    // through the recording object.
    lab.Engine = std::make_unique<TDiscoveryEngine>(lab.List, lab.Settings, nullptr, &series);
    ASSERT_TRUE(lab.Engine->StartListeners());
    std::vector<TDatagramEvent> events;
    QObject::connect(lab.Engine.get(), &TDiscoveryEngine::DatagramReceived,
                     [&](const TDatagramEvent& e) { events.push_back(e); });

    lab.Engine->SearchCycle(1, false);
    ASSERT_EQ(series.Searches.size(), 1u);
    const TFakeSeries::TSearchCall& call = series.Searches.front();
    EXPECT_EQ(call.Port, lab.Settings.Ports.Series);
    // The engine passes itself as the context, and the link uses only the loopback for binding and
    // as the target.
    EXPECT_EQ(call.Context, lab.Engine.get());
    EXPECT_EQ(call.Link.SearchLocalPort, lab.Settings.Ports.SeriesLocal);
    EXPECT_EQ(call.Link.BindAddress, "127.0.0.1");
    EXPECT_EQ(call.Link.Targets, std::vector<std::string>{"127.0.0.1"});
    lab.Engine->SearchCycle(2, false); // still running: the family is skipped
    EXPECT_EQ(series.Searches.size(), 1u);

    // Builds a 1024-byte datagram whose head and IP text make the engine list a device at
    // 127.0.0.9.
    TSeriesDatagram answer;
    answer.Bytes.assign(1024, 0);
    const char head[] = {'D', 'H', 0x01, 0x08};
    std::copy(head, head + 4, answer.Bytes.begin());
    const std::string ip = "127.0.0.9";
    std::copy(ip.begin(), ip.end(), answer.Bytes.begin() + 4);
    answer.Bytes[89] = 0x09;
    answer.Sender = "127.0.0.9";
    answer.SenderPort = 8600;
    answer.Local = "127.0.0.1";
    answer.Socket = "127.0.0.1:3565";
    // Calls the kept handler directly, as the series would on receiving a datagram; the device's
    // SeenOn comes from `Local`, and the event endpoint is "SeriesSearch " followed by `Socket`.
    series.Handler(answer);
    ASSERT_EQ(lab.List.Count(), 1u);
    EXPECT_EQ(lab.List.At(0).IP, "127.0.0.9");
    EXPECT_EQ(lab.List.At(0).SeenOn, "127.0.0.1");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events.front().Endpoint, "SeriesSearch 127.0.0.1:3565");

    // Shutdown stops the search with the engine as context; afterwards the list is empty and the
    // late hand-over does not put the device back.
    lab.Engine->Shutdown();
    EXPECT_EQ(series.Stopped, std::vector<const void*>{lab.Engine.get()});
    series.Handler(answer); // a hand-over after closing is dropped
    EXPECT_EQ(lab.List.Count(), 0u);
}

TEST(SeriesClient, TheApplyRunnerSendsCameraSeriesSettingsThroughTheInterface)
{
    TFakeSeries series; // outlives the engine
    TLoopbackEngine lab;
    lab.Engine = std::make_unique<TDiscoveryEngine>(lab.List, lab.Settings, nullptr, &series);
    ASSERT_TRUE(lab.Engine->StartListeners());
    TDevInfo found;
    found.DevType = DeviceFamily::dfT352;
    found.Mac = "00:1A:2B:3C:4D:20";
    found.IP = "127.0.0.20";
    found.HttpPort = 80;
    found.IPMode = kModeFixed;
    found.SeenOn = "127.0.0.1";
    TDevInfo edited = found;
    edited.IP = "127.0.0.21";
    lab.List.AddOrUpdateDevice(found);
    const TApplyPlan plan = PlanApply(found, edited, TAccountDefaults{}, lab.Settings.Ports);
    TApplyRunner runner(*lab.Engine, lab.List);
    // The spaces around the user and password are trimmed before they reach SetNetwork.
    const TApplyResult result = runner.Send(plan, found, edited, TAccount{" admin ", " pw "});
    EXPECT_TRUE(result.Sent);
    ASSERT_EQ(series.Sets.size(), 1u);
    EXPECT_EQ(series.Sets[0].User, "admin");
    EXPECT_EQ(series.Sets[0].Password, "pw");
    EXPECT_EQ(series.Sets[0].Edited.IP, "127.0.0.21");
    EXPECT_EQ(series.Sets[0].Link.SeriesPort, lab.Settings.Ports.Series);
    // The adapter the change goes through is the address the device was seen on, and the wait is
    // 30.
    EXPECT_EQ(series.Sets[0].Link.ViaAdapter, "127.0.0.1");
    EXPECT_EQ(series.Sets[0].Link.WaitMs, 30);
}

} // namespace
} // namespace ipcam
