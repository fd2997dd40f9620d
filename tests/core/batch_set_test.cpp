// Batch files and MAC lists for `set`: what is refused before the search, and the jobs read.
#include "config/batch_set.h"

#include <gtest/gtest.h>

namespace ipcam {
namespace {

TEST(BatchFile, ReadsTheColumnsInAnyOrderAndLeavesEmptyCellsAlone)
{
    // Header cells are trimmed and matched without case, so " IP " and "dns" find their columns;
    // the quoted DNS cell keeps its comma.
    const TBatchRead read = ReadBatchFile(" IP ,MAC,Name,dns,mode\r\n"
                                          "10.0.0.21,02:AA:00:00:00:01,door,\"10.0.0.53,10.0.0.54\",fixed\r\n"
                                          ",02aa00000002,yard\r\n");
    ASSERT_TRUE(read.Ok) << read.Reason;
    ASSERT_EQ(read.Jobs.size(), 2u);
    TBatchJob first{2, "02:AA:00:00:00:01", "02AA00000001", {}};
    first.Request.IP = "10.0.0.21";
    first.Request.Name = "door";
    first.Request.Dns = "10.0.0.53,10.0.0.54";
    first.Request.Mode = "fixed";
    EXPECT_EQ(read.Jobs[0], first);
    // The empty IP cell leaves IP unset rather than empty, and the lower-case MAC is folded only
    // in the key.
    TBatchJob second{3, "02aa00000002", "02AA00000002", {}};
    second.Request.Name = "yard";
    EXPECT_EQ(read.Jobs[1], second);
}

struct FileCase {
    const char* name;
    const char* text;
    std::size_t line;
    const char* reasonHolds;
};

class BatchFileRefusal : public ::testing::TestWithParam<FileCase> {};

TEST_P(BatchFileRefusal, NamesTheLineAndWhy)
{
    const FileCase& c = GetParam();
    const TBatchRead read = ReadBatchFile(c.text);
    EXPECT_FALSE(read.Ok);
    EXPECT_EQ(read.Line, c.line);
    EXPECT_NE(read.Reason.find(c.reasonHolds), std::string::npos) << read.Reason;
    EXPECT_TRUE(read.Jobs.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, BatchFileRefusal, ::testing::Values(
    FileCase{"empty", "", 1, "no header"},
    FileCase{"noMacColumn", "ip,name\r\n10.0.0.1,x\r\n", 1, "no \"mac\" column"},
    FileCase{"passwordColumn", "mac,password\r\n02AA00000001,secret\r\n", 1, "--password"},
    FileCase{"unknownColumn", "mac,colour\r\n", 1, "unknown column \"colour\""},
    FileCase{"columnTwice", "mac,ip,IP\r\n", 1, "named twice"},
    FileCase{"moreCells", "mac,ip\r\n02AA00000001,10.0.0.1,x\r\n", 2, "more cells"},
    FileCase{"noMac", "mac,ip\r\n,10.0.0.1\r\n", 2, "no MAC"},
    FileCase{"notAMac", "mac,ip\r\n02AA0000000G,10.0.0.1\r\n", 2, "is not a MAC"},
    FileCase{"macTwice", "mac,ip\n02AA00000001,10.0.0.1\n02-AA-00-00-00-01,10.0.0.2\n", 3, "given twice"},
    FileCase{"noDevice", "mac,ip\r\n", 1, "names no device"},
    FileCase{"notCsv", "mac,ip\r\n02AA00000001,\"10.0.0.1\r\n", 3, "not CSV"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BatchFromMacs, ConsecutiveAddressesInTheOrderGiven)
{
    TSetRequest common;
    common.Mode = "fixed";
    const std::vector<std::string> macs = {"02AA00000003", "02AA00000001", "02AA00000002"};
    // The addresses count up from the start address in the order the MACs are given, not sorted by
    // MAC.
    const TBatchRead read = BatchFromMacs(macs, common, std::string("10.0.0.254"));
    ASSERT_TRUE(read.Ok) << read.Reason;
    ASSERT_EQ(read.Jobs.size(), 3u);
    EXPECT_EQ(read.Jobs[0].MacKey, "02AA00000003");
    EXPECT_EQ(read.Jobs[0].Request.IP, "10.0.0.254");
    EXPECT_EQ(read.Jobs[1].Request.IP, "10.0.0.255");
    EXPECT_EQ(read.Jobs[2].Request.IP, "10.0.1.0") << "counting carries; the mask judges the address later";
    EXPECT_EQ(read.Jobs[2].Request.Mode, "fixed");

    EXPECT_FALSE(BatchFromMacs(macs, common, std::string("255.255.255.254")).Ok);
    EXPECT_FALSE(BatchFromMacs(macs, common, std::string("10.0.0.07")).Ok);
    const std::vector<std::string> twice = {"02AA00000001", "02:aa:00:00:00:01"};
    // The same MAC written two ways is refused even without a start address.
    EXPECT_FALSE(BatchFromMacs(twice, common, std::nullopt).Ok);
    const TBatchRead noRange = BatchFromMacs(macs, common, std::nullopt);
    ASSERT_TRUE(noRange.Ok);
    // Without a start address no job gets an IP.
    EXPECT_FALSE(noRange.Jobs[0].Request.IP);
}

TEST(BatchFromMacs, AddressesAfterAndSharedNewAddresses)
{
    // AddressAfter adds a count to a dotted address and carries between bytes. It gives nothing
    // past the top address or when a part has a leading zero.
    EXPECT_EQ(AddressAfter("10.0.0.1", 0), "10.0.0.1");
    EXPECT_EQ(AddressAfter("10.0.255.255", 1), "10.1.0.0");
    EXPECT_EQ(AddressAfter("255.255.255.255", 1), std::nullopt);
    EXPECT_EQ(AddressAfter("10.0.0.01", 1), std::nullopt);

    // Jobs without an IP are skipped. The result names, by index, the first two jobs that ask for
    // the same address.
    std::vector<TBatchJob> jobs(3);
    jobs[0].Request.IP = "10.0.0.5";
    jobs[2].Request.IP = "10.0.0.6";
    EXPECT_FALSE(SharedNewAddress(jobs));
    jobs[1].Request.IP = "10.0.0.6";
    EXPECT_EQ(SharedNewAddress(jobs), (std::pair<std::size_t, std::size_t>{1, 2}));
}

} // namespace
} // namespace ipcam
