#pragma once
// The pk2 upgrade package: a 28-byte header, then entries back to back, each a 24-byte entry
// header and a body. Files to be written on the device ("FILE") and commands to be run there
// ("CMD "); any other tag marks an entry that is passed over. All integers are little-endian.
// The package is read strictly from front to back, entry by entry, and never held whole.

#include "discovery/probes.h"
#include "upgrade/transfer_result.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ipcam {

constexpr std::size_t kPackageHeaderSize = 28;
constexpr std::string_view kPackageMagic{"PK2\0", 4};
constexpr std::size_t kEntryCountAt = 24; // i32le

constexpr std::size_t kEntryHeaderSize = 24;
constexpr std::size_t kEntryTagWidth = 4;  // text, ends at the first zero byte
constexpr std::size_t kEntrySizeAt = 20;   // u32le: a command's length, or the bytes an unknown entry spans
constexpr std::string_view kFileTag = "FILE";
constexpr std::string_view kCommandTag = "CMD ";

constexpr std::size_t kMaxFileNameLength = 255;
constexpr std::size_t kDataBlockSize = 1400;  // every data block of a file but the last
constexpr std::size_t kSendBufferSize = 2048; // the longest message the device takes

// The bytes of a package, read front to back. The edge reads a file; tests read memory.
class TByteSource {
public:
    virtual ~TByteSource() = default;
    // Reads up to `into.size()` bytes; fewer only at the end of the package or on a read error.
    virtual std::size_t Read(std::span<std::uint8_t> into) = 0;
    // Moves `count` bytes forward; false when the package ends before that.
    virtual bool Skip(std::uint64_t count) = 0;
};

// A package held in memory (tests, fuzzing, small checks).
class TMemorySource final : public TByteSource {
public:
    explicit TMemorySource(std::span<const std::uint8_t> bytes) : FBytes(bytes) {}
    std::size_t Read(std::span<std::uint8_t> into) override;
    bool Skip(std::uint64_t count) override;

private:
    std::span<const std::uint8_t> FBytes;
    std::size_t FAt = 0;
};

// A digest of a file's data as it is sent; the edge computes MD5.
class TDigest {
public:
    virtual ~TDigest() = default;
    virtual void Reset() = 0;
    virtual void Add(std::span<const std::uint8_t> bytes) = 0;
    virtual std::array<std::uint8_t, 16> Result() = 0;
};

// The package check of the control phase: at least 28 bytes that begin with "PK2" and a zero byte.
bool IsPackageHeader(std::span<const std::uint8_t> header);
// The entry count of a 28-byte header.
std::int32_t PackageEntryCount(std::span<const std::uint8_t> header);

enum class EntryKind { File, Command, Other };

struct TEntryHeader {
    std::string Tag; // up to the first zero byte, at most 4 bytes
    EntryKind Kind = EntryKind::Other;
    std::uint32_t Size = 0;

    bool operator==(const TEntryHeader&) const = default;
};

// A 24-byte entry header; bytes past the end read as zero.
TEntryHeader ParseEntryHeader(std::span<const std::uint8_t> header);

// What a whole package holds, read without sending: the check before anything goes to the
// device, and the dry run's summary.
enum class PackageFault : std::int32_t {
    None = 0,
    ShortHeader = 1,    // fewer than 28 bytes
    BadMagic = 2,       // not "PK2" and a zero byte
    NegativeCount = 3,
    EntryCut = 4,       // the package ends inside an entry
    NegativeLength = 5, // a file's name or data length below zero
    NameTooLong = 6,    // a file name over 255 bytes
    CommandTooLong = 7, // a command message over the 2,048-byte send buffer
};

struct TPackageSummary {
    PackageFault Fault = PackageFault::None;
    std::int32_t FaultEntry = -1; // the entry at fault, from 0; -1 for the header
    std::int32_t EntryCount = 0;
    std::int32_t Files = 0;
    std::int32_t Commands = 0;
    std::int32_t Skipped = 0;      // entries of another tag, passed over
    std::uint64_t DataBytes = 0;   // the files' data
    std::uint64_t PackageBytes = 0; // header and entries, as far as the count reaches

    bool Ok() const { return Fault == PackageFault::None; }
    bool operator==(const TPackageSummary&) const = default;
};

TPackageSummary WalkPackage(TByteSource& package);

// The message key that tells the user what is wrong with a package; empty for none.
std::string_view PackageFaultKey(PackageFault fault);

// One message of an entry, with what it is.
enum class MessageKind { FileHeader, Data, Digest, Command };

struct TEntryMessage {
    TransferResult Result = TransferResult::Ok; // a package fault ends the entry without a message
    bool Done = false;                          // the entry has no further message
    MessageKind Kind = MessageKind::Data;
    TBytes Bytes;
};

// Reads the transfer phase's messages from a package, one at a time as they are sent, so that
// only one data block is held. A file's digest covers its data as sent, that is scrambled.
// After a refused message the caller stops asking: no further message of the entry is read.
class TPackageReader {
public:
    TPackageReader(TByteSource& package, TDigest& digest) : FPackage(package), FDigest(digest) {}

    // Reads the 28-byte package header; none when the package is shorter.
    std::optional<std::int32_t> ReadHeader();

    // Reads the next entry's header (and a file's name and data length). An entry of another
    // tag is passed over here, and has no messages. Ok, or the package fault.
    TransferResult BeginEntry();
    // The current entry's next message.
    TEntryMessage NextMessage();

    const TEntryHeader& Entry() const { return FEntry; }
    const std::string& FileName() const { return FFileName; }
    std::int32_t FileDataLength() const { return FDataLength; }
    // Bytes of the package read so far.
    std::uint64_t Position() const { return FPosition; }

private:
    enum class Step { None, FileHeader, Data, Digest, Command, Done };
    std::size_t ReadAll(std::span<std::uint8_t> into);

    TByteSource& FPackage;
    TDigest& FDigest;
    TEntryHeader FEntry;
    Step FStep = Step::None;
    std::string FFileName;
    std::int32_t FDataLength = 0;
    std::int64_t FDataSent = 0;
    std::uint64_t FPosition = 0;
};

} // namespace ipcam
