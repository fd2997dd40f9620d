#pragma once
// The package file, read front to back for the transfer and its checks.

#include "upgrade/pk2_package.h"

#include <QFile>
#include <QString>

#include <optional>

namespace ipcam {

class TFileSource final : public TByteSource {
public:
    explicit TFileSource(const QString& path);
    bool IsOpen() const { return FFile.isOpen(); }
    qint64 Size() const { return FFile.size(); }
    std::size_t Read(std::span<std::uint8_t> into) override;
    bool Skip(std::uint64_t count) override;

private:
    QFile FFile;
};

// The first `count` bytes of a file (fewer when it is shorter); none when it cannot be opened.
std::optional<QByteArray> ReadFileStart(const QString& path, qint64 count);

// The whole package walked without sending; none when the file cannot be opened.
std::optional<TPackageSummary> WalkPackageFile(const QString& path);

} // namespace ipcam
