// CSV as RFC 4180 writes it, and as batch files are read.
#include "util/csv.h"

#include <gtest/gtest.h>

namespace ipcam {
namespace {

TEST(Csv, QuotesOnlyWhatMustBeQuoted)
{
    const std::vector<std::string> fields = {"plain", "a,b", "say \"hi\"", "two\r\nlines", "", "lf\nonly"};
    // Fields with a comma, a quote, CR or LF are quoted and their inner quotes doubled; plain and
    // empty fields stay bare, and every line ends in CRLF, even with no fields.
    EXPECT_EQ(CsvLine(fields), "plain,\"a,b\",\"say \"\"hi\"\"\",\"two\r\nlines\",,\"lf\nonly\"\r\n");
    EXPECT_EQ(CsvLine(std::vector<std::string>{}), "\r\n");
    // What is written reads back the same.
    const TCsvTable back = ReadCsv(CsvLine(fields) + CsvLine(fields));
    ASSERT_TRUE(back.Ok);
    EXPECT_EQ(back.Records, (std::vector<std::vector<std::string>>{fields, fields}));
    EXPECT_EQ(back.Lines, (std::vector<std::size_t>{1, 4})) << "the quoted line breaks count";
}

struct ReadCase {
    const char* name;
    const char* text;
    std::vector<std::vector<std::string>> records;
    std::size_t errorLine; // 0: read
};

class CsvRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(CsvRead, RecordsOrTheLineWhereItBreaks)
{
    const ReadCase& c = GetParam();
    const TCsvTable table = ReadCsv(c.text);
    EXPECT_EQ(table.Ok, c.errorLine == 0);
    EXPECT_EQ(table.ErrorLine, c.errorLine);
    EXPECT_EQ(table.Records, c.records);
}

INSTANTIATE_TEST_SUITE_P(Cases, CsvRead, ::testing::Values(
    ReadCase{"lfAndNoFinalBreak", "a,b\nc,d", {{"a", "b"}, {"c", "d"}}, 0},
    ReadCase{"byteOrderMarkAndEmptyLines", "\xEF\xBB\xBFmac\r\n\r\n02AA\r\n\n", {{"mac"}, {"02AA"}}, 0},
    ReadCase{"emptyCells", ",x,\r\n", {{"", "x", ""}}, 0},
    ReadCase{"quotedEmpty", "\"\",a\r\n", {{"", "a"}}, 0},
    ReadCase{"blanksKept", " a , b \r\n", {{" a ", " b "}}, 0},
    ReadCase{"quoteInsideField", "a,b\"c\r\n", {}, 1},
    ReadCase{"textAfterClosingQuote", "x\r\n\"a\"b,c\r\n", {}, 2},
    ReadCase{"quoteLeftOpen", "a\r\n\"b,c\r\nd\r\n", {}, 4}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ipcam
