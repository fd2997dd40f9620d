/*
 * Serves a package file on disk to the package reader and walker through QFile; the helpers below
 * report a file that cannot be opened as none.
 */
#include "upgrade/qt/package_file.h"

namespace ipcam {

TFileSource::TFileSource(const QString& path) : FFile(path)
{
    // A failed open is not reported here: IsOpen tells, and Read then gives 0 bytes and Skip
    // false.
    FFile.open(QIODevice::ReadOnly);
}

std::size_t TFileSource::Read(std::span<std::uint8_t> into)
{
    if (!FFile.isOpen() || into.empty())
        return 0;
    const qint64 n = FFile.read(reinterpret_cast<char*>(into.data()), static_cast<qint64>(into.size()));
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

bool TFileSource::Skip(std::uint64_t count)
{
    if (!FFile.isOpen())
        return false;
    const qint64 left = FFile.size() - FFile.pos();
    // A skip past the end moves to the end and fails, so any later read gets nothing.
    if (count > static_cast<std::uint64_t>(std::max<qint64>(left, 0))) {
        FFile.seek(FFile.size());
        return false;
    }
    return FFile.seek(FFile.pos() + static_cast<qint64>(count));
}

std::optional<QByteArray> ReadFileStart(const QString& path, qint64 count)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.read(count);
}

std::optional<TPackageSummary> WalkPackageFile(const QString& path)
{
    TFileSource source(path);
    if (!source.IsOpen())
        return std::nullopt;
    return WalkPackage(source);
}

} // namespace ipcam
