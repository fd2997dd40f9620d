#pragma once
// What the search did, for a support log and the firewall hint: per family the probes sent and
// the answers received, per listener the port it got and the datagrams it could not read, the
// failed sends and the multicast joins. The engine counts; this reads the counts out.

#include "discovery/dev_info.h"
#include "discovery/search_plan.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ipcam {

struct TFamilyCounts {
    DeviceFamily Family = DeviceFamily::dfNone;
    std::uint64_t ProbesSent = 0;
    std::uint64_t Answers = 0; // answers merged into the list

    bool operator==(const TFamilyCounts&) const = default;
};

struct TListenerCounts {
    std::string Name;        // IdUDPServer1 ... IdIPMCastClient, SeriesSearch
    std::uint16_t Wanted = 0; // the port it was meant to have
    std::uint16_t Bound = 0;  // the port it got; 0: not bound
    std::uint64_t Unrecognised = 0; // datagrams from others that no family's reader took
    std::uint64_t TooLong = 0;      // longer than its receive buffer, dropped

    bool operator==(const TListenerCounts&) const = default;
};

struct TMulticastJoin {
    std::string Adapter; // the adapter's name and address, or "default"
    bool Joined = false;

    bool operator==(const TMulticastJoin&) const = default;
};

struct TSearchStats {
    std::vector<TFamilyCounts> Families; // every family, in the order of kProbedFamilies
    std::vector<TListenerCounts> Listeners;
    std::uint64_t SendErrors = 0;        // probes that could not be sent
    std::vector<TMulticastJoin> Joins;   // empty when multicast is off
    std::size_t AdaptersWithAddress = 0; // adapters the search goes out on

    bool operator==(const TSearchStats&) const = default;
};

// Every family, in the order diagnostics list them.
std::vector<DeviceFamily> ProbedFamilies();
// The families one step of a search cycle asks (none for "IPQUERY" and pauses).
std::vector<DeviceFamily> FamiliesOfStep(const TPlanStep& step);
// A family's name in diagnostics ("ZEBRIN", "0x10 0x10" ...); captions are shared by families.
std::string FamilyName(DeviceFamily family);

// Counting on a TSearchStats whose Families hold every family.
void CountProbe(TSearchStats& stats, const TPlanStep& step);
void CountAnswer(TSearchStats& stats, DeviceFamily family);

// One line of the diagnostics report: a pack text key and its arguments (%1, %2 ...).
struct TReportLine {
    std::string Key;
    std::vector<std::string> Args;

    bool operator==(const TReportLine&) const = default;
};

// The report, in order: one line per family that was probed or answered, one per listener,
// the failed sends, one per multicast join, and the firewall hint when it applies.
std::vector<TReportLine> DiagnosticsReport(const TSearchStats& stats);

// The local UDP ports a firewall must let answers in on, when probes went out on an adapter
// with an address and not one answer came back; empty otherwise.
std::vector<std::uint16_t> FirewallHintPorts(const TSearchStats& stats);

} // namespace ipcam
