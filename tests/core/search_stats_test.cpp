// What the diagnostics say: which family each probe of a cycle asks, the report's lines and
// the firewall hint.
#include "discovery/search_stats.h"

#include <gtest/gtest.h>

#include <map>

namespace ipcam {
namespace {

using F = DeviceFamily;

// One zeroed counts entry for each probed family, in ProbedFamilies order; the tests below index
// Families by position.
TSearchStats Empty()
{
    TSearchStats s;
    for (const F f : ProbedFamilies())
        s.Families.push_back({f, 0, 0});
    return s;
}

TEST(SearchStats, EveryFamilyIsProbedOnceByACycleWithTheLibrary)
{
    std::map<F, int> probes;
    int unattributed = 0;
    // Any 36-character id does, since only the families each step asks are counted.
    for (const TPlanStep& step : PlanSearchCycle(0, true, std::string(36, 'A'))) {
        const std::vector<F> families = FamiliesOfStep(step);
        // Only datagram steps without a family count as unattributed; pauses and other steps that
        // ask no family are skipped.
        if (families.empty() && step.Kind == TStepKind::Datagram)
            ++unattributed;
        for (const F f : families)
            ++probes[f];
    }
    EXPECT_EQ(unattributed, 1) << "IPQUERY asks no family";
    for (const F f : ProbedFamilies())
        EXPECT_EQ(probes[f], (f == F::dfHDS || f == F::dfHDSQV) ? 2 : 1) << FamilyName(f);

    // Cycle 1 has no ZEBRIN or PRAXO query, and no library search.
    TSearchStats s = Empty();
    for (const TPlanStep& step : PlanSearchCycle(1, false, std::string(36, 'A')))
        CountProbe(s, step);
    CountAnswer(s, F::dfCTP);
    CountAnswer(s, F::dfCTP);
    for (const TFamilyCounts& c : s.Families) {
        SCOPED_TRACE(FamilyName(c.Family));
        // Hisi is left out too: the library step is the only step cycle 0 has that cycle 1 lacks
        // apart from the two comma queries.
        const bool skipped = c.Family == F::dfZebrin || c.Family == F::dfPraxo || c.Family == F::dfHisi;
        EXPECT_EQ(c.ProbesSent, skipped ? 0u : (c.Family == F::dfHDS || c.Family == F::dfHDSQV ? 2u : 1u));
        EXPECT_EQ(c.Answers, c.Family == F::dfCTP ? 2u : 0u);
    }
}

TEST(SearchStats, ReportListsFamiliesListenersSendsJoinsAndTheHint)
{
    TSearchStats s = Empty();
    s.Families[0].ProbesSent = 4; // ZEBRIN
    // The report lists a listener's third number before its second. A zero third number gives a
    // not-bound line, and a non-zero fifth number adds a too-long line.
    s.Listeners = {{"IdUDPServer1", 9999, 10000, 3, 0}, {"IdUDPServer2", 10000, 0, 0, 0},
                   {"IdIPMCastClient", 8002, 8002, 0, 2}};
    s.SendErrors = 1;
    s.Joins = {{"eth0 10.77.0.1", true}, {"eth1 10.99.0.1", false}};
    s.AdaptersWithAddress = 2;
    // Only the family with probes sent appears. The hint lists the bound ports 8002 and 10000 in
    // ascending order, and leaves out the unbound IdUDPServer2.
    const std::vector<TReportLine> expected = {
        {"IDS_DIAG_FAMILY", {"ZEBRIN", "4", "0"}},
        {"IDS_DIAG_LISTENER", {"IdUDPServer1", "10000", "9999", "3"}},
        {"IDS_DIAG_NOTBOUND", {"IdUDPServer2", "10000"}},
        {"IDS_DIAG_LISTENER", {"IdIPMCastClient", "8002", "8002", "0"}},
        {"IDS_DIAG_TOOLONG", {"IdIPMCastClient", "2"}},
        {"IDS_DIAG_SENDERRORS", {"1"}},
        {"IDS_DIAG_JOINED", {"eth0 10.77.0.1"}},
        {"IDS_DIAG_NOTJOINED", {"eth1 10.99.0.1"}},
        {"IDS_DIAG_FIREWALL", {"8002, 10000"}},
    };
    EXPECT_EQ(DiagnosticsReport(s), expected);
}

// One row of the hint table: adapters with an address, probes sent, answers, and whether the hint
// is expected.
struct HintCase {
    const char* name;
    std::size_t adapters;
    std::uint64_t probes;
    std::uint64_t answers;
    bool hint;
};

class FirewallHint : public ::testing::TestWithParam<HintCase> {};

TEST_P(FirewallHint, OnlyWhenProbesLeftAnAdapterAndNothingAnswered)
{
    const HintCase& c = GetParam();
    TSearchStats s = Empty();
    // Probes and answers sit on different families, so the hint depends on the totals across all
    // families.
    s.Families[3].ProbesSent = c.probes;
    s.Families[5].Answers = c.answers;
    s.AdaptersWithAddress = c.adapters;
    // 9999 is bound twice and 8004 not at all, so the expected hint {3565, 9999} shows sorting,
    // removal of duplicates and the skipping of unbound listeners.
    s.Listeners = {{"IdUDPServer1", 9999, 9999, 0, 0}, {"IdUDPServer6", 8004, 0, 0, 0},
                   {"SeriesSearch", 3565, 3565, 0, 0}, {"IdUDPServer3", 10002, 9999, 0, 0}};
    const std::vector<std::uint16_t> ports = FirewallHintPorts(s);
    if (c.hint)
        EXPECT_EQ(ports, (std::vector<std::uint16_t>{3565, 9999})) << "bound ports, once each, in order";
    else
        EXPECT_TRUE(ports.empty());
}

// Only silence gives the hint; one answer, no adapter with an address, or no probe sent each
// suppresses it.
INSTANTIATE_TEST_SUITE_P(Cases, FirewallHint, ::testing::Values(
    HintCase{"silence", 1, 10, 0, true},
    HintCase{"answered", 1, 10, 1, false},
    HintCase{"noAdapter", 0, 10, 0, false},
    HintCase{"nothingSent", 1, 0, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ipcam
