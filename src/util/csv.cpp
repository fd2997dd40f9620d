/*
 * Writes and reads CSV in the RFC 4180 style. CsvField quotes a field only when it must, and
 * CsvLine joins such fields into one record that ends in CR LF. ReadCsv makes one pass over the
 * bytes. The quoted, wasQuoted and fieldStarted flags track where it is inside a field, and small
 * lambdas close fields and records into the table, keeping the line each record starts on. On text
 * that is not CSV it clears every record and reports only the line it had reached.
 */
#include "util/csv.h"

namespace ipcam {

std::string CsvField(std::string_view text)
{
    // Text without a comma, quote, CR or LF goes out unchanged; an empty text stays empty and
    // unquoted.
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string out = "\"";
    for (const char c : text) {
        // Each quote is doubled inside the quotes, so a"b comes out as "a""b".
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string CsvLine(std::span<const std::string> fields)
{
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += ',';
        out += CsvField(fields[i]);
    }
    out += "\r\n";
    return out;
}

TCsvTable ReadCsv(std::string_view text)
{
    TCsvTable table;
    // Drops the UTF-8 byte-order mark so that it does not end up inside the first header cell.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::vector<std::string> record;
    std::string field;
    std::size_t line = 1;
    std::size_t recordLine = 1;
    bool quoted = false;     // inside a quoted field
    bool wasQuoted = false;  // the field was quoted and has been closed
    bool fieldStarted = false;
    const auto fail = [&] {
        table.Ok = false;
        table.ErrorLine = line;
        table.Records.clear();
        table.Lines.clear();
        return table;
    };
    const auto endField = [&] {
        record.push_back(std::move(field));
        field.clear();
        wasQuoted = false;
        fieldStarted = false;
    };
    const auto endRecord = [&] {
        endField();
        // A blank line ends as one empty field and is dropped, but ",," is kept as a record of
        // three empty fields.
        const bool empty = record.size() == 1 && record.front().empty();
        if (!empty) {
            table.Records.push_back(std::move(record));
            table.Lines.push_back(recordLine);
        }
        record.clear();
        // line has already moved past the break, so the next record is counted from the line after
        // it.
        recordLine = line;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"') {
                // A doubled quote inside quotes reads as one quote, and the second quote is
                // skipped.
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                    wasQuoted = true;
                }
            } else {
                // Breaks inside a quoted field still count, so ErrorLine and Lines match the
                // text's real lines.
                if (c == '\n')
                    ++line;
                field += c;
            }
            continue;
        }
        if (c == ',') {
            endField();
        } else if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            // Only a CR followed by LF gets here, and ++i skips that LF; a lone CR falls to the
            // last branch and stays in the field as text.
            if (c == '\r')
                ++i;
            ++line;
            endRecord();
        } else if (wasQuoted) {
            // After a closing quote only a comma or a record end may follow, so "a"b fails on the
            // b.
            return fail();
        } else if (c == '"') {
            // A quote after unquoted text, as in ab"c, is refused.
            if (fieldStarted)
                return fail();
            quoted = true;
            fieldStarted = true;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (quoted)
        return fail();
    // Text without a final break still closes its last record. wasQuoted keeps a last field
    // written as "", and a non-empty record keeps a trailing comma's empty field.
    if (fieldStarted || wasQuoted || !record.empty())
        endRecord();
    return table;
}

} // namespace ipcam
