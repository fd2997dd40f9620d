// The follow-up after a send: the device, told by its MAC, listed again with the new settings,
// answering with the old ones, or not seen, within the time given.
#include "config/follow_up.h"

#include <gtest/gtest.h>

namespace ipcam {
namespace {

using F = DeviceFamily;

TDevInfo Answer(const char* mac, const char* ip, const char* name = "cam")
{
    TDevInfo d;
    d.DevType = F::dfZebrin;
    d.Mac = mac;
    d.IP = ip;
    d.SubMask = "255.255.255.0";
    d.Name = name;
    d.IPMode = kModeFixed;
    return d;
}

TSetRequest NewAddress(const char* ip)
{
    TSetRequest r;
    r.IP = ip;
    return r;
}

TEST(FollowUp, ListedWithTheNewSettingsEndsAtOnceAndNamesTheTime)
{
    TFollowUp f("02AA00000001", NewAddress("10.0.0.9"), 60'000);
    f.Seen(Answer("02AA00000002", "10.0.0.9"), 1'000); // another device
    EXPECT_FALSE(f.Answered());
    f.Seen(Answer("02-aa-00-00-00-01", "10.0.0.5"), 2'000); // old address, MAC in another form
    EXPECT_TRUE(f.Answered());
    EXPECT_EQ(f.State(), TFollowUpState::Waiting);
    EXPECT_EQ(f.Verification().NotTaken, std::vector<std::string>{"--ip"});
    f.Seen(Answer(" 02AA00000001", "10.0.0.9"), 45'000);
    EXPECT_EQ(f.State(), TFollowUpState::ListedWithNew);
    EXPECT_EQ(f.ListedAfterMs(), 45'000);
    f.Elapsed(70'000);
    f.Seen(Answer("02AA00000001", "10.0.0.5"), 71'000);
    EXPECT_EQ(f.State(), TFollowUpState::ListedWithNew) << "done is done";
}

TEST(FollowUp, AtTheLimitAnsweredWithOldOrNotSeen)
{
    TFollowUp old("02AA00000001", NewAddress("10.0.0.9"), 60'000);
    old.Seen(Answer("02AA00000001", "10.0.0.5"), 5'000);
    old.Elapsed(59'999);
    EXPECT_FALSE(old.Done());
    old.Elapsed(60'000);
    EXPECT_EQ(old.State(), TFollowUpState::AnsweredWithOld);

    TFollowUp silent("02AA00000001", NewAddress("10.0.0.9"), 60'000);
    silent.Elapsed(61'000);
    EXPECT_EQ(silent.State(), TFollowUpState::NotSeen);

    // An answer that arrives after the limit ends it too.
    TFollowUp late("02AA00000001", NewAddress("10.0.0.9"), 60'000);
    late.Seen(Answer("02AA00000001", "10.0.0.5"), 65'000);
    EXPECT_EQ(late.State(), TFollowUpState::AnsweredWithOld);
}

TEST(FollowUp, WithoutSettingsAnyAnswerListsTheDeviceAgain)
{
    TFollowUp upgrade("02AA00000001", {}, 120'000);
    upgrade.Seen(Answer("02AA00000001", "10.0.0.5"), 30'000);
    EXPECT_EQ(upgrade.State(), TFollowUpState::ListedWithNew);
}

TEST(FollowUp, AnswerThatCannotShowASettingStillLists)
{
    // The CTP answer reports no mode: the mode is sent, not checked.
    TDevInfo ctp = Answer("02AA00000001", "10.0.0.5", "yard");
    ctp.DevType = F::dfCTP;
    TSetRequest r;
    r.Mode = "dhcp";
    r.Name = "yard";
    TFollowUp f("02AA00000001", r, 10'000);
    f.Seen(ctp, 1'000);
    EXPECT_EQ(f.State(), TFollowUpState::ListedWithNew);
    EXPECT_EQ(f.Verification().NotChecked, std::vector<std::string>{"--mode"});
}

TEST(ChangedSettings, GiveWhatTheEditsChangeAsSetWould)
{
    const TDevInfo found = Answer("02AA00000001", "10.0.0.5");
    EXPECT_FALSE(ChangedSettings(found, found).ChangesSomething());

    TDevInfo edited = found;
    edited.IP = "10.0.0.9";
    edited.Name = "door";
    edited.HttpPort = 8080;
    edited.IPMode = kModeDynamic;
    edited.Dns1 = "10.0.0.53";
    TSetRequest expected;
    expected.Name = "door";
    expected.IP = "10.0.0.9";
    expected.Port = "8080";
    expected.Mode = "dhcp";
    expected.Dns = "10.0.0.53,";
    EXPECT_EQ(ChangedSettings(found, edited), expected);

    TDevInfo automatic = found;
    automatic.DnsAuto = true;
    automatic.Dns1 = "1.1.1.1"; // ignored once the servers come automatically
    EXPECT_EQ(ChangedSettings(found, automatic).Dns, "auto");
}

} // namespace
} // namespace ipcam
