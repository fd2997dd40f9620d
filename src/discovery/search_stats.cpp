/*
 * Counts and reports search activity. FamiliesOfStep maps a plan step to the families it asks.
 * CountProbe and CountAnswer add to a TSearchStats whose Families list was filled beforehand.
 * DiagnosticsReport turns the counts into pack-text keys with arguments, ending with the firewall
 * hint from FirewallHintPorts.
 */
#include "discovery/search_stats.h"

#include "util/text.h"

#include <algorithm>

namespace ipcam {

namespace {

using F = DeviceFamily;

bool BeginsWith(const TBytes& bytes, std::string_view text)
{
    return bytes.size() >= text.size() && std::equal(text.begin(), text.end(), bytes.begin());
}

std::string Number(std::uint64_t n) { return DecimalText(static_cast<std::int64_t>(n)); }

} // namespace

std::vector<DeviceFamily> ProbedFamilies()
{
    return {F::dfZebrin, F::dfPraxo, F::dfTolvenix, F::dfT352, F::dfSQ610, F::dfMOI,
            F::dfUiv2,   F::dfCTP,   F::dfBin6801,  F::dfHDS,  F::dfHDSQV, F::dfHisi};
}

std::vector<DeviceFamily> FamiliesOfStep(const TPlanStep& step)
{
    switch (step.Kind) {
    case TStepKind::Pause:
        return {};
    case TStepKind::SeriesSearch:
        return {F::dfT352};
    case TStepKind::LibrarySearch:
        return {F::dfHisi};
    case TStepKind::Datagram:
        break;
    }
    // The text queries of steps 1 and 2 share step numbers, so they are told apart by their
    // leading bytes; only after that does the step number decide.
    if (BeginsWith(step.Bytes, kZebrinQuery))
        return {F::dfZebrin};
    if (BeginsWith(step.Bytes, kPraxoQuery))
        return {F::dfPraxo};
    if (BeginsWith(step.Bytes, kTolvenixQuery))
        return {F::dfTolvenix};
    switch (step.Step) {
    case 4: return {F::dfSQ610};
    case 5: return {F::dfMOI};
    case 6: return {F::dfUiv2};
    case 7: return {F::dfCTP};
    case 8: return {F::dfBin6801};
    // Steps 9 and 10 each count a probe for both HDS and HDS QV, so one cycle adds two to each.
    case 9:
    case 10: return {F::dfHDS, F::dfHDSQV};
    default: return {}; // "IPQUERY" asks no family
    }
}

std::string FamilyName(DeviceFamily family)
{
    switch (family) {
    case F::dfSQ610: return "SQ610";
    case F::dfZebrin: return "ZEBRIN";
    case F::dfMOI: return "MO_I";
    case F::dfUiv2: return "uiv2";
    case F::dfHisi: return "video server";
    case F::dfCTP: return "CTP";
    case F::dfHDS: return "HDS";
    case F::dfPraxo: return "PRAXO";
    case F::dfBin6801: return "0x10 0x10";
    case F::dfT352: return "camera series";
    case F::dfHDSQV: return "HDS QV";
    case F::dfTolvenix: return "TOLVENIX";
    // dfNone, and any value outside the listed ones, gives "?".
    case F::dfNone: break;
    }
    return "?";
}

void CountProbe(TSearchStats& stats, const TPlanStep& step)
{
    // A family missing from stats.Families is not counted at all; a family listed twice is counted
    // twice.
    for (const F family : FamiliesOfStep(step))
        for (TFamilyCounts& c : stats.Families)
            if (c.Family == family)
                ++c.ProbesSent;
}

void CountAnswer(TSearchStats& stats, DeviceFamily family)
{
    for (TFamilyCounts& c : stats.Families)
        if (c.Family == family)
            ++c.Answers;
}

std::vector<TReportLine> DiagnosticsReport(const TSearchStats& stats)
{
    std::vector<TReportLine> lines;
    // Families with neither probes nor answers are left out of the report.
    for (const TFamilyCounts& c : stats.Families)
        if (c.ProbesSent > 0 || c.Answers > 0)
            lines.push_back({"IDS_DIAG_FAMILY", {FamilyName(c.Family), Number(c.ProbesSent), Number(c.Answers)}});
    for (const TListenerCounts& l : stats.Listeners) {
        // A listener that got no port reports only the port it wanted. The too-long line follows
        // in either case when it dropped any datagram.
        if (l.Bound == 0)
            lines.push_back({"IDS_DIAG_NOTBOUND", {l.Name, Number(l.Wanted)}});
        else
            lines.push_back({"IDS_DIAG_LISTENER", {l.Name, Number(l.Bound), Number(l.Wanted), Number(l.Unrecognised)}});
        if (l.TooLong > 0)
            lines.push_back({"IDS_DIAG_TOOLONG", {l.Name, Number(l.TooLong)}});
    }
    // The send-error line is always present, even with zero failures.
    lines.push_back({"IDS_DIAG_SENDERRORS", {Number(stats.SendErrors)}});
    for (const TMulticastJoin& j : stats.Joins)
        lines.push_back({j.Joined ? "IDS_DIAG_JOINED" : "IDS_DIAG_NOTJOINED", {j.Adapter}});
    const std::vector<std::uint16_t> ports = FirewallHintPorts(stats);
    if (!ports.empty()) {
        std::string list;
        for (const std::uint16_t p : ports)
            list += (list.empty() ? "" : ", ") + Number(p);
        lines.push_back({"IDS_DIAG_FIREWALL", {list}});
    }
    return lines;
}

std::vector<std::uint16_t> FirewallHintPorts(const TSearchStats& stats)
{
    std::uint64_t probes = 0;
    std::uint64_t answers = 0;
    for (const TFamilyCounts& c : stats.Families) {
        probes += c.ProbesSent;
        answers += c.Answers;
    }
    // The hint needs three things: an adapter with an address, at least one probe sent, and no
    // answer in any family. A single answer anywhere suppresses it.
    if (stats.AdaptersWithAddress == 0 || probes == 0 || answers > 0)
        return {};
    std::vector<std::uint16_t> ports;
    // Unbound listeners are skipped and duplicates removed before sorting: bound ports 10000,
    // 4000, 10000 give 4000, 10000.
    for (const TListenerCounts& l : stats.Listeners)
        if (l.Bound != 0 && std::find(ports.begin(), ports.end(), l.Bound) == ports.end())
            ports.push_back(l.Bound);
    std::sort(ports.begin(), ports.end());
    return ports;
}

} // namespace ipcam
