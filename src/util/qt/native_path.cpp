/*
 * Converts paths between QString and std::string: on Windows by swapping separators and using
 * UTF-8, elsewhere through QFile's file-name encoding.
 */
#include "util/qt/native_path.h"

#include <QDir>
#include <QFile>

namespace ipcam {

std::string NativePath(const QString& path)
{
#if defined(Q_OS_WIN)
    return QDir::toNativeSeparators(path).toStdString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}

QString FromNativePath(const std::string& path)
{
#if defined(Q_OS_WIN)
    return QDir::fromNativeSeparators(QString::fromStdString(path));
#else
    return QFile::decodeName(QByteArray::fromStdString(path));
#endif
}

} // namespace ipcam
