// The pk2 package reader and the device's answers to the transfer, read from outside input.
// The whole-package check and the transfer's reader must agree: a package the check passes is
// read to its end without a fault, and no message is ever longer than the send buffer.

#include "upgrade/pk2_package.h"
#include "upgrade/transfer_messages.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace {

// The core has no MD5; any digest serves the reader.
class TSumDigest final : public ipcam::TDigest {
public:
    void Reset() override { FSum = 0; }
    void Add(std::span<const std::uint8_t> bytes) override
    {
        for (const std::uint8_t b : bytes)
            FSum = FSum * 31 + b;
    }
    std::array<std::uint8_t, 16> Result() override
    {
        std::array<std::uint8_t, 16> out{};
        for (int i = 0; i < 8; ++i)
            out[i] = static_cast<std::uint8_t>(FSum >> (8 * i));
        return out;
    }

private:
    std::uint64_t FSum = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);

    // The device's answers: one receive block is at most 199 bytes.
    const std::span<const std::uint8_t> block = bytes.first(std::min<std::size_t>(size, ipcam::kReceiveBlockSize));
    const ipcam::TReply reply = ipcam::ParseReply(block);
    if (reply.Kind == ipcam::ReplyKind::Ok && reply.Text.rfind("OK", 0) != 0)
        __builtin_trap();
    if (reply.Text.size() > block.size())
        __builtin_trap();
    (void)ipcam::ControlAnswerAccepted(block);

    // The package.
    ipcam::TMemorySource walkSource(bytes);
    const ipcam::TPackageSummary summary = ipcam::WalkPackage(walkSource);
    if (summary.PackageBytes > size)
        __builtin_trap();

    ipcam::TMemorySource source(bytes);
    TSumDigest digest;
    ipcam::TPackageReader reader(source, digest);
    const std::optional<std::int32_t> count = reader.ReadHeader();
    if (!count)
        return 0;
    ipcam::TransferResult result = ipcam::TransferResult::Ok;
    std::int32_t files = 0;
    std::size_t messages = 0;
    for (std::int32_t i = 0; i < *count && result == ipcam::TransferResult::Ok; ++i) {
        result = reader.BeginEntry();
        while (result == ipcam::TransferResult::Ok) {
            const ipcam::TEntryMessage m = reader.NextMessage();
            result = m.Result;
            if (m.Done || result != ipcam::TransferResult::Ok)
                break;
            if (m.Bytes.size() > ipcam::kSendBufferSize)
                __builtin_trap();
            if (m.Kind == ipcam::MessageKind::FileHeader)
                ++files;
            if (++messages > size + 16)
                __builtin_trap(); // every message but a digest consumes package bytes
        }
    }
    if (reader.Position() > size)
        __builtin_trap();
    if (summary.Ok() && ipcam::IsPackageHeader(bytes)) {
        if (result != ipcam::TransferResult::Ok || files != summary.Files || reader.Position() != summary.PackageBytes)
            __builtin_trap();
    }
    return 0;
}
