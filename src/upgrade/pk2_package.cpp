/*
 * Reads a package made of a fixed header holding an entry count, followed by entries that each
 * start with a fixed header holding a tag and a size. A file entry then carries a name length, the
 * name, a data length and the data; a command entry carries a payload of the given size; entries
 * of any other tag are skipped. WalkPackage checks a whole package in one pass without keeping its
 * contents, counting files, commands, skipped entries and bytes, and stops at the first fault,
 * which PackageFaultKey turns into a text key. TPackageReader reads the same layout for sending:
 * ReadHeader once, then BeginEntry for each entry followed by NextMessage until it reports Done,
 * yielding a file header, data blocks and a digest, or a single command message. Both read through
 * TByteSource, which TMemorySource serves from a byte buffer.
 */
#include "upgrade/pk2_package.h"

#include "discovery/datagram.h"
#include "upgrade/transfer_messages.h"
#include "util/text.h"

#include <algorithm>

namespace ipcam {

std::size_t TMemorySource::Read(std::span<std::uint8_t> into)
{
    // Copies as much as remains, so the last read may be short and any read at the end returns 0.
    const std::size_t n = std::min(into.size(), FBytes.size() - FAt);
    std::copy_n(FBytes.begin() + static_cast<std::ptrdiff_t>(FAt), n, into.begin());
    FAt += n;
    return n;
}

bool TMemorySource::Skip(std::uint64_t count)
{
    const std::size_t left = FBytes.size() - FAt;
    // A skip past the end leaves the position at the end and returns false, so later reads return
    // 0.
    if (count > left) {
        FAt = FBytes.size();
        return false;
    }
    FAt += static_cast<std::size_t>(count);
    return true;
}

bool IsPackageHeader(std::span<const std::uint8_t> header)
{
    // Only the leading magic is compared, byte by byte; a header shorter than kPackageHeaderSize
    // is refused.
    return header.size() >= kPackageHeaderSize
        && std::equal(kPackageMagic.begin(), kPackageMagic.end(), header.begin(),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

std::int32_t PackageEntryCount(std::span<const std::uint8_t> header)
{
    // Read as unsigned little-endian and cast to signed, so a count with the top bit set comes out
    // negative.
    return static_cast<std::int32_t>(TDatagram(header).U32le(kEntryCountAt));
}

TEntryHeader ParseEntryHeader(std::span<const std::uint8_t> header)
{
    const TDatagram d(header);
    TEntryHeader entry;
    entry.Tag = d.Text(0, kEntryTagWidth);
    entry.Size = d.U32le(kEntrySizeAt);
    // A tag that matches neither leaves Kind as TEntryHeader sets it by default.
    if (entry.Tag == kFileTag)
        entry.Kind = EntryKind::File;
    else if (entry.Tag == kCommandTag)
        entry.Kind = EntryKind::Command;
    return entry;
}

namespace {

// The length of "CMD " size "\r\n".
std::size_t CommandHeaderLength(std::uint32_t size) { return 6 + DecimalText(size).size(); }

// Widened to 64 bits so the sum cannot wrap: a payload of 100 needs 109 bytes of the send buffer.
bool CommandFits(std::uint32_t size) { return std::uint64_t{size} + CommandHeaderLength(size) <= kSendBufferSize; }

// Loops because a source may return fewer bytes than asked; a short total means only that the
// source ended.
std::size_t ReadFully(TByteSource& source, std::span<std::uint8_t> into)
{
    std::size_t got = 0;
    while (got < into.size()) {
        const std::size_t n = source.Read(into.subspan(got));
        if (n == 0)
            break; // the end of the package: never ask again for nothing
        got += n;
    }
    return got;
}

std::optional<std::int32_t> ReadI32(TByteSource& source, std::uint64_t& position)
{
    std::array<std::uint8_t, 4> bytes{};
    const std::size_t n = ReadFully(source, bytes);
    // The position grows by the bytes actually read, even when the value is cut short.
    position += n;
    if (n < bytes.size())
        return std::nullopt;
    return static_cast<std::int32_t>(TDatagram(bytes).U32le(0));
}

} // namespace

TPackageSummary WalkPackage(TByteSource& package)
{
    TPackageSummary summary;
    std::array<std::uint8_t, kPackageHeaderSize> header{};
    const std::size_t headerRead = ReadFully(package, header);
    // PackageBytes counts every byte consumed, so on a fault it tells how far the walk got.
    summary.PackageBytes = headerRead;
    // Returns a copy of the summary with the fault set; -1 marks a fault of the package header
    // rather than of an entry.
    const auto fail = [&summary](PackageFault fault, std::int32_t entry) {
        summary.Fault = fault;
        summary.FaultEntry = entry;
        return summary;
    };
    if (headerRead < header.size())
        return fail(PackageFault::ShortHeader, -1);
    if (!IsPackageHeader(header))
        return fail(PackageFault::BadMagic, -1);
    summary.EntryCount = PackageEntryCount(header);
    if (summary.EntryCount < 0)
        return fail(PackageFault::NegativeCount, -1);

    // Each entry takes at least 24 bytes, so a count larger than the package ends at its end.
    for (std::int32_t i = 0; i < summary.EntryCount; ++i) {
        std::array<std::uint8_t, kEntryHeaderSize> entryBytes{};
        const std::size_t n = ReadFully(package, entryBytes);
        summary.PackageBytes += n;
        if (n < entryBytes.size())
            return fail(PackageFault::EntryCut, i);
        const TEntryHeader entry = ParseEntryHeader(entryBytes);
        // Bytes are counted only when the whole skip succeeded.
        const auto skip = [&](std::uint64_t count) {
            const bool whole = package.Skip(count);
            if (whole)
                summary.PackageBytes += count;
            return whole;
        };
        switch (entry.Kind) {
        case EntryKind::File: {
            const std::optional<std::int32_t> nameLength = ReadI32(package, summary.PackageBytes);
            if (!nameLength)
                return fail(PackageFault::EntryCut, i);
            if (*nameLength < 0)
                return fail(PackageFault::NegativeLength, i);
            // The name length is checked before skipping, so an oversized name fails as such
            // rather than as a cut entry.
            if (static_cast<std::size_t>(*nameLength) > kMaxFileNameLength)
                return fail(PackageFault::NameTooLong, i);
            if (!skip(static_cast<std::uint64_t>(*nameLength)))
                return fail(PackageFault::EntryCut, i);
            const std::optional<std::int32_t> dataLength = ReadI32(package, summary.PackageBytes);
            if (!dataLength)
                return fail(PackageFault::EntryCut, i);
            if (*dataLength < 0)
                return fail(PackageFault::NegativeLength, i);
            if (!skip(static_cast<std::uint64_t>(*dataLength)))
                return fail(PackageFault::EntryCut, i);
            ++summary.Files;
            summary.DataBytes += static_cast<std::uint64_t>(*dataLength);
            break;
        }
        case EntryKind::Command:
            // A command that would not fit the send buffer fails before its payload is skipped.
            if (!CommandFits(entry.Size))
                return fail(PackageFault::CommandTooLong, i);
            if (!skip(entry.Size))
                return fail(PackageFault::EntryCut, i);
            ++summary.Commands;
            break;
        case EntryKind::Other:
            if (!skip(entry.Size))
                return fail(PackageFault::EntryCut, i);
            ++summary.Skipped;
            break;
        }
    }
    return summary;
}

std::string_view PackageFaultKey(PackageFault fault)
{
    switch (fault) {
    // No fault, no key.
    case PackageFault::None: return {};
    case PackageFault::EntryCut: return "IDS_PKGCUT";
    case PackageFault::NameTooLong: return "IDS_PKGNAMETOOLONG";
    case PackageFault::CommandTooLong: return "IDS_PKGCMDTOOLONG";
    case PackageFault::ShortHeader:
    case PackageFault::BadMagic:
    case PackageFault::NegativeCount:
    // Header faults and negative lengths all fall back to the general file error key.
    case PackageFault::NegativeLength: break;
    }
    return "IDS_ERRFILE";
}

std::size_t TPackageReader::ReadAll(std::span<std::uint8_t> into)
{
    // FPosition follows every byte consumed, including those read by ReadI32 and Skip.
    const std::size_t n = ReadFully(FPackage, into);
    FPosition += n;
    return n;
}

// The magic is not checked here, and the count may be negative.
std::optional<std::int32_t> TPackageReader::ReadHeader()
{
    std::array<std::uint8_t, kPackageHeaderSize> header{};
    if (ReadAll(header) < header.size())
        return std::nullopt;
    return PackageEntryCount(header);
}

TransferResult TPackageReader::BeginEntry()
{
    // Set to Done first, so after any failure, and after a skipped entry, NextMessage yields no
    // message and reports Done.
    FStep = Step::Done;
    std::array<std::uint8_t, kEntryHeaderSize> header{};
    if (ReadAll(header) < header.size())
        return TransferResult::PackageCut;
    FEntry = ParseEntryHeader(header);
    switch (FEntry.Kind) {
    case EntryKind::File: {
        const std::optional<std::int32_t> nameLength = ReadI32(FPackage, FPosition);
        if (!nameLength)
            return TransferResult::PackageCut;
        if (*nameLength < 0)
            return TransferResult::BadPackage;
        if (static_cast<std::size_t>(*nameLength) > kMaxFileNameLength)
            return TransferResult::TooLong;
        std::string name(static_cast<std::size_t>(*nameLength), '\0');
        if (ReadAll(std::span(reinterpret_cast<std::uint8_t*>(name.data()), name.size())) < name.size())
            return TransferResult::PackageCut;
        // The name ends at its first NUL; without one, all the bytes are kept.
        FFileName = name.substr(0, name.find('\0'));
        const std::optional<std::int32_t> dataLength = ReadI32(FPackage, FPosition);
        if (!dataLength)
            return TransferResult::PackageCut;
        if (*dataLength < 0)
            return TransferResult::BadPackage;
        // Per-file state is reset so that the digest and counters cover this file only.
        FDataLength = *dataLength;
        FDataSent = 0;
        FDigest.Reset();
        FStep = Step::FileHeader;
        return TransferResult::Ok;
    }
    case EntryKind::Command:
        if (!CommandFits(FEntry.Size))
            return TransferResult::TooLong;
        FStep = Step::Command;
        return TransferResult::Ok;
    case EntryKind::Other:
        if (!FPackage.Skip(FEntry.Size))
            return TransferResult::PackageCut;
        FPosition += FEntry.Size;
        return TransferResult::Ok;
    }
    return TransferResult::Ok;
}

TEntryMessage TPackageReader::NextMessage()
{
    TEntryMessage message;
    switch (FStep) {
    case Step::FileHeader:
        message.Kind = MessageKind::FileHeader;
        message.Bytes = FileHeaderMessage(FFileName, static_cast<std::uint32_t>(FDataLength));
        // A file with no data goes straight from its header to the digest.
        FStep = FDataLength > 0 ? Step::Data : Step::Digest;
        return message;
    case Step::Data: {
        // Each block takes kDataBlockSize bytes or what remains: data of two and a half blocks
        // gives two full blocks and a half one.
        const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(kDataBlockSize, FDataLength - FDataSent));
        std::array<std::uint8_t, kDataBlockSize> block{};
        if (ReadAll(std::span(block).first(n)) < n) {
            FStep = Step::Done;
            message.Result = TransferResult::PackageCut; // a short block is never sent
            return message;
        }
        message.Kind = MessageKind::Data;
        message.Bytes = DataMessage(std::span(block).first(n));
        // The digest is fed the last n bytes of the built message, the block as sent.
        FDigest.Add(std::span(message.Bytes).last(n));
        FDataSent += static_cast<std::int64_t>(n);
        if (FDataSent >= FDataLength)
            FStep = Step::Digest;
        return message;
    }
    case Step::Digest:
        message.Kind = MessageKind::Digest;
        message.Bytes = DigestMessage(FDigest.Result());
        FStep = Step::Done;
        return message;
    case Step::Command: {
        FStep = Step::Done;
        // The payload is read whole before CommandMessage builds the message, which can still
        // refuse it.
        TBytes payload(FEntry.Size);
        if (ReadAll(payload) < payload.size()) {
            message.Result = TransferResult::PackageCut;
            return message;
        }
        std::optional<TBytes> bytes = CommandMessage(payload);
        if (!bytes) {
            message.Result = TransferResult::TooLong;
            return message;
        }
        message.Kind = MessageKind::Command;
        message.Bytes = std::move(*bytes);
        return message;
    }
    case Step::None:
    case Step::Done: break;
    }
    // Done is set only in these two steps; a failure returns earlier with Result set instead.
    message.Done = true;
    return message;
}

} // namespace ipcam
