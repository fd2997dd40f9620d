#pragma once
// The simulator's log: one JSON object per line, written and flushed as it happens, so that a
// test can read it while the simulator runs.

#include <QFile>
#include <QJsonObject>
#include <QString>

namespace ipcam::devsim {

class TSimLog {
public:
    // An empty path logs nothing.
    bool Open(const QString& path, QString& error);
    void Write(QJsonObject line);
    bool IsOpen() const { return FFile.isOpen(); }

private:
    QFile FFile;
};

// Seconds since the epoch, with fractions.
double NowSeconds();

} // namespace ipcam::devsim
