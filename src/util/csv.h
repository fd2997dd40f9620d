#pragma once
// Comma-separated values as RFC 4180 has them: fields separated by commas, records by CR LF, a
// field quoted when it holds a comma, a quote or a line break, quotes inside doubled.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ipcam {

// One field, quoted only when it has to be.
std::string CsvField(std::string_view text);
// The fields of one record, joined by commas, with CR LF at the end.
std::string CsvLine(std::span<const std::string> fields);

struct TCsvTable {
    bool Ok = true;
    std::size_t ErrorLine = 0; // the line (from 1) where the text stopped being CSV
    std::vector<std::vector<std::string>> Records;
    std::vector<std::size_t> Lines; // the line each record begins on
};

// Reads CSV text. Records end with CR LF or LF alone; a quoted field may hold commas, doubled
// quotes and line breaks. A byte-order mark at the start and records that are empty are skipped.
// Not CSV: a quote inside a field that does not begin with one, anything but a comma or the end
// of the record after a closing quote, and a quote left open at the end.
TCsvTable ReadCsv(std::string_view text);

} // namespace ipcam
