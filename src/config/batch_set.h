#pragma once
// Several devices configured in one run of `set`: from a file with one device a line, or from a
// list of MACs that take consecutive addresses. Everything here is checked before the search;
// each device's line is then checked against its found record before anything is sent.

#include "config/set_request.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ipcam {

struct TBatchJob {
    std::size_t Line = 0;   // the file's line (from 1), or the MAC's place on the command line
    std::string MacText;    // as given
    std::string MacKey;     // TypedMacKey of it
    TSetRequest Request;

    bool operator==(const TBatchJob&) const = default;
};

struct TBatchRead {
    bool Ok = true;
    std::size_t Line = 0; // where the refusal lies
    std::string Reason;
    std::vector<TBatchJob> Jobs;
};

// The columns a batch file may have: set's options by their names.
inline constexpr std::string_view kBatchColumns[] = {"mac", "name", "ip", "mask", "gateway", "port", "mode", "dns"};

// A batch file: CSV with a header naming its columns (any of kBatchColumns, in any order, "mac"
// required; letter case and blanks around a name do not matter), then one device a line. An
// empty cell leaves that setting as the device has it. Refused: an unknown or repeated column
// (an account or a password has no column: it comes as for `set`), a line with more cells than
// the header, a MAC that is missing or is not one, a MAC given twice, and text that is not CSV.
TBatchRead ReadBatchFile(std::string_view text);

// The jobs for `macs` in the order given, each with the settings of `common`; with `first`,
// the first device takes that address and each next one the address after. Refused: a MAC that
// is not one or is given twice, a first address that is not typed as one, and a range that runs
// past 255.255.255.255.
TBatchRead BatchFromMacs(std::span<const std::string> macs, const TSetRequest& common,
                         const std::optional<std::string>& first);

// The address `count` after `first` (a typed address), or none past 255.255.255.255.
std::optional<std::string> AddressAfter(std::string_view first, std::size_t count);

// Two jobs that would give one address to two devices: the indices of the first such pair.
std::optional<std::pair<std::size_t, std::size_t>> SharedNewAddress(std::span<const TBatchJob> jobs);

} // namespace ipcam
