/*
 * Adapts Qt's MD5 hash to TDigest, and hashes a single span in one pass through a fresh digest.
 */
#include "upgrade/qt/md5.h"

#include <algorithm>

namespace ipcam {

void TMd5Digest::Add(std::span<const std::uint8_t> bytes)
{
    FHash.addData(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::array<std::uint8_t, 16> TMd5Digest::Result()
{
    const QByteArray digest = FHash.result();
    std::array<std::uint8_t, 16> out{};
    // Copies at most 16 bytes; a shorter result leaves the remaining bytes zero.
    std::copy_n(reinterpret_cast<const std::uint8_t*>(digest.constData()), std::min<qsizetype>(digest.size(), 16), out.begin());
    return out;
}

std::array<std::uint8_t, 16> Md5(std::span<const std::uint8_t> bytes)
{
    TMd5Digest digest;
    digest.Add(bytes);
    return digest.Result();
}

} // namespace ipcam
