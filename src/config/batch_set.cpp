/*
 * Turns batch input into per-device set requests: either a CSV file whose header picks the
 * columns, or a list of MACs sharing one request with optional consecutive addresses. Both readers
 * pass every MAC through TakeMac with one shared list of seen keys, so a repeated device is
 * refused. The first problem stops reading, and a TBatchRead with Ok false carries its line and
 * reason. SharedNewAddress then looks for two jobs that would end up on the same address.
 */
#include "config/batch_set.h"

#include "util/address.h"
#include "util/csv.h"
#include "util/text.h"

#include <algorithm>

namespace ipcam {

namespace {

TBatchRead Refuse(std::size_t line, std::string reason)
{
    TBatchRead read;
    read.Ok = false;
    read.Line = line;
    read.Reason = std::move(reason);
    return read;
}

using TSettingField = std::optional<std::string> TSetRequest::*;

// Maps each lower-case column name to its request member. "mac" is absent, so its column keeps a
// null member pointer and is never written through.
constexpr std::pair<std::string_view, TSettingField> kSettingFields[] = {
    {"name", &TSetRequest::Name}, {"ip", &TSetRequest::IP},     {"mask", &TSetRequest::SubMask},
    {"gateway", &TSetRequest::Gateway}, {"port", &TSetRequest::Port}, {"mode", &TSetRequest::Mode},
    {"dns", &TSetRequest::Dns},
};

// Trims first and lowercases ASCII only, so " IP " gives "ip".
std::string Lower(std::string_view text)
{
    std::string out(TrimView(text));
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The job's MAC, or the reason it is refused; a MAC seen before is refused too.
std::optional<std::string> TakeMac(TBatchJob& job, std::vector<std::string>& seen)
{
    // Duplicates are compared by the key TypedMacKey returns, not by the text as typed. The job
    // keeps its text for messages.
    const std::optional<std::string> key = TypedMacKey(job.MacText);
    if (!key)
        return "\"" + job.MacText + "\" is not a MAC address (12 hexadecimal digits, pairs may be separated by \":\" "
                                    "or \"-\")";
    if (std::find(seen.begin(), seen.end(), *key) != seen.end())
        return "the MAC address " + job.MacText + " is given twice";
    seen.push_back(*key);
    job.MacKey = *key;
    return std::nullopt;
}

} // namespace

TBatchRead ReadBatchFile(std::string_view text)
{
    const TCsvTable table = ReadCsv(text);
    if (!table.Ok)
        return Refuse(table.ErrorLine, "this is not CSV text (check the quotes)");
    if (table.Records.empty())
        return Refuse(1, "the file has no header line (mac,name,ip,mask,gateway,port,mode,dns)");

    const std::vector<std::string>& header = table.Records.front();
    std::vector<TSettingField> fields(header.size(), nullptr); // none for the MAC's column
    std::vector<std::string> named;
    std::optional<std::size_t> macColumn;
    for (std::size_t i = 0; i < header.size(); ++i) {
        const std::string name = Lower(header[i]);
        if (std::find(std::begin(kBatchColumns), std::end(kBatchColumns), name) == std::end(kBatchColumns)) {
            // A name that looks like an account column gets a pointer to --user and --password
            // instead of the column list. "Password" lowers to "password" and contains "pass".
            const bool secret = name.find("pass") != std::string::npos || name == "user" || name == "account";
            return Refuse(table.Lines.front(),
                          secret ? "the column \"" + header[i] + "\" is not taken: the account and the password come "
                                                                 "with --user and --password (or IPCF_PASSWORD)"
                                 : "unknown column \"" + header[i] + "\"; the columns are mac, name, ip, mask, "
                                                                     "gateway, port, mode and dns");
        }
        // Names are compared after lowering, so "IP" and "ip" count as the same column.
        if (std::find(named.begin(), named.end(), name) != named.end())
            return Refuse(table.Lines.front(), "the column \"" + name + "\" is named twice");
        named.push_back(name);
        if (name == "mac")
            macColumn = i;
        for (const auto& [column, field] : kSettingFields)
            if (column == name)
                fields[i] = field;
    }
    if (!macColumn)
        return Refuse(table.Lines.front(), "the header names no \"mac\" column");

    TBatchRead read;
    std::vector<std::string> seen;
    for (std::size_t r = 1; r < table.Records.size(); ++r) {
        const std::vector<std::string>& cells = table.Records[r];
        const std::size_t line = table.Lines[r];
        // Fewer cells than columns are allowed, and the missing trailing settings stay unset.
        if (cells.size() > header.size())
            return Refuse(line, "the line has more cells than the header has columns");
        TBatchJob job;
        job.Line = line;
        // An empty cell leaves the optional unset, so that setting is not changed. Other cells are
        // stored untrimmed, and only the MAC is trimmed.
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i == *macColumn)
                job.MacText = Trim(cells[i]);
            else if (!cells[i].empty())
                job.Request.*fields[i] = cells[i];
        }
        if (job.MacText.empty())
            return Refuse(line, "the line has no MAC address");
        if (const std::optional<std::string> refused = TakeMac(job, seen))
            return Refuse(line, *refused);
        read.Jobs.push_back(std::move(job));
    }
    // A header with no data lines is refused at the header's line.
    if (read.Jobs.empty())
        return Refuse(table.Lines.front(), "the file names no device");
    return read;
}

std::optional<std::string> AddressAfter(std::string_view first, std::size_t count)
{
    const std::optional<TIPv4Bytes> bytes = ParseTypedAddress(first);
    if (!bytes)
        return std::nullopt;
    const std::uint64_t word = std::uint64_t{AddressWord(*bytes)} + count;
    if (word > 0xFFFFFFFFu)
        return std::nullopt;
    return WordText(static_cast<std::uint32_t>(word));
}

TBatchRead BatchFromMacs(std::span<const std::string> macs, const TSetRequest& common,
                         const std::optional<std::string>& first)
{
    if (first && !ParseTypedAddress(*first))
        return Refuse(0, "\"" + *first + "\" is not an IPv4 address (four numbers from 0 to 255 separated by \".\", "
                                         "without leading zeros)");
    TBatchRead read;
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < macs.size(); ++i) {
        TBatchJob job;
        // Line numbers are 1-based positions in the MAC list. Job i gets the shared request, with
        // IP replaced by the start address plus i.
        job.Line = i + 1;
        job.MacText = macs[i];
        job.Request = common;
        if (const std::optional<std::string> refused = TakeMac(job, seen))
            return Refuse(job.Line, *refused);
        if (first) {
            job.Request.IP = AddressAfter(*first, i);
            if (!job.Request.IP)
                return Refuse(job.Line, "the addresses from " + *first + " run past 255.255.255.255");
        }
        read.Jobs.push_back(std::move(job));
    }
    return read;
}

// Compares every pair once, by parsed bytes. Jobs without a new IP, or with one that does not
// parse, are skipped. The first pair found is returned, lowest i first.
std::optional<std::pair<std::size_t, std::size_t>> SharedNewAddress(std::span<const TBatchJob> jobs)
{
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const std::optional<TIPv4Bytes> a = jobs[i].Request.IP ? IPStrToBytes(*jobs[i].Request.IP) : std::nullopt;
        if (!a)
            continue;
        for (std::size_t j = i + 1; j < jobs.size(); ++j)
            if (jobs[j].Request.IP && IPStrToBytes(*jobs[j].Request.IP) == a)
                return std::pair{i, j};
    }
    return std::nullopt;
}

} // namespace ipcam
