/*
 * Writes one compact JSON object per line to a file, flushing after each line. A log opened with
 * an empty path stays closed, and Write then drops every line.
 */
#include "sim_log.h"

#include <QDateTime>
#include <QJsonDocument>

namespace ipcam::devsim {

bool TSimLog::Open(const QString& path, QString& error)
{
    if (path.isEmpty())
        return true;
    FFile.setFileName(path);
    if (!FFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        error = QString("cannot write the log %1: %2").arg(path, FFile.errorString());
        return false;
    }
    return true;
}

void TSimLog::Write(QJsonObject line)
{
    if (!FFile.isOpen())
        return;
    // A "time" the caller supplies is kept; otherwise the current epoch seconds are added.
    if (!line.contains("time"))
        line["time"] = NowSeconds();
    FFile.write(QJsonDocument(line).toJson(QJsonDocument::Compact));
    FFile.write("\n");
    FFile.flush();
}

double NowSeconds()
{
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

} // namespace ipcam::devsim
