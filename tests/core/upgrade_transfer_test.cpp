// The firmware transfer's messages, the device's answers, and the pk2 package read front to back.
#include "upgrade/pk2_package.h"
#include "upgrade/socket_upgrade.h"
#include "upgrade/transfer_messages.h"

#include "fixture.h"
#include "pk2_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ipcam {
namespace {

using test::Bytes;
using test::FromText;
using test::PatternData;
using test::TPk2Fixture;

// Builds an expected message whose header is text and whose payload is raw bytes.
Bytes Join(std::string_view text, const Bytes& tail)
{
    Bytes out = FromText(text);
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

// Stands in for MD5 in the core: keeps every byte it is given, and its result depends on all of
// them and their order.
class TRecordingDigest final : public TDigest {
public:
    // Clearing the bytes and counting the resets lets a test show that the digest restarted once
    // for each file.
    void Reset() override
    {
        FBytes.clear();
        ++FResets;
    }
    void Add(std::span<const std::uint8_t> bytes) override { FBytes.insert(FBytes.end(), bytes.begin(), bytes.end()); }
    // The result is taken from every byte added since the last Reset.
    std::array<std::uint8_t, 16> Result() override { return Of(FBytes); }

    // The first 8 bytes hold the input length, least significant byte first. The last 8 hold a
    // hash that, byte by byte, XORs in the byte and then multiplies, so the result depends on the
    // order of the bytes as well as their values.
    static std::array<std::uint8_t, 16> Of(const Bytes& bytes)
    {
        std::uint64_t hash = 1469598103934665603ull;
        for (const std::uint8_t b : bytes)
            hash = (hash ^ b) * 1099511628211ull;
        std::array<std::uint8_t, 16> out{};
        for (int i = 0; i < 8; ++i) {
            out[i] = static_cast<std::uint8_t>(bytes.size() >> (8 * i));
            out[8 + i] = static_cast<std::uint8_t>(hash >> (8 * i));
        }
        return out;
    }

    // Left public so that tests can read what was fed in and how often it was reset.
    Bytes FBytes;
    int FResets = 0;
};

// The key applied the way the device removes it: by each byte's offset in its message's payload.
Bytes Scrambled(Bytes bytes)
{
    // Each byte is XORed with the key byte at its offset modulo 8, so bytes 8 and 9 reuse key
    // bytes 0 and 1. Applying the function twice gives back the input.
    const std::uint8_t key[8] = {0x5E, 0xD1, 0x07, 0x9C, 0x3A, 0xF6, 0x28, 0xB4};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] ^= key[i % 8];
    return bytes;
}

// Content-Length counts the body after the blank line: "-login admin:kepru\r\n\r\n" is 6+1+5+1+5+4
// = 22 bytes. Blanks and control bytes are trimmed from both ends of the user and the password,
// and inner blanks stay ("a b:" gives 15). The greeting, the file header and the digest are sent
// as plain bytes, while command and data payloads are scrambled, so ten zero bytes of data show
// the key itself. A file name stops at its first zero byte: "ab" plus " 0" makes 4 bytes.
TEST(TransferMessages, AreByteExact)
{
    struct Case {
        const char* name;
        std::optional<TBytes> built;
        Bytes expected;
    };
    const Case cases[] = {
        {"login", LoginMessage("admin", "kepru"),
         FromText("CMD cfgusr CTP/1.0\r\nContent-Length:22\r\n\r\n-login admin:kepru\r\n\r\n")},
        {"login trims the account", LoginMessage(" \tadmin\r\n", "\x01kepru "),
         FromText("CMD cfgusr CTP/1.0\r\nContent-Length:22\r\n\r\n-login admin:kepru\r\n\r\n")},
        {"login keeps inner blanks", LoginMessage("a b", ""),
         FromText("CMD cfgusr CTP/1.0\r\nContent-Length:15\r\n\r\n-login a b:\r\n\r\n")},
        {"leave mode", LeaveModeMessage(), FromText("CMD exit CTP/1.0\r\n")},
        {"greeting, unscrambled", GreetingMessage(), FromText("CMD 10\r\necho hello")},
        {"command", CommandMessage(FromText("ls -l")), Join("CMD 5\r\n", {0x32, 0xA2, 0x27, 0xB1, 0x56})},
        {"command past the key's length",
         CommandMessage(FromText("reboot now")),
         Join("CMD 10\r\n", {0x2C, 0xB4, 0x65, 0xF3, 0x55, 0x82, 0x08, 0xDA, 0x31, 0xA6})},
        {"empty command", CommandMessage({}), FromText("CMD 0\r\n")},
        {"file header", FileHeaderMessage("app.bin", 1401), FromText("FILE 12\r\napp.bin 1401")},
        {"file name ends at a zero byte", FileHeaderMessage(std::string_view("ab\0cd", 5), 0), FromText("FILE 4\r\nab 0")},
        {"data", DataMessage(Bytes(10, 0x00)),
         Join("DATA 10\r\n", {0x5E, 0xD1, 0x07, 0x9C, 0x3A, 0xF6, 0x28, 0xB4, 0x5E, 0xD1})},
        {"digest", DigestMessage({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0xFF}),
         Join("MD5 16\r\n", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0xFF})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every builder returns an optional, and no case here may be refused.
        ASSERT_TRUE(c.built.has_value());
        EXPECT_EQ(*c.built, c.expected);
    }
    // "DATA 1400\r\n" is 4+1+4+2 = 11 bytes.
    EXPECT_EQ(DataMessage(Bytes(1400, 0)).size(), 1411u); // an 11-byte header and 1,400 bytes
}

TEST(TransferMessages, LongerThanTheSendBufferAreRefused)
{
    // The send buffer holds 2,048 bytes. A 2,038-byte command fills it exactly, and one more byte
    // is refused instead of being cut.
    EXPECT_EQ(CommandMessage(Bytes(2038, 'x'))->size(), 2048u); // "CMD 2038\r\n" and 2,038 bytes
    EXPECT_FALSE(CommandMessage(Bytes(2039, 'x')).has_value());
    const std::string user(1000, 'u');
    // 1,000 user bytes and 990 password bytes give a 2,002-byte body, and with its 43 header bytes
    // the message takes 2,045 of the 2,048. With 1,100 password bytes it no longer fits.
    EXPECT_TRUE(LoginMessage(user, std::string(990, 'p')).has_value());
    EXPECT_FALSE(LoginMessage(user, std::string(1100, 'p')).has_value());
}

// The block must begin with "REPLY " exactly, in that case and with the space. The text is
// whatever follows, up to the first zero byte. Text starting with "OK" is Ok (so "OKAY" counts and
// "ok" does not). Text starting with "Continue" is Continue, or ContinueEnded when the block's
// 16th byte is '0': in "REPLY Continue 0" the '0' is byte 16, and "REPLY Continue10" puts its '0'
// there too. Any other text, even an empty one, is Refused.
TEST(DeviceAnswers, ReplyIsJudgedByTheStartOfItsBlock)
{
    struct Case {
        std::string block;
        ReplyKind kind;
        std::string text;
    };
    const Case cases[] = {
        {"REPLY OK", ReplyKind::Ok, "OK"},
        {"REPLY OK\r\n", ReplyKind::Ok, "OK\r\n"},
        {"REPLY OKAY", ReplyKind::Ok, "OKAY"},
        {std::string("REPLY OK\0REPLY ERR", 18), ReplyKind::Ok, "OK"},
        {"REPLY Continue", ReplyKind::Continue, "Continue"},
        {"REPLY Continue 5", ReplyKind::Continue, "Continue 5"},
        {"REPLY Continue X0", ReplyKind::Continue, "Continue X0"},  // the 16th byte is "X"
        {"REPLY Continue 0", ReplyKind::ContinueEnded, "Continue 0"}, // the 16th byte is "0"
        {"REPLY Continue10", ReplyKind::ContinueEnded, "Continue10"},
        {"REPLY Continue\r\nREPLY OK", ReplyKind::Continue, "Continue\r\nREPLY OK"}, // one block, one answer
        {"REPLY ERROR md5", ReplyKind::Refused, "ERROR md5"},
        {"REPLY ok", ReplyKind::Refused, "ok"},
        {"REPLY ", ReplyKind::Refused, ""},
        {"REPLY", ReplyKind::NotReply, ""},
        {"reply OK", ReplyKind::NotReply, ""},
        {" REPLY OK", ReplyKind::NotReply, ""},
        {"HTTP/1.0 200 OK", ReplyKind::NotReply, ""},
        {"", ReplyKind::NotReply, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        EXPECT_EQ(ParseReply(FromText(c.block)), (TReply{c.kind, c.text}));
    }
}

// Only when the block starts with Continue is it read from its last "REPLY " onward. Any other
// block is judged as ParseReply judges it, so later replies stay inside its text. The cut at the
// first zero byte comes before the search, which is why the case with a zero byte stops at
// Continue.
TEST(DeviceAnswers, BlockThatBeginsWithContinueIsReadAsItsLastAnswer)
{
    struct Case {
        std::string block;
        ReplyKind kind;
        std::string text;
    };
    const Case cases[] = {
        {"REPLY ContinueREPLY ContinueREPLY OK", ReplyKind::Ok, "OK"},
        {"REPLY Continue\r\nREPLY OK\r\n", ReplyKind::Ok, "OK\r\n"},
        {"REPLY ContinueREPLY Continue", ReplyKind::Continue, "Continue"},
        {"REPLY ContinueREPLY ERROR", ReplyKind::Refused, "ERROR"},
        {"REPLY ContinueREPLY Continue 0", ReplyKind::ContinueEnded, "Continue 0"},
        {std::string("REPLY Continue\0REPLY OK", 23), ReplyKind::Continue, "Continue"}, // ends at the zero byte
        {"REPLY OKREPLY ERROR", ReplyKind::Ok, "OKREPLY ERROR"},                       // only a Continue gives way
        {"REPLY ERRORREPLY OK", ReplyKind::Refused, "ERRORREPLY OK"},
        {"HELLOREPLY OK", ReplyKind::NotReply, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        EXPECT_EQ(ParseReplyBlock(FromText(c.block)), (TReply{c.kind, c.text}));
    }
}

// The text up to the first zero byte is accepted when "200" occurs anywhere in it, so "1200"
// passes and "20 0" does not.
TEST(DeviceAnswers, ControlAnswerIsAcceptedWhenItsTextHolds200)
{
    struct Case {
        std::string block;
        bool accepted;
    };
    const Case cases[] = {
        {"CTP/1.0 200 OK\r\n", true},
        {"1200", true},
        {"200", true},
        {"CTP/1.0 401 Unauthorized", false},
        {"20 0", false},
        {"", false},
        {std::string("OK\0 200", 7), false}, // after the zero byte that ends the text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        EXPECT_EQ(ControlAnswerAccepted(FromText(c.block)), c.accepted);
    }
}

TEST(Pk2Header, MagicIsPk2AndAZeroByteInAtLeast28Bytes)
{
    // The fixture sizes used below show the package header takes 28 bytes. A header one byte
    // short, a nonzero fourth byte, or a lowercase magic are each refused.
    const Bytes whole = TPk2Fixture(3).Get();
    EXPECT_TRUE(IsPackageHeader(whole));
    EXPECT_EQ(PackageEntryCount(whole), 3);
    EXPECT_FALSE(IsPackageHeader(std::span(whole).first(27)));
    EXPECT_FALSE(IsPackageHeader(TPk2Fixture(3, "PK2\x01").Get()));
    EXPECT_FALSE(IsPackageHeader(TPk2Fixture(3, std::string_view("pk2\0", 4)).Get()));
    // The count is read as a signed value and handed back even when negative; judging it is left
    // to the caller.
    EXPECT_EQ(PackageEntryCount(TPk2Fixture(-2).Get()), -2);
}

TEST(Pk2Header, EntryTagEndsAtItsFirstZeroByte)
{
    struct Case {
        std::string tag;
        std::string expected;
        EntryKind kind;
    };
    // The 4-byte tag is cut at its first zero byte. Only "FILE" and "CMD " (with the space) are
    // recognised, so "CMD" followed by a zero byte and any lowercase tag are Other.
    const Case cases[] = {
        {"FILE", "FILE", EntryKind::File},
        {"CMD ", "CMD ", EntryKind::Command},
        {std::string("CMD\0", 4), "CMD", EntryKind::Other},
        {std::string("FI\0E", 4), "FI", EntryKind::Other},
        {"file", "file", EntryKind::Other},
        {"XTRA", "XTRA", EntryKind::Other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        TPk2Fixture p(1);
        // The size uses a different byte in each position, so reading it in the wrong byte order
        // would be caught.
        p.EntryHeader(c.tag, 0x04030201u);
        // Skipping the package header makes the parser start at the first entry header.
        const TEntryHeader entry = ParseEntryHeader(std::span(p.Get()).subspan(kPackageHeaderSize));
        EXPECT_EQ(entry, (TEntryHeader{c.expected, c.kind, 0x04030201u}));
    }
}

// Every message of a package, read as the transfer phase reads it.
struct TRead {
    std::vector<MessageKind> Kinds;
    std::vector<Bytes> Messages;
    TransferResult Result = TransferResult::Ok;
    std::uint64_t Position = 0;
};

// The reader is driven as the transfer drives it: ReadHeader, then for each of the counted entries
// BeginEntry and NextMessage until Done or a result other than Ok. A message that comes with a
// failure is not recorded, so Messages holds only what would have been sent. The guard caps each
// entry at 100,000 messages in case a reader never finishes.
TRead ReadAll(const Bytes& package, TRecordingDigest& digest)
{
    TMemorySource source(package);
    TPackageReader reader(source, digest);
    TRead read;
    const std::optional<std::int32_t> count = reader.ReadHeader();
    // Without a readable header no entry is read at all.
    if (!count) {
        read.Result = TransferResult::PackageCut;
        return read;
    }
    for (std::int32_t i = 0; i < *count && read.Result == TransferResult::Ok; ++i) {
        read.Result = reader.BeginEntry();
        for (int guard = 0; read.Result == TransferResult::Ok && guard < 100000; ++guard) {
            TEntryMessage m = reader.NextMessage();
            read.Result = m.Result;
            if (m.Done || m.Result != TransferResult::Ok)
                break;
            read.Kinds.push_back(m.Kind);
            read.Messages.push_back(std::move(m.Bytes));
        }
    }
    // Position is the number of bytes the reader took from the source.
    read.Position = reader.Position();
    return read;
}

Bytes PayloadOf(const Bytes& message)
{
    // The payload begins after the first CRLF, and every message given here has one.
    const auto end = std::search(message.begin(), message.end(), std::begin("\r\n"), std::end("\r\n") - 1);
    return Bytes(end + 2, message.end());
}

TEST(PackageReader, SplitsAFileIntoBlocksOf1400AndEndsWithTheDigestOfTheSentBytes)
{
    struct Case {
        std::size_t size;
        std::vector<std::size_t> blocks;
    };
    // Blocks are 1,400 bytes and the last one holds the rest, so 4,300 bytes make 1,400 + 1,400 +
    // 1,400 + 100, and an empty file has no data block. The messages are the file header, the
    // blocks, then the digest, which is why two are added to the block count.
    const Case cases[] = {{0, {}}, {1, {1}}, {1400, {1400}}, {1401, {1400, 1}}, {2800, {1400, 1400}}, {4300, {1400, 1400, 1400, 100}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const Bytes data = PatternData(c.size);
        TRecordingDigest digest;
        const TRead read = ReadAll(TPk2Fixture(1).File("rootfs.img", data).Get(), digest);
        ASSERT_EQ(read.Result, TransferResult::Ok);
        ASSERT_EQ(read.Messages.size(), c.blocks.size() + 2);
        EXPECT_EQ(read.Kinds.front(), MessageKind::FileHeader);
        // The header payload is "rootfs.img " (11 bytes) followed by the size in digits, so 1,401
        // gives FILE 15.
        EXPECT_EQ(read.Messages.front(), FromText("FILE " + std::to_string(11 + std::to_string(c.size).size()) +
                                                  "\r\nrootfs.img " + std::to_string(c.size)));
        Bytes sent;
        for (std::size_t b = 0; b < c.blocks.size(); ++b) {
            const Bytes& m = read.Messages[1 + b];
            EXPECT_EQ(read.Kinds[1 + b], MessageKind::Data);
            const std::string header = "DATA " + std::to_string(c.blocks[b]) + "\r\n";
            EXPECT_EQ(Bytes(m.begin(), m.begin() + static_cast<std::ptrdiff_t>(header.size())), FromText(header));
            const Bytes payload = PayloadOf(m);
            ASSERT_EQ(payload.size(), c.blocks[b]);
            // Each block's key restarts at its first byte.
            const Bytes plain(data.begin() + static_cast<std::ptrdiff_t>(b * 1400),
                              data.begin() + static_cast<std::ptrdiff_t>(b * 1400 + c.blocks[b]));
            EXPECT_EQ(payload, Scrambled(plain));
            sent.insert(sent.end(), payload.begin(), payload.end());
        }
        // Because every block but the last holds 1,400 bytes, a multiple of 8, the key position of
        // a data byte is its offset in the file modulo 8.
        EXPECT_EQ(sent, Scrambled(data));
        EXPECT_EQ(read.Kinds.back(), MessageKind::Digest);
        EXPECT_EQ(read.Messages.back(), Join("MD5 16\r\n", [&] {
                      const auto d = TRecordingDigest::Of(sent);
                      return Bytes(d.begin(), d.end());
                  }()));
        // The bytes read are the 28-byte package header, the 24-byte entry header, a 4-byte name
        // length, the 10-byte name, a 4-byte data length and then the data.
        EXPECT_EQ(read.Position, 28u + 24u + 4u + 10u + 4u + c.size);
    }
}

TEST(PackageReader, SendsCommandsScrambledPassesOverUnknownTagsAndStartsEachFilesDigestAfresh)
{
    TRecordingDigest digest;
    const Bytes first = PatternData(3, 9);
    const Bytes second = PatternData(5, 40);
    // Five entries are counted: two files, one command, and two unknown entries, the tag "CMD"
    // with a zero byte being one of them, which are skipped without sending anything.
    const Bytes package = TPk2Fixture(5)
                              .File("a", first)
                              .Other("XTRA", 30, 30)
                              .Command("reboot now")
                              .Other(std::string("CMD\0", 4), 2, 2)
                              .File("b", second)
                              .Bytes(7, 0xEE) // beyond the count: never read
                              .Get();
    const TRead read = ReadAll(package, digest);
    ASSERT_EQ(read.Result, TransferResult::Ok);
    const std::vector<MessageKind> kinds{MessageKind::FileHeader, MessageKind::Data,       MessageKind::Digest,
                                         MessageKind::Command,    MessageKind::FileHeader, MessageKind::Data,
                                         MessageKind::Digest};
    EXPECT_EQ(read.Kinds, kinds);
    // The command is scrambled exactly as CommandMessage("reboot now") scrambles it.
    EXPECT_EQ(read.Messages[3], Join("CMD 10\r\n", {0x2C, 0xB4, 0x65, 0xF3, 0x55, 0x82, 0x08, 0xDA, 0x31, 0xA6}));
    // The second digest covers only the second file's scrambled bytes, which proves it was reset
    // at that file. Two files give two resets.
    const auto d = TRecordingDigest::Of(Scrambled(second));
    EXPECT_EQ(read.Messages[6], Join("MD5 16\r\n", Bytes(d.begin(), d.end())));
    EXPECT_EQ(digest.FResets, 2);
    // The 7 bytes after the last counted entry are never taken.
    EXPECT_EQ(read.Position, package.size() - 7);
}

TEST(PackageReader, StopsAtAFaultWithoutSendingPartOfIt)
{
    struct Case {
        const char* name;
        Bytes package;
        TransferResult result;
        std::size_t messages; // sent before the fault
    };
    const Bytes data = PatternData(3000);
    // Offsets are counted from the layout above. Cutting inside the name sends nothing, because
    // the file header waits for the whole name. A cut 2,000 bytes into the 3,000 of data still
    // lets the file header and the first 1,400-byte block go out, and so does a cut right after
    // that block. A 256-byte name or a command over the buffer is TooLong, negative lengths are
    // BadPackage, and a command size near 4 GiB is refused as TooLong instead of being read.
    const Case cases[] = {
        {"short package header", TPk2Fixture(1).CutTo(20).Get(), TransferResult::PackageCut, 0},
        {"short entry header", TPk2Fixture(1).File("a", data).CutTo(28 + 10).Get(), TransferResult::PackageCut, 0},
        {"cut inside the name", TPk2Fixture(1).File("abcdef", data).CutTo(28 + 24 + 4 + 3).Get(), TransferResult::PackageCut, 0},
        {"cut inside the second block", TPk2Fixture(1).File("a", data).CutTo(28 + 24 + 4 + 1 + 4 + 2000).Get(),
         TransferResult::PackageCut, 2},
        {"cut right after the first block", TPk2Fixture(1).File("a", data).CutTo(28 + 24 + 4 + 1 + 4 + 1400).Get(),
         TransferResult::PackageCut, 2},
        {"cut inside a command", TPk2Fixture(1).Command("reboot now").CutTo(28 + 24 + 4).Get(), TransferResult::PackageCut, 0},
        {"unknown entry longer than the package", TPk2Fixture(2).Other("XTRA", 100, 10).Get(), TransferResult::PackageCut, 0},
        {"name of 256 bytes", TPk2Fixture(1).File(std::string(256, 'n'), data).Get(), TransferResult::TooLong, 0},
        {"negative name length", TPk2Fixture(1).FileRaw(-1, "", 3, {1, 2, 3}).Get(), TransferResult::BadPackage, 0},
        {"negative data length", TPk2Fixture(1).FileRaw(1, "a", -3, {}).Get(), TransferResult::BadPackage, 0},
        {"command over the send buffer", TPk2Fixture(1).Command(std::string(2039, 'c')).Get(), TransferResult::TooLong, 0},
        {"command size near 4 GiB", TPk2Fixture(1).EntryHeader("CMD ", 0xFFFFFFFFu).Get(), TransferResult::TooLong, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRecordingDigest digest;
        const TRead read = ReadAll(c.package, digest);
        EXPECT_EQ(read.Result, c.result);
        EXPECT_EQ(read.Messages.size(), c.messages);
        // A digest is never sent for a file that did not finish.
        for (const MessageKind kind : read.Kinds)
            EXPECT_NE(kind, MessageKind::Digest);
    }
    // The limits themselves are taken.
    TRecordingDigest digest;
    // A 255-byte name and a 2,038-byte command sit right at the limits and are accepted.
    EXPECT_EQ(ReadAll(TPk2Fixture(2).File(std::string(255, 'n'), {}).Command(std::string(2038, 'c')).Get(), digest).Result,
              TransferResult::Ok);
}

TEST(PackageReader, AfterACutTheEntryHasNoFurtherMessage)
{
    // The cut leaves 100 of the 3,000 data bytes, so the first block cannot be completed.
    const Bytes package = TPk2Fixture(1).File("a", PatternData(3000)).CutTo(28 + 24 + 4 + 1 + 4 + 100).Get();
    TMemorySource source(package);
    TRecordingDigest digest;
    TPackageReader reader(source, digest);
    ASSERT_EQ(reader.ReadHeader(), 1);
    ASSERT_EQ(reader.BeginEntry(), TransferResult::Ok);
    EXPECT_EQ(reader.NextMessage().Kind, MessageKind::FileHeader);
    EXPECT_EQ(reader.NextMessage().Result, TransferResult::PackageCut);
    // Once a read has failed, the entry only reports Done, so a caller that goes on calling cannot
    // send anything more.
    EXPECT_TRUE(reader.NextMessage().Done);
}

TEST(PackageWalk, SummarisesAWholePackage)
{
    // The walk reads no message and no digest. It counts files, commands and skipped entries, adds
    // up the file data bytes, and stops at the end of the last counted entry, so the 50 trailing
    // bytes are not included.
    const Bytes package = TPk2Fixture(4)
                              .File("a", PatternData(1401))
                              .Command("reboot")
                              .Other("XTRA", 3, 3)
                              .File("b", {})
                              .Bytes(50, 0) // beyond the count
                              .Get();
    TMemorySource source(package);
    TPackageSummary expected;
    expected.EntryCount = 4;
    expected.Files = 2;
    expected.Commands = 1;
    expected.Skipped = 1;
    expected.DataBytes = 1401;
    // A command entry is its 24-byte header plus the command bytes, and an unknown entry is its
    // header plus its declared size.
    expected.PackageBytes = 28 + (24 + 4 + 1 + 4 + 1401) + (24 + 6) + (24 + 3) + (24 + 4 + 1 + 4);
    EXPECT_EQ(WalkPackage(source), expected);

    const Bytes header = TPk2Fixture(0).Get();
    TMemorySource empty(header);
    // A package that counts no entries is valid.
    EXPECT_TRUE(WalkPackage(empty).Ok());
}

TEST(PackageWalk, NamesTheFaultAndItsEntry)
{
    struct Case {
        const char* name;
        Bytes package;
        PackageFault fault;
        std::int32_t entry;
        std::string_view key;
    };
    const Bytes data = PatternData(10);
    // FaultEntry is the zero-based index of the failing entry, and -1 for faults in the package
    // header. With a count of 3 and only two entries, entry 2 is cut. In "data cut", the 25-byte
    // command entry comes first, then the file is cut one byte short of its 10 data bytes, which
    // makes entry 1 the faulty one. Header faults and negative lengths share IDS_ERRFILE.
    const Case cases[] = {
        {"27 bytes", TPk2Fixture(0).CutTo(27).Get(), PackageFault::ShortHeader, -1, "IDS_ERRFILE"},
        {"PK2 and a nonzero byte", TPk2Fixture(0, "PK2\x01").Get(), PackageFault::BadMagic, -1, "IDS_ERRFILE"},
        {"negative count", TPk2Fixture(-1).Get(), PackageFault::NegativeCount, -1, "IDS_ERRFILE"},
        {"count beyond the entries", TPk2Fixture(3).File("a", data).Command("x").Get(), PackageFault::EntryCut, 2, "IDS_PKGCUT"},
        {"huge count", TPk2Fixture(0x7FFFFFFF).Command("x").Get(), PackageFault::EntryCut, 1, "IDS_PKGCUT"},
        {"data cut", TPk2Fixture(2).Command("x").File("a", data).CutTo(28 + 25 + 24 + 4 + 1 + 4 + 9).Get(),
         PackageFault::EntryCut, 1, "IDS_PKGCUT"},
        {"data length missing", TPk2Fixture(1).File("a", data).CutTo(28 + 24 + 4 + 1 + 2).Get(), PackageFault::EntryCut, 0,
         "IDS_PKGCUT"},
        {"unknown entry cut", TPk2Fixture(1).Other("XTRA", 10, 9).Get(), PackageFault::EntryCut, 0, "IDS_PKGCUT"},
        {"command cut", TPk2Fixture(1).Command("reboot").CutTo(28 + 24 + 5).Get(), PackageFault::EntryCut, 0, "IDS_PKGCUT"},
        {"negative name length", TPk2Fixture(1).FileRaw(-4, "", 0, {}).Get(), PackageFault::NegativeLength, 0, "IDS_ERRFILE"},
        {"negative data length", TPk2Fixture(1).FileRaw(1, "a", -1, {}).Get(), PackageFault::NegativeLength, 0, "IDS_ERRFILE"},
        {"name of 256 bytes", TPk2Fixture(2).Command("x").File(std::string(256, 'n'), data).Get(), PackageFault::NameTooLong, 1,
         "IDS_PKGNAMETOOLONG"},
        {"command of 2,039 bytes", TPk2Fixture(1).Command(std::string(2039, 'c')).Get(), PackageFault::CommandTooLong, 0,
         "IDS_PKGCMDTOOLONG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMemorySource source(c.package);
        const TPackageSummary summary = WalkPackage(source);
        EXPECT_EQ(summary.Fault, c.fault);
        EXPECT_EQ(summary.FaultEntry, c.entry);
        EXPECT_EQ(PackageFaultKey(summary.Fault), c.key);
    }
}

TEST(SocketUpgrade, AddressIsFourDecimalNumbersUpTo255)
{
    // The result is the four bytes in the order written.
    EXPECT_EQ(TransferAddress("192.168.1.64"), (std::array<std::uint8_t, 4>{192, 168, 1, 64}));
    EXPECT_EQ(TransferAddress("0.0.0.0"), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
    // Exactly four decimal parts, each from 0 to 255, are required: no trailing blank, host name,
    // IPv6 form, empty part or over-long number is taken.
    for (const char* bad : {"", "10.0.0", "10.0.0.1.2", "10.0.0.256", "10.0.0.-1", "10.0..1", "10.0.0.1 ", "a.b.c.d", "1000.0.0.1",
                            "cam.local", "::1"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(TransferAddress(bad).has_value());
    }
}

TEST(SocketUpgrade, ReasonsOfEachStep)
{
    // Each step of the control phase has its own reason key.
    EXPECT_EQ(ControlReasonKey(ControlStep::Package), "IDS_ERRFILE");
    EXPECT_EQ(ControlReasonKey(ControlStep::Connect), "IDS_CANTCONNECT");
    EXPECT_EQ(ControlReasonKey(ControlStep::Login), "IDS_ERRACCESS");
    EXPECT_EQ(ControlReasonKey(ControlStep::LeaveMode), "IDS_EXITCURMODE");
    EXPECT_EQ(ControlReasonKey(ControlStep::Close), "IDS_CLOSEIPCAMERA");
    EXPECT_EQ(ControlReasonKey(ControlStep::Socket), "IDS_CREATESOCKETERR");

    // The transfer phase and the restart check leave the reason empty; the detail says what happened.
    struct Case {
        TSocketUpgradeResult result;
        std::string_view key;
    };
    // The fields are, in order, success, phase, code, reason key and a cancelled flag. Success
    // gives an empty key. The control phase passes its reason on. A transfer failure is named by
    // its code. A failed restart check is IDS_UPGNOTBACK whatever the code, and the cancelled flag
    // gives the cancelled key.
    const Case cases[] = {
        {{true, UpgradePhase::Restart, TransferResult::Ok, "", false}, ""},
        {{false, UpgradePhase::Control, TransferResult::Refused, "IDS_ERRACCESS", false}, "IDS_ERRACCESS"},
        {{false, UpgradePhase::Transfer, TransferResult::Refused, "", false}, "IDS_UPGREFUSED"},
        {{false, UpgradePhase::Transfer, TransferResult::NoAnswer, "", false}, "IDS_UPGNOANSWER"},
        {{false, UpgradePhase::Transfer, TransferResult::NotReply, "", false}, "IDS_UPGBADANSWER"},
        {{false, UpgradePhase::Transfer, TransferResult::Closed, "", false}, "IDS_UPGCLOSED"},
        {{false, UpgradePhase::Transfer, TransferResult::ConnectFailed, "", false}, "IDS_CANTCONNECT"},
        {{false, UpgradePhase::Transfer, TransferResult::PackageCut, "", false}, "IDS_PKGCUT"},
        {{false, UpgradePhase::Restart, TransferResult::ConnectFailed, "", false}, "IDS_UPGNOTBACK"},
        {{false, UpgradePhase::Transfer, TransferResult::Cancelled, "", true}, "IDS_UPGRADECANCELLED"},
    };
    for (const Case& c : cases) {
        // The code is named for the trace because the enum cannot be printed.
        SCOPED_TRACE(std::string(TransferResultName(c.result.Code)));
        EXPECT_EQ(FailureDetailKey(c.result), c.key);
    }
}

TEST(SocketUpgrade, ProgressFiguresGiveShareRateAndTimeLeft)
{
    // The arguments are bytes sent, total bytes and elapsed milliseconds. With no time elapsed
    // there is no rate, so no time left can be given.
    const TProgressFigures none = ProgressFigures(0, 1000, 0);
    EXPECT_EQ(none.Percent, 0);
    EXPECT_FALSE(none.SecondsLeft.has_value());

    // 250,000 bytes in 2 seconds is 125,000 bytes a second, so the 750,000 bytes left take 6
    // seconds, and the share is 25.
    const TProgressFigures quarter = ProgressFigures(250'000, 1'000'000, 2000);
    EXPECT_EQ(quarter.Percent, 25);
    EXPECT_DOUBLE_EQ(quarter.BytesPerSecond, 125'000.0);
    EXPECT_EQ(quarter.SecondsLeft, 6);

    EXPECT_EQ(ProgressFigures(1000, 1000, 10).Percent, 100);
    EXPECT_EQ(ProgressFigures(1000, 1000, 10).SecondsLeft, 0);
    // A total of zero counts as complete, and a sent count above the total is held at 100.
    EXPECT_EQ(ProgressFigures(0, 0, 0).Percent, 100); // nothing to send
    EXPECT_EQ(ProgressFigures(1500, 1000, 10).Percent, 100);
}

} // namespace
} // namespace ipcam
