#pragma once
// Recordings of a search: every datagram received, every search tick and every record of the
// video-server library, one JSON object per line. A replay feeds them through the same
// parsing and merging, in their order, without sending anything.

#include "discovery/device_list.h"
#include "discovery/qt/discovery_engine.h"
#include "discovery/sightings.h"

#include <QFile>
#include <QString>

#include <functional>

namespace ipcam {

class TRecorder {
public:
    bool Open(const QString& path);
    void Datagram(const TDatagramEvent& datagram);
    void Tick(int cycle);
    void LibraryRecord(const TDevInfo& record);
    void Close();
    // The time of the last line, in seconds since the epoch as the file has it (milliseconds):
    // what is merged right after a line is seen at that time, so that a replay gives it back.
    double LastTime() const { return FLastTime; }

private:
    double Stamp();
    void Line(const QByteArray& json);
    QFile FFile;
    double FLastTime = 0;
};

struct TReplayResult {
    bool Ok = false;
    QString Error;
    int Datagrams = 0;
    int Ticks = 0;
};

// Replays `path` into `list`; `stop` is asked after each line (an expected count reached).
// `sightings`, when given, takes every merged record and tick at its recorded time.
TReplayResult Replay(const QString& path, TDeviceList& list, const std::function<bool()>& stop,
                     TSightings* sightings = nullptr);

} // namespace ipcam
