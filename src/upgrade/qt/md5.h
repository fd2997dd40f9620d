#pragma once
// MD5 (RFC 1321) from Qt, for the transfer's file digests.

#include "upgrade/pk2_package.h"

#include <QByteArray>
#include <QCryptographicHash>

namespace ipcam {

class TMd5Digest final : public TDigest {
public:
    TMd5Digest() : FHash(QCryptographicHash::Md5) {}
    void Reset() override { FHash.reset(); }
    void Add(std::span<const std::uint8_t> bytes) override;
    std::array<std::uint8_t, 16> Result() override;

private:
    QCryptographicHash FHash;
};

// The MD5 digest of `bytes`.
std::array<std::uint8_t, 16> Md5(std::span<const std::uint8_t> bytes);

} // namespace ipcam
