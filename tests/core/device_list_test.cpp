/*
 * Tests the device list that merges search answers into display rows: which answers create,
 * replace or only rearm a row, how rows age out per tick, and how rows stay sorted by the chosen
 * column. TRecorder turns observer notifications into text, so each test can check the exact
 * events and their order, selection notices included. Two randomized tests drive thousands of
 * answers, ticks and column clicks. They check that lookup by MAC keeps finding each row, and that
 * the order, ages and replayed row events match a plain stable sort of the whole list.
 */
#include "discovery/device_list.h"

#include "dev_info_printer.h"
#include "util/text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace ipcam {
namespace {

using ::testing::ElementsAre;

// Writes every notification as a short line, so a test can compare the whole sequence.
class TRecorder final : public IDeviceListObserver {
public:
    // The End notifications for inserts and moves are not recorded here, so the sequences show
    // only the Begin lines.
    std::vector<std::string> Events;
    void BeginInsertRow(std::size_t at) override { Events.push_back("insert " + std::to_string(at)); }
    void BeginRemoveRow(std::size_t at) override { Events.push_back("remove " + std::to_string(at)); }
    void BeginMoveRow(std::size_t from, std::size_t to) override
    {
        Events.push_back("move " + std::to_string(from) + "->" + std::to_string(to));
    }
    void RowChanged(std::size_t at) override { Events.push_back("changed " + std::to_string(at)); }
    void BeginReset() override { Events.push_back("reset"); }
    void EndResort(const std::vector<std::size_t>& map) override
    {
        std::string line = "resort";
        for (const std::size_t i : map)
            line += " " + std::to_string(i);
        Events.push_back(line);
    }
    void DeviceCountChanged(std::size_t count) override { Events.push_back("count " + std::to_string(count)); }
    void SelectedDeviceChanged() override { Events.push_back("selected record"); }
    void SelectionChanged() override { Events.push_back("selection"); }
    // Returns what was recorded and empties the log, so later checks see only newer events.
    std::vector<std::string> Take() { return std::exchange(Events, {}); }
};

// HttpPort is set to 80, so every row has the same port unless a test changes it.
TDevInfo Device(std::string mac, std::string ip, std::string name = "cam",
                DeviceFamily family = DeviceFamily::dfZebrin)
{
    TDevInfo r;
    r.DevType = family;
    r.Mac = std::move(mac);
    r.IP = std::move(ip);
    r.Name = std::move(name);
    r.HttpPort = 80;
    return r;
}

std::vector<std::string> Macs(const TDeviceList& list)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < list.Count(); ++i)
        out.push_back(list.At(i).Mac);
    return out;
}

class DeviceListTest : public ::testing::Test {
protected:
    // Attached before any row exists, so every notification of the test is recorded.
    DeviceListTest() { List.SetObserver(&Seen); }
    TDeviceList List;
    TRecorder Seen;
};

TEST_F(DeviceListTest, IgnoresUnrecognisedAndAddresslessAnswers)
{
    TDevInfo unrecognised = Device("A1", "10.0.0.1");
    unrecognised.DevType = DeviceFamily::dfNone;
    // An answer with family dfNone or with no address is rejected: false, no row and no event.
    EXPECT_FALSE(List.AddOrUpdateDevice(unrecognised));
    EXPECT_FALSE(List.AddOrUpdateDevice(Device("A1", "")));
    EXPECT_EQ(List.Count(), 0u);
    EXPECT_TRUE(Seen.Events.empty());
}

TEST_F(DeviceListTest, SecondAnswerWithTheSameListedFieldsOnlyRearmsTheRow)
{
    EXPECT_TRUE(List.AddOrUpdateDevice(Device("A1", "10.0.0.1")));
    EXPECT_THAT(Seen.Take(), ElementsAre("insert 0", "count 1"));
    List.AgeDevices();
    List.AgeDevices();
    // A new row starts at age 10 and each tick takes one off: 10, 9, 8.
    EXPECT_EQ(List.At(0).Age, 8);
    Seen.Take();

    TDevInfo again = Device("A1", "10.0.0.1");
    again.DnsAuto = true; // outside the compared fields
    again.AuthUser = "x";
    // Only fields outside the compared set differ, so no row changes: the call returns false, the
    // age goes back to 10, and the row keeps its old DnsAuto and AuthUser.
    EXPECT_FALSE(List.AddOrUpdateDevice(again));
    EXPECT_EQ(List.Count(), 1u);
    EXPECT_EQ(List.At(0).Age, 10);
    EXPECT_FALSE(List.At(0).DnsAuto);
    EXPECT_EQ(List.At(0).AuthUser, "");
    EXPECT_TRUE(Seen.Events.empty());
}

TEST_F(DeviceListTest, ChangedNameReplacesTheWholeRecordAndTellsTheSelection)
{
    List.AddOrUpdateDevice(Device("A1", "10.0.0.1", "before"));
    List.Select(0);
    Seen.Take();
    TDevInfo renamed = Device("A1", "10.0.0.1", "after");
    renamed.DnsAuto = true;
    renamed.RawReply = TRawReply{};
    // A changed compared field takes the whole new record, RawReply included, yet the call returns
    // false since no row was added; because the row is selected, the selection notice follows.
    EXPECT_FALSE(List.AddOrUpdateDevice(renamed));
    EXPECT_THAT(Seen.Take(), ElementsAre("changed 0", "selected record"));
    TDevInfo expected = renamed;
    expected.Age = 10;
    EXPECT_EQ(List.At(0), expected); // every field, the raw answer included

    // Not selected: no selection notice.
    List.Select(std::nullopt);
    Seen.Take();
    List.AddOrUpdateDevice(Device("A1", "10.0.0.1", "third"));
    EXPECT_THAT(Seen.Take(), ElementsAre("changed 0"));
    EXPECT_FALSE(List.At(0).RawReply.has_value()); // the new answer had none
}

TEST_F(DeviceListTest, EachComparedFieldRewritesTheRow)
{
    using Change = void (*)(TDevInfo&);
    // Each lambda changes one compared field; SeenOn showing up afterwards proves the row took the
    // new record. The list is cleared each time, so every change starts from the same row.
    const Change changes[] = {
        [](TDevInfo& r) { r.IP = "10.0.0.2"; },          [](TDevInfo& r) { r.Name = "other"; },
        [](TDevInfo& r) { r.HttpPort = 81; },            [](TDevInfo& r) { r.DevType = DeviceFamily::dfPraxo; },
        [](TDevInfo& r) { r.SubMask = "255.0.0.0"; },    [](TDevInfo& r) { r.Gateway = "10.0.0.254"; },
        [](TDevInfo& r) { r.Dns1 = "1.1.1.1"; },         [](TDevInfo& r) { r.Dns2 = "1.0.0.1"; },
        [](TDevInfo& r) { r.DataPort = 9000; },          [](TDevInfo& r) { r.IPMode = kModeDynamic; },
        [](TDevInfo& r) { r.DdnsUser = "u"; },           [](TDevInfo& r) { r.DdnsPassword = "p"; },
        [](TDevInfo& r) { r.Version = "2"; },            [](TDevInfo& r) { r.DdnsServer = "s"; },
        [](TDevInfo& r) { r.Name = "CAM"; }, // compared exactly, case-sensitive
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE(i);
        List.ClearDeviceList();
        List.AddOrUpdateDevice(Device("A1", "10.0.0.1"));
        TDevInfo changed = Device("A1", "10.0.0.1");
        changes[i](changed);
        changed.SeenOn = "x"; // outside the compared fields, carried with the new record
        List.AddOrUpdateDevice(changed);
        EXPECT_EQ(List.At(0).SeenOn, "x");
    }
    // Fields outside the compared set leave the row's record as it was.
    List.ClearDeviceList();
    List.AddOrUpdateDevice(Device("A1", "10.0.0.1"));
    // RawReply, DevId and EchoWord all differ, yet none is compared, so the old record stays.
    TDevInfo outside = Device("A1", "10.0.0.1");
    outside.RawReply = TRawReply{};
    outside.DevId = "id";
    outside.EchoWord = 5;
    List.AddOrUpdateDevice(outside);
    EXPECT_FALSE(List.At(0).RawReply.has_value());
    EXPECT_EQ(List.At(0).DevId, "");
}

TEST_F(DeviceListTest, MacsMatchTrimmedAndCaseSensitive)
{
    // Blanks around the MAC are trimmed when answers are matched, but the row keeps the text as
    // received; case is not folded, so the lower-case MAC is a second device.
    List.AddOrUpdateDevice(Device(" 001A2B3C4D5E\t", "10.0.0.1"));
    EXPECT_FALSE(List.AddOrUpdateDevice(Device("001A2B3C4D5E", "10.0.0.1")));
    EXPECT_EQ(List.Count(), 1u);
    EXPECT_TRUE(List.AddOrUpdateDevice(Device("001a2b3c4d5e", "10.0.0.1")));
    EXPECT_EQ(List.Count(), 2u);

    // FindDeviceByMac compares exactly, without trimming.
    EXPECT_EQ(List.FindDeviceByMac(" 001A2B3C4D5E\t"), &List.At(List.IndexOfMac("001A2B3C4D5E").value()));
    EXPECT_EQ(List.FindDeviceByMac("001A2B3C4D5E"), nullptr);
    EXPECT_NE(List.FindDeviceByMac("001a2b3c4d5e"), nullptr);
}

// A row without a usable MAC (empty or blank) matches no answer and goes at the next merge;
// it must not take over another device's row.
TEST_F(DeviceListTest, RowsWithoutAMacMatchNothingAndLeaveAtTheNextMerge)
{
    // A blank MAC still gives a new row and returns true.
    EXPECT_TRUE(List.AddOrUpdateDevice(Device("   ", "10.0.0.5", "blank")));
    EXPECT_EQ(List.Count(), 1u);
    Seen.Take();
    EXPECT_TRUE(List.AddOrUpdateDevice(Device("B2", "10.0.0.6", "real")));
    EXPECT_THAT(Macs(List), ElementsAre("B2"));
    EXPECT_EQ(List.At(0).Name, "real");
    // The next accepted answer drops the MAC-less row before inserting its own row, and a single
    // count event with the final count follows.
    EXPECT_THAT(Seen.Take(), ElementsAre("remove 0", "insert 0", "count 1"));

    // A device that reports no MAC keeps one short-lived row, replaced by each of its answers.
    EXPECT_TRUE(List.AddOrUpdateDevice(Device("", "10.0.0.7", "nomac")));
    // The second answer replaces the first MAC-less row, so the count stays at 2: B2 plus one
    // nomac row.
    EXPECT_TRUE(List.AddOrUpdateDevice(Device("", "10.0.0.7", "nomac")));
    EXPECT_EQ(List.Count(), 2u);
    // A rejected answer does not count as a merge.
    List.AddOrUpdateDevice(Device("C3", ""));
    EXPECT_EQ(List.Count(), 2u);
    List.AddOrUpdateDevice(Device("B2", "10.0.0.6", "real"));
    EXPECT_THAT(Macs(List), ElementsAre("B2"));
    EXPECT_EQ(List.FindDeviceByMac(""), nullptr);
}

// Rows age only once per tick: many devices answering never push each other out.
TEST_F(DeviceListTest, RowsAgeOnlyPerTickAndGoAfterTenSilentTicks)
{
    for (int i = 0; i < 30; ++i)
        List.AddOrUpdateDevice(Device("M" + std::to_string(100 + i), "10.0.1." + std::to_string(i)));
    TDevInfo library = Device("H1", "10.0.2.1", "dvs", DeviceFamily::dfHisi);
    List.AddOrUpdateDevice(library);
    // M129 last answered at age 10, so nine ticks leave it at 1 and the tenth reaches 0 and
    // removes it. The others answer before each tick and stay at 9 after it.
    for (int tick = 1; tick <= 9; ++tick) {
        for (int i = 0; i < 29; ++i) // device M129 stays silent
            List.AddOrUpdateDevice(Device("M" + std::to_string(100 + i), "10.0.1." + std::to_string(i)));
        List.AgeDevices();
        ASSERT_EQ(List.Count(), 31u) << "tick " << tick;
    }
    Seen.Take();
    List.AgeDevices(); // the tenth silent tick
    EXPECT_EQ(List.Count(), 30u);
    EXPECT_FALSE(List.IndexOfMac("M129").has_value());
    EXPECT_THAT(Seen.Take(), ElementsAre("remove 29", "count 30"));
    for (int tick = 0; tick < 50; ++tick)
        List.AgeDevices();
    EXPECT_THAT(Macs(List), ElementsAre("H1")); // the library's rows never age
}

TEST_F(DeviceListTest, SortsByAddressByDefaultAndKeepsListedOrderAmongEquals)
{
    EXPECT_EQ(List.SortColumn(), kColumnIP);
    EXPECT_TRUE(List.SortAscending());
    // Addresses compare part by part as numbers, so .9 sorts before .10 and .100, unlike plain
    // text.
    List.AddOrUpdateDevice(Device("A", "192.168.1.10"));
    List.AddOrUpdateDevice(Device("B", "192.168.1.9"));
    List.AddOrUpdateDevice(Device("C", "192.168.1.100"));
    // Two dozen factory-default cameras on one address keep the order they were listed in.
    List.AddOrUpdateDevice(Device("D1", "192.168.1.9"));
    List.AddOrUpdateDevice(Device("D2", "192.168.1.9"));
    EXPECT_THAT(Macs(List), ElementsAre("B", "D1", "D2", "A", "C"));

    List.ListViewColumnClick(kColumnIP); // same column: descending
    EXPECT_FALSE(List.SortAscending());
    // Descending reverses only the key order; B, D1 and D2 keep their listed order among
    // themselves.
    EXPECT_THAT(Macs(List), ElementsAre("C", "A", "B", "D1", "D2"));
    List.ListViewColumnClick(kColumnIP);
    EXPECT_TRUE(List.SortAscending());
    EXPECT_THAT(Macs(List), ElementsAre("B", "D1", "D2", "A", "C"));
}

TEST_F(DeviceListTest, ColumnClicksChooseColumnAndDirection)
{
    // A new column always starts ascending, and a second click on it turns to descending.
    List.AddOrUpdateDevice(Device("A", "10.0.0.3", "bravo", DeviceFamily::dfTolvenix)); // NAS
    List.AddOrUpdateDevice(Device("B", "10.0.0.1", "Alpha", DeviceFamily::dfSQ610));    // E
    List.AddOrUpdateDevice(Device("C", "10.0.0.2", "charlie", DeviceFamily::dfUiv2));   // F1
    Seen.Take();
    List.ListViewColumnClick(kColumnName);
    EXPECT_TRUE(List.SortAscending());
    EXPECT_THAT(Macs(List), ElementsAre("B", "A", "C")); // names fold case
    // resort gives, for each row in the old order, its new index: B stays at 0, C at old 1 goes to
    // 2, and A at old 2 goes to 1.
    EXPECT_THAT(Seen.Take(), ElementsAre("resort 0 2 1"));
    List.ListViewColumnClick(kColumnFamily);
    EXPECT_THAT(Macs(List), ElementsAre("B", "C", "A")); // E, F1, NAS

    TDevInfo p1 = Device("P1", "10.0.0.9");
    p1.HttpPort = 10000;
    TDevInfo p2 = Device("P2", "10.0.0.8");
    p2.HttpPort = 9000;
    List.AddOrUpdateDevice(p1);
    List.AddOrUpdateDevice(p2);
    List.ListViewColumnClick(kColumnPort); // ports compare as numbers, not as text
    // A, B and C share port 80 and come in the order they were first listed, not in the family
    // order shown before the click, so ties do not keep the previous display order.
    EXPECT_THAT(Macs(List), ElementsAre("A", "B", "C", "P2", "P1"));
    List.ListViewColumnClick(kColumnPort);
    // Descending puts 10000 first, yet the tied rows still keep A, B, C.
    EXPECT_THAT(Macs(List), ElementsAre("P1", "P2", "A", "B", "C"));
}

TEST_F(DeviceListTest, ChangedAddressMovesOneRowAndTheSelectionFollowsIt)
{
    List.AddOrUpdateDevice(Device("A", "10.0.0.1"));
    List.AddOrUpdateDevice(Device("B", "10.0.0.2"));
    List.AddOrUpdateDevice(Device("C", "10.0.0.3"));
    List.Select(0);
    Seen.Take();
    List.AddOrUpdateDevice(Device("A", "10.0.0.20"));
    EXPECT_THAT(Macs(List), ElementsAre("B", "C", "A"));
    // The row moves from 0 to 2, where 2 is its index in the final list; the row change and the
    // selection notice follow, and the selection moves with A to index 2.
    EXPECT_THAT(Seen.Take(), ElementsAre("move 0->2", "changed 2", "selected record"));
    EXPECT_EQ(List.SelectedIndex(), 2u);
    EXPECT_EQ(List.SelectedDevice()->IP, "10.0.0.20");

    List.AddOrUpdateDevice(Device("C", "10.0.0.0"));
    EXPECT_THAT(Macs(List), ElementsAre("C", "B", "A"));
    // C is not selected, so no selection notice is raised; A stays at index 2.
    EXPECT_THAT(Seen.Take(), ElementsAre("move 1->0", "changed 0"));
    EXPECT_EQ(List.SelectedIndex(), 2u);

    // The selected row ageing out leaves no selection.
    for (int i = 0; i < 9; ++i) {
        List.AddOrUpdateDevice(Device("B", "10.0.0.2"));
        List.AddOrUpdateDevice(Device("C", "10.0.0.0"));
        List.AgeDevices();
    }
    List.AddOrUpdateDevice(Device("B", "10.0.0.2"));
    List.AddOrUpdateDevice(Device("C", "10.0.0.0"));
    Seen.Take();
    // A last answered at age 10, so this tenth tick takes it to 0; the removal clears the
    // selection before the count event.
    List.AgeDevices();
    EXPECT_THAT(Seen.Take(), ElementsAre("remove 2", "selection", "count 2"));
    EXPECT_FALSE(List.SelectedIndex().has_value());
    // Selects row 0 only when nothing is selected; the second call finds a selection and returns
    // false.
    EXPECT_TRUE(List.SelectFirstIfNone());
    EXPECT_EQ(List.SelectedIndex(), 0u);
    EXPECT_FALSE(List.SelectFirstIfNone());
}

TEST_F(DeviceListTest, ClearingAndRemovingRows)
{
    List.AddOrUpdateDevice(Device("A", "10.0.0.1"));
    List.AddOrUpdateDevice(Device("B", "10.0.0.2"));
    List.Select(1);
    Seen.Take();
    EXPECT_TRUE(List.RemoveRow(1));
    // An index past the end removes nothing and returns false.
    EXPECT_FALSE(List.RemoveRow(5));
    EXPECT_THAT(Seen.Take(), ElementsAre("remove 1", "selection", "count 1"));
    List.ClearDeviceList();
    EXPECT_THAT(Seen.Take(), ElementsAre("reset", "count 0"));
    EXPECT_EQ(List.Count(), 0u);
    // Clearing also forgets the MACs, so A counts as new again.
    EXPECT_TRUE(List.AddOrUpdateDevice(Device("A", "10.0.0.1"))); // a cleared MAC is new again
}

TEST_F(DeviceListTest, OddAddressTextsNeverBreakTheList)
{
    // Texts with different part counts compare as text, which need not order consistently
    // with the numeric comparison of dotted addresses.
    const char* odd[] = {"9", "10.0.0.0", "9.0.0.0", "9.5", "", "...", "1.2.3.4.5", "x.y.z.w", "255.255.255.255"};
    // Each MAC gets three different addresses across the rounds, from index (i + round) modulo 9.
    // Every row therefore changes a compared field and moves. Lookup by MAC must still find each
    // row after the direction flips twice.
    for (int round = 0; round < 3; ++round)
        for (std::size_t i = 0; i < std::size(odd); ++i)
            List.AddOrUpdateDevice(Device("M" + std::to_string(i), odd[(i + round) % std::size(odd)]));
    List.ListViewColumnClick(kColumnIP);
    List.ListViewColumnClick(kColumnIP);
    for (std::size_t i = 0; i < std::size(odd); ++i) {
        const auto at = List.IndexOfMac("M" + std::to_string(i));
        ASSERT_TRUE(at.has_value());
        EXPECT_EQ(List.At(*at).Mac, "M" + std::to_string(i));
    }
}

TEST(DeviceListIndex, FindsEveryRowThroughHeavyChurn)
{
    TDeviceList list;
    // In round r, device n answers when (n + r) % 3 is not 0. A device silent for a whole round
    // misses ten ticks and is gone at its end: device 2 answers in round 0, ages out in round 1
    // and comes back in round 2.
    constexpr std::size_t kDevices = 3000;
    for (int round = 0; round < 6; ++round) {
        // Every device answers with a chance; silent ones age out after ten ticks.
        for (int tick = 0; tick < 10; ++tick) {
            for (std::size_t n = 0; n < kDevices; ++n)
                if ((n + static_cast<std::size_t>(round)) % 3 != 0)
                    list.AddOrUpdateDevice(Device("MAC" + std::to_string(n), "10.1." + std::to_string(n % 250) + ".1"));
            list.AgeDevices();
        }
        for (std::size_t n = 0; n < kDevices; ++n) {
            const auto at = list.IndexOfMac("MAC" + std::to_string(n));
            const bool expected = (n + static_cast<std::size_t>(round)) % 3 != 0;
            ASSERT_EQ(at.has_value(), expected) << "round " << round << " device " << n;
            if (at) {
                ASSERT_EQ(list.At(*at).Mac, "MAC" + std::to_string(n));
            }
        }
    }
}

// The incremental list against a plain model of the rule: insert or replace, then a stable
// sort of everything, with rows aged per tick.
TEST(DeviceListModel, AgreesWithASortOfTheWholeListAfterEveryStep)
{
    // Seq is set at first insertion and kept on replacement, giving the tie order the list is
    // expected to use.
    struct TModelRow { TDevInfo Info; std::uint64_t Seq; };
    std::vector<TModelRow> model;
    std::uint64_t seq = 0;
    TDeviceList list;
    std::vector<std::string> shadow; // the display order rebuilt from the row events alone
    struct TShadow final : IDeviceListObserver {
        std::vector<std::string>* Rows;
        const TDeviceList* List;
        std::optional<std::size_t> PendingInsert;
        std::optional<std::pair<std::size_t, std::size_t>> PendingMove;
        void BeginInsertRow(std::size_t at) override { PendingInsert = at; }
        // Rows enter the shadow on EndInsertRow, when the list already holds the new row at that
        // index and its MAC can be read.
        void EndInsertRow() override { Rows->insert(Rows->begin() + static_cast<long>(*PendingInsert), List->At(*PendingInsert).Mac); }
        // Removal is applied at Begin, with the index counted before the row goes.
        void BeginRemoveRow(std::size_t at) override { Rows->erase(Rows->begin() + static_cast<long>(at)); }
        void BeginMoveRow(std::size_t from, std::size_t to) override { PendingMove = {from, to}; }
        void EndMoveRow() override
        {
            const std::string mac = (*Rows)[PendingMove->first];
            Rows->erase(Rows->begin() + static_cast<long>(PendingMove->first));
            // Erasing at from and then inserting at to means to is the row's index in the final
            // order.
            Rows->insert(Rows->begin() + static_cast<long>(PendingMove->second), mac);
        }
        void BeginReset() override { Rows->clear(); }
        void EndResort(const std::vector<std::size_t>& map) override
        {
            std::vector<std::string> next(Rows->size());
            for (std::size_t i = 0; i < map.size(); ++i)
                next[map[i]] = (*Rows)[i];
            *Rows = next;
        }
    } shadowObserver;
    shadowObserver.Rows = &shadow;
    shadowObserver.List = &list;
    list.SetObserver(&shadowObserver);

    // The fixed seed gives every run the same sequence of steps.
    std::mt19937 random(12345);
    const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    int column = kColumnIP;
    bool ascending = true;
    for (int step = 0; step < 4000; ++step) {
        const int what = pick(100);
        if (what < 85) {
            // Sixty MACs share 24 addresses, four one-letter names and three ports, so ties on
            // every column are common; one answer in five comes as dfHisi, whose rows do not age.
            TDevInfo d = Device("M" + std::to_string(pick(60)), "10.0." + std::to_string(pick(3)) + "." + std::to_string(pick(8)),
                                std::string(1, static_cast<char>('a' + pick(4))));
            d.HttpPort = static_cast<std::uint16_t>(80 + pick(3));
            d.DevType = pick(5) == 0 ? DeviceFamily::dfHisi : DeviceFamily::dfZebrin;
            list.AddOrUpdateDevice(d);
            const auto found = std::find_if(model.begin(), model.end(), [&](const TModelRow& r) { return r.Info.Mac == d.Mac; });
            if (found == model.end()) {
                model.push_back({d, seq++});
                model.back().Info.Age = 10;
            } else {
                // The model rewrites the record only when a compared field differs, then rearms
                // the age to 10 either way.
                if (!SameListedFields(found->Info, d))
                    found->Info = d;
                found->Info.Age = 10;
            }
        } else if (what < 97) {
            list.AgeDevices();
            for (auto& r : model)
                if (r.Info.DevType != DeviceFamily::dfHisi)
                    --r.Info.Age;
            // Rows that reach age 0 are removed, as in the list.
            std::erase_if(model, [](const TModelRow& r) { return r.Info.Age <= 0; });
        } else {
            const int clicked = pick(kColumnCount);
            // Clicking the same column flips the direction; a new column starts ascending.
            ascending = clicked == column ? !ascending : true;
            column = clicked;
            list.ListViewColumnClick(clicked);
        }
        std::stable_sort(model.begin(), model.end(), [&](const TModelRow& a, const TModelRow& b) {
            int c = 0;
            switch (column) {
            case kColumnFamily: c = CompareTextNoCase(FamilyCaption(a.Info.DevType), FamilyCaption(b.Info.DevType)); break;
            case kColumnName: c = CompareTextNoCase(a.Info.Name, b.Info.Name); break;
            case kColumnIP: c = CompareIP(a.Info.IP, b.Info.IP); break;
            // Any column other than family, name and address compares HTTP ports as numbers.
            default: c = a.Info.HttpPort < b.Info.HttpPort ? -1 : (a.Info.HttpPort > b.Info.HttpPort ? 1 : 0); break;
            }
            if (!ascending)
                c = -c;
            // Equal keys order by Seq, whether ascending or descending.
            return c != 0 ? c < 0 : a.Seq < b.Seq;
        });
        std::vector<std::string> expected;
        for (const auto& r : model)
            expected.push_back(r.Info.Mac);
        ASSERT_EQ(Macs(list), expected) << "step " << step;
        // The shadow must equal the list, so the row events alone are enough to follow every
        // change.
        ASSERT_EQ(shadow, expected) << "row events disagree at step " << step;
        for (std::size_t i = 0; i < model.size(); ++i)
            ASSERT_EQ(list.At(i).Age, model[i].Info.Age);
    }
}

} // namespace
} // namespace ipcam
