#pragma once
// The remote-access check against the DDNS server, its requests sent with the HTTP helper:
// TRemoteCheckRun runs asynchronously (the window shows a busy state meanwhile),
// CheckRemoteAccess blocks its caller (up to two requests of 20 s each).

#include "config/remote_check.h"

#include <QObject>
#include <QString>

namespace ipcam {

class TRemoteCheckRun final : public QObject {
    Q_OBJECT
public:
    TRemoteCheckRun(const TDevInfo& device, const std::string& outerAddress, TDdnsService service = {},
                    QObject* parent = nullptr);

    // Sends the first request; Finished follows exactly once, never before Start returns.
    void Start();

signals:
    // The last step: its message (none when there is nothing to show).
    void Finished(const ipcam::TRemoteStep& outcome);

private:
    void Run(const TRemoteStep& step);

    TRemoteCheck FCheck;
};

TRemoteStep CheckRemoteAccess(const TDevInfo& device, const std::string& outerAddress, const TDdnsService& service);

// The message as the window shows it: the pack text of its key, followed directly by the
// unrecognised answer for an unknown error. Empty for no message.
QString RemoteCheckText(const TRemoteStep& outcome);

} // namespace ipcam
