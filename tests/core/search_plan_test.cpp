/*
 * Checks the step list PlanSearchCycle builds for one search cycle. It covers the order of
 * datagrams, pauses, the series search and the library search, and which probes appear in which
 * cycle. It also checks that every step carries the whole probe and the port it was given.
 * Describe turns a plan into one readable line per step, so a whole cycle can be compared with one
 * list and a wrong order shows at once.
 */
#include "discovery/search_plan.h"

#include "fixture.h"

#include <gtest/gtest.h>

namespace ipcam {
namespace {

using test::Bytes;
using test::FromText;

// 36 characters, the length of a client id; the plan test reads it back from bytes 36..72 of the
// HDS search.
constexpr std::string_view kId = "01234567-89AB-CDEF-0123-456789ABCDEF";

// The first `count` bytes, with a "." for each byte that is not printable.
std::string Printable(const Bytes& bytes, std::size_t count)
{
    std::string out;
    // Stops at `count` or at the end of the bytes, whichever comes first, so a probe shorter than
    // five bytes is shown whole.
    for (std::size_t i = 0; i < count && i < bytes.size(); ++i)
        out.push_back(bytes[i] >= 0x20 && bytes[i] < 0x7F ? static_cast<char>(bytes[i]) : '.');
    return out;
}

// One line per step: the numbered step, what it does, from where, to where and the first bytes.
std::vector<std::string> Describe(const std::vector<TPlanStep>& plan)
{
    std::vector<std::string> lines;
    for (const TPlanStep& s : plan) {
        std::string line = std::to_string(s.Step) + " ";
        switch (s.Kind) {
        case TStepKind::Datagram:
            // The endpoint is printed as its integer value after "S"; any destination other than
            // Broadcast is shown as "group:".
            line += "send S" + std::to_string(static_cast<int>(s.Endpoint)) +
                    (s.Destination == TDestination::Broadcast ? " bcast:" : " group:") + std::to_string(s.Port) + " " +
                    Printable(s.Bytes, 5);
            break;
        case TStepKind::Pause: line += "pause " + std::to_string(s.PauseMs); break;
        case TStepKind::SeriesSearch:
            // Shown as local port, then the port the search is sent to.
            line += "series " + std::to_string(s.LocalPort) + "->" + std::to_string(s.Port);
            break;
        case TStepKind::LibrarySearch: line += "library"; break;
        }
        lines.push_back(line);
    }
    return lines;
}

TEST(SearchPlan, CycleZeroCarriesEveryProbeInOrder)
{
    // Step numbers repeat: step 1 holds both comma queries, and step 2 holds IPQUERY, a 1 ms pause
    // and the TOLVENIX query. All 14 lines are expected for cycle 0 with the library search.
    const std::vector<std::string> expected = {
        "1 send S1 bcast:10000 ZEBRI",
        "1 send S1 bcast:10000 PRAXO",
        "2 send S1 bcast:10000 IPQUE",
        "2 pause 1",
        "2 send S1 bcast:10000 TOLVE",
        "3 series 3565->8600",
        "4 send S1 bcast:4000 SQ610",
        "5 send S2 bcast:10000 MO_I.",
        "6 send S3 bcast:10139 uicam",
        "7 send S4 bcast:7999 SEARC",
        "8 send S5 bcast:6801 .....",
        "9 send S6 bcast:8002 SEARC",
        "10 send S7 group:8002 SEARC",
        "11 library",
    };
    EXPECT_EQ(Describe(PlanSearchCycle(0, true, kId)), expected);
}

TEST(SearchPlan, CommaQueriesEveryThirdCycleAndTheLibraryOnlyOnRequest)
{
    // Ten cycles cover 0, 3, 6 and 9, where the comma queries are due, and six cycles where they
    // are not.
    for (int cycle = 0; cycle < 10; ++cycle) {
        SCOPED_TRACE(cycle);
        const auto plan = PlanSearchCycle(cycle, false, kId);
        const bool hasZebrin = std::any_of(plan.begin(), plan.end(), [](const TPlanStep& s) { return s.Bytes == FromText("ZEBRINQUERY,0"); });
        const bool hasPraxo = std::any_of(plan.begin(), plan.end(), [](const TPlanStep& s) { return s.Bytes == FromText("PRAXOQUERY,0"); });
        EXPECT_EQ(hasZebrin, cycle % 3 == 0);
        EXPECT_EQ(hasPraxo, cycle % 3 == 0);
        // 13 is the 14 steps of cycle 0 without the library step; 11 also drops the ZEBRIN and
        // PRAXO queries.
        EXPECT_EQ(plan.size(), cycle % 3 == 0 ? 13u : 11u);
        EXPECT_NE(plan.back().Kind, TStepKind::LibrarySearch);
    }
}

TEST(SearchPlan, StepsCarryTheWholeProbesAndTheGivenPorts)
{
    // Every port gets a different value, so a step that used the wrong port would fail its own
    // check.
    TSearchPorts ports;
    ports.CommaText = 20000;
    ports.Sq610 = 20001;
    ports.Moi = 20002;
    ports.Uicam = 20003;
    ports.Ctp = 20004;
    ports.Bin6801 = 20005;
    ports.Hds = 20006;
    ports.Series = 20007;
    ports.SeriesLocal = 20008;
    const auto plan = PlanSearchCycle(1, false, kId, ports);
    // In cycle 1, index 0 is IPQUERY and index 1 is the pause, which is not checked here.
    ASSERT_EQ(plan.size(), 11u);
    EXPECT_EQ(plan[0].Bytes, FromText("IPQUERY"));
    EXPECT_EQ(plan[0].Port, 20000);
    EXPECT_EQ(plan[2].Bytes, FromText("TOLVENIXQUERY,0"));
    // 'D', 'H', 1, 1 are the same bytes as SeriesSearchProbe's 0x44 0x48 0x01 0x01.
    EXPECT_EQ(plan[3].Bytes, (Bytes{'D', 'H', 1, 1}));
    EXPECT_EQ(plan[3].Port, 20007);
    EXPECT_EQ(plan[3].LocalPort, 20008);
    EXPECT_EQ(plan[4].Bytes.size(), 256u);
    EXPECT_EQ(plan[4].Port, 20001);
    EXPECT_EQ(plan[5].Bytes.size(), 27u);
    EXPECT_EQ(plan[5].Port, 20002);
    EXPECT_EQ(plan[6].Bytes, FromText("uicam query"));
    EXPECT_EQ(plan[6].Port, 20003);
    EXPECT_EQ(plan[7].Bytes, FromText("SEARCH * CTP/1.0\r\nFrom:0.0.0.0\r\n\r\n"));
    EXPECT_EQ(plan[7].Port, 20004);
    EXPECT_EQ(plan[8].Bytes, (Bytes{0x10, 0x10, 0x01, 0x0F, 0, 0, 0, 0}));
    EXPECT_EQ(plan[8].Port, 20005);
    // Broadcast and multicast HDS searches are byte-identical and carry the client id.
    EXPECT_EQ(plan[9].Bytes, plan[10].Bytes);
    EXPECT_EQ(plan[9].Bytes.size(), 116u);
    // The id starts at 36: 26 bytes of "SEARCH * HDS/1.0\r\nCSeq:1\r\n" plus the 10 of
    // "Client-ID:".
    EXPECT_EQ(std::string(plan[9].Bytes.begin() + 36, plan[9].Bytes.begin() + 72), kId);
    EXPECT_EQ(plan[9].Port, 20006);
    EXPECT_EQ(plan[10].Port, 20006);
}

} // namespace
} // namespace ipcam
