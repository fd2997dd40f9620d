#pragma once
// The closed video-server search library, loaded at run time from the "239" folder beside the
// program or, for an installed program, from /usr/lib/ipcamfinder/239. It finds and configures
// the video servers; its absence is silent.

#include "discovery/dev_info.h"
#include "hostnet/qt/platform.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace ipcam {

class THandOver;

class TFind_Hisi final : public QObject {
    Q_OBJECT
public:
    // Where the library is looked for, in this order: 239/libDVSNETClient.so beside the program
    // (239\DVSNETClient.dll on Windows), then, except on Windows, in /usr/lib/ipcamfinder/239.
    static QStringList LibraryCandidates();
    // The first candidate that exists; the one beside the program when none does.
    static QString DefaultLibraryPath();

    explicit TFind_Hisi(const QString& libraryPath, QObject* parent = nullptr);
    // Lets a found callback waiting in the hand-over go, stops the search, unloads the library.
    ~TFind_Hisi() override;

    bool IsLoaded() const { return FLibrary.IsLoaded(); }
    // Runs on the main thread for each device the library reports, while its thread waits.
    void SetOnFound(std::function<void(const TDevInfo&)> handler);
    bool SearchServers();
    // Sends the edited record's settings; true when the library accepted them.
    bool ConfigServer(const TDevInfo& edited);

private:
    platform::TNativeLibrary FLibrary;
    std::shared_ptr<THandOver> FHandOver;
};

} // namespace ipcam
