// Parsing each family's answer, merging answers of 10,000 devices into the device list, and the
// marks of those rows.

#include "discovery/address_marks.h"
#include "discovery/device_list.h"
#include "discovery/reply_dispatch.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using ipcam::TBytes;

// Copies the characters of s one byte each, with no terminating zero.
TBytes Text(const std::string& s) { return TBytes(s.begin(), s.end()); }

// Overwrites in place: d must already hold at least at plus the count of bytes, and each int keeps
// only its low 8 bits.
void Put(TBytes& d, std::size_t at, std::initializer_list<int> bytes)
{
    for (const int b : bytes)
        d[at++] = static_cast<std::uint8_t>(b);
}

void PutText(TBytes& d, std::size_t at, const std::string& s)
{
    for (const char c : s)
        d[at++] = static_cast<std::uint8_t>(c);
}

std::string Dotted(int a, int b, int c, int d)
{
    return std::to_string(a) + "." + std::to_string(b) + "." + std::to_string(c) + "." + std::to_string(d);
}

// The answer of device `n` of the given family, at address 10.x.y.z.
TBytes Answer(int family, int n, int lastOctetShift)
{
    // b and c are bits 8 to 15 and 0 to 7 of n, so devices below 65,536 get distinct 10.b.c
    // addresses; for n = 1234, b = 4 and c = 210.
    const int b = (n >> 8) & 0xFF;
    const int c = n & 0xFF;
    // The last octet is 1 plus the shift, wrapped to a byte: shift 0 gives 1, and shift 200 gives
    // 201.
    const int d = (1 + lastOctetShift) & 0xFF;
    // Twelve hex digits plus snprintf's terminator: for family 0 and n = 1234 the text is
    // 00A0000004D2.
    char mac[13];
    std::snprintf(mac, sizeof mac, "00A0%02X%02X%02X%02X", family, (n >> 16) & 0xFF, b, c);
    const std::string ip = Dotted(10, b, c, d);
    // Families 0 to 6 have cases, and every other value, 7 included, takes the default; each
    // answer carries a MAC and the address 10.b.c.d built from n, as text or as raw bytes.
    switch (family) {
    case 0: {
        TBytes a = Text("SQ610");
        a.insert(a.end(), {0x10, 6, 0x00, 0xA0, 0x00, static_cast<std::uint8_t>((n >> 16) & 0xFF), static_cast<std::uint8_t>(b),
                           static_cast<std::uint8_t>(c), 0x11, 4, 10, static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(c),
                           static_cast<std::uint8_t>(d), 0x12, 4, 255, 255, 0, 0, 0x14, 2, 0x50, 0x00, 0x1F, 4, 0xFF, 0xFF, 0xFF, 0xFF,
                           0x20, 16, 'c', 'a', 'm', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        return a;
    }
    case 1:
        return Text("ZEBRINREPLY,x," + std::string(mac) + "," + ip + ",80,255.255.0.0,10.0.0.1,cam " + std::to_string(n) +
                    ",,,,0,1,2,3,0,0,1,,,0,2");
    case 2: {
        // 87 zero bytes with fields at fixed offsets, most counted from 23; unwritten bytes stay
        // zero.
        TBytes a(23 + 64, 0);
        PutText(a, 0, "MO_I");
        Put(a, 4, {1, 0});
        Put(a, 15, {64, 0, 0, 0});
        PutText(a, 23, mac);
        PutText(a, 23 + 13, "moi");
        Put(a, 23 + 34, {10, b, c, d});
        Put(a, 23 + 62, {0, 80});
        return a;
    }
    case 3: {
        // 520 zero bytes; the MAC goes in as six raw bytes, then two port bytes and the address.
        TBytes a(520, 0);
        PutText(a, 0, "uiv2");
        Put(a, 8, {0x00, 0xA0, 0x03, (n >> 16) & 0xFF, b, c});
        Put(a, 14, {0, 80});
        Put(a, 16, {10, b, c, d});
        Put(a, 52, {54});
        PutText(a, 62, "admin:pw");
        return a;
    }
    case 4:
        return Text("REPLY * CTP/1.0\r\n-sn SN\r\n-name ctp\r\n-ip " + ip + "\r\n-netmask 255.255.0.0\r\n-portctp 80\r\n-mac " +
                    mac + "\r\n-gw 10.0.0.1\r\n-version 1.0\r\n\r\n");
    case 5:
        return Text("HDS/1.0 200 OK\r\nDevice-Model=IPC\r\nDevice-Name=hds\r\nIP=" + ip + "\r\nMASK=255.255.0.0\r\nHttp-Port=80\r\nMAC=" +
                    mac + "\r\nGateway=10.0.0.1\r\nSoftware-Version=1.0\r\n\r\n");
    case 6:
        return Text("TOLVENIXREPLY,x," + std::string(mac) + "," + ip + ",80,255.255.0.0,10.0.0.1,nas,,,,0,0,1,,,V1");
    default: {
        // 150 zero bytes: the address and netmask go in as text at 8 and 24, and the MAC as raw
        // bytes at 96.
        TBytes a(150, 0);
        Put(a, 0, {0x10, 0x10, 0x12, 0x8F, 0, 0, 0x80, 0});
        PutText(a, 8, ip);
        PutText(a, 24, "255.255.0.0");
        Put(a, 88, {80, 0});
        Put(a, 96, {0x00, 0xA0, 0x07, (n >> 16) & 0xFF, b, c});
        PutText(a, 112, "bin");
        PutText(a, 136, "10.1");
        return a;
    }
    }
}

// One more than the last case, so n % kFamilies gives every case, the default included, an equal
// share of devices.
constexpr int kFamilies = 8;

void ParseOne(benchmark::State& state, int family)
{
    // The answer is built once, outside the loop, so only ParseReply is timed; no device list is
    // passed.
    const TBytes answer = Answer(family, 1234, 0);
    for (auto _ : state) {
        ipcam::TReplyResult result = ipcam::ParseReply(answer, nullptr);
        benchmark::DoNotOptimize(result);
    }
    // One item per iteration, so the items-per-second figure is answers parsed per second.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK_CAPTURE(ParseOne, Sq610, 0);
BENCHMARK_CAPTURE(ParseOne, Zebrin, 1);
BENCHMARK_CAPTURE(ParseOne, Moi, 2);
BENCHMARK_CAPTURE(ParseOne, Uiv2, 3);
BENCHMARK_CAPTURE(ParseOne, Ctp, 4);
BENCHMARK_CAPTURE(ParseOne, Hds, 5);
BENCHMARK_CAPTURE(ParseOne, Tolvenix, 6);
BENCHMARK_CAPTURE(ParseOne, Bin6801, 7);

// 10,000 devices of all families listed; a stream of their answers in random order, 1 % of
// them with a changed address, so that rows move.
struct TMergeStream {
    std::vector<TBytes> Listed;
    std::vector<TBytes> Stream;
};

const TMergeStream& MergeStream()
{
    // Built on first use and shared by every benchmark here; the first call comes before a timing
    // loop, so building is never timed, and seed 42 gives the same stream on each run.
    static const TMergeStream stream = [] {
        constexpr int kDevices = 10000;
        constexpr int kAnswers = 200000;
        TMergeStream s;
        std::mt19937 random(42);
        for (int n = 0; n < kDevices; ++n)
            s.Listed.push_back(Answer(n % kFamilies, n, 0));
        for (int i = 0; i < kAnswers; ++i) {
            const int n = static_cast<int>(random() % kDevices);
            // About one answer in 100 comes from a moved device; only then does a third random()
            // draw pick its shift.
            const bool moved = random() % 100 == 0;
            s.Stream.push_back(Answer(n % kFamilies, n, moved ? 1 + static_cast<int>(random() % 200) : 0));
        }
        return s;
    }();
    return stream;
}

void MergeAnswers(benchmark::State& state)
{
    const TMergeStream& s = MergeStream();
    ipcam::TDeviceList list;
    // Fills the list with every device before timing, so the timed merges update existing rows or
    // move them.
    for (const TBytes& answer : s.Listed)
        list.AddOrUpdateDevice(ipcam::ParseReply(answer, &list).Record);
    // Any answer that failed to list its device would leave fewer than 10,000 rows; the run is
    // then reported as an error.
    if (list.Count() != s.Listed.size())
        state.SkipWithError("not every device was listed");
    std::size_t next = 0;
    for (auto _ : state) {
        const TBytes& answer = s.Stream[next];
        // Wraps to the start after the last answer, cycling through all 200,000 without a modulo.
        next = next + 1 == s.Stream.size() ? 0 : next + 1;
        const ipcam::TReplyResult result = ipcam::ParseReply(answer, &list);
        if (result.Accepted)
            benchmark::DoNotOptimize(list.AddOrUpdateDevice(result.Record));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["rows"] = static_cast<double>(list.Count());
}
BENCHMARK(MergeAnswers);

// Parses the same stream without a list, so its time, set beside MergeAnswers', shows what the
// merge adds.
void ParseStream(benchmark::State& state)
{
    const TMergeStream& s = MergeStream();
    std::size_t next = 0;
    for (auto _ : state) {
        const TBytes& answer = s.Stream[next];
        next = next + 1 == s.Stream.size() ? 0 : next + 1;
        benchmark::DoNotOptimize(ipcam::ParseReply(answer, nullptr));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(ParseStream);

void AgeAndSortTenThousand(benchmark::State& state)
{
    const TMergeStream& s = MergeStream();
    ipcam::TDeviceList list;
    for (const TBytes& answer : s.Listed)
        list.AddOrUpdateDevice(ipcam::ParseReply(answer, &list).Record);
    // Rotates the sort column each iteration, so each of the kColumnCount columns gets sorted in
    // turn.
    int column = 0;
    for (auto _ : state) {
        list.AgeDevices();
        list.ListViewColumnClick(column);
        column = (column + 1) % ipcam::kColumnCount;
        // Re-adding all 10,000 answers is excluded from the time, keeping each iteration to one
        // ageing pass and one sort.
        state.PauseTiming();
        for (const TBytes& answer : s.Listed) // re-arm every row so none ages out
            list.AddOrUpdateDevice(ipcam::ParseReply(answer, &list).Record);
        state.ResumeTiming();
    }
}
BENCHMARK(AgeAndSortTenThousand)->Unit(benchmark::kMillisecond);

// The marks of 10,000 rows (reachability from two adapters, shared addresses), as the window
// works them out a little after the list changes.
void MarkTenThousandRows(benchmark::State& state)
{
    const TMergeStream& s = MergeStream();
    ipcam::TDeviceList list;
    for (const TBytes& answer : s.Listed)
        list.AddOrUpdateDevice(ipcam::ParseReply(answer, &list).Record);
    std::vector<ipcam::TNET_CARD> adapters(2);
    adapters[0].IPAddr = "10.0.0.1";
    adapters[0].SubnetMask = "255.0.0.0";
    adapters[1].IPAddr = "192.168.1.20";
    adapters[1].SubnetMask = "255.255.255.0";
    // One TSightings outlives the loop and is handed to every MarkRows call.
    ipcam::TSightings sightings;
    for (auto _ : state)
        benchmark::DoNotOptimize(ipcam::MarkRows(list, adapters, &sightings));
    state.counters["rows"] = static_cast<double>(list.Count());
}
BENCHMARK(MarkTenThousandRows)->Unit(benchmark::kMillisecond);

} // namespace
