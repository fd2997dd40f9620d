/*
 * Starts a discovery engine for one command and reports on standard error whatever will leave its
 * search incomplete. Only a multicast port already held elsewhere stops the command, with
 * kExitFailed. Missing multicast, a moved or unbound listener, no adapter or broadcast target, and
 * an unloaded library are only warnings, and the search goes on.
 */
#include "cli/search_start.h"

#include "cli/cli_io.h"
#include "cli/commands.h"
#include "discovery/qt/discovery_engine.h"
#include "discovery/qt/find_hisi.h"
#include "ui/lang/qt/lang_runtime.h"

#include <QDir>

namespace ipcam {

std::optional<int> StartSearchEngine(TDiscoveryEngine& engine, const char* command, bool withLibrary,
                                     bool warnNoLibrary)
{
    if (!engine.StartListeners()) {
        if (engine.MulticastSetup() == TMulticastSetup::PortUnavailable) {
            // Two copies would split the answers sent to this port between them.
            PrintError(command, GetText("IDS_CLI_PORTBUSY").arg(engine.MulticastPort()));
            return kExitFailed;
        }
        PrintError(command, GetText("IDS_CLI_NOMULTICAST"));
    }
    for (const TListenerPort& port : engine.ListenerPorts()) {
        if (port.Bound == 0)
            PrintError(command, GetText("IDS_CLI_NOLISTENER").arg(port.Wanted));
        else if (port.Bound != port.Wanted)
            PrintError(command, GetText("IDS_CLI_PORTMOVED").arg(port.Wanted).arg(port.Bound));
    }
    if (engine.Adapters().isEmpty() && engine.Settings().BroadcastTargets.isEmpty())
        PrintError(command, GetText("IDS_CLI_NOIPV4ADAPTER"));
    if (withLibrary) {
        engine.StartLibrary();
        if (warnNoLibrary && !(engine.Library() && engine.Library()->IsLoaded())) {
            const QString path =
                engine.Settings().LibraryPath.isEmpty() ? TFind_Hisi::DefaultLibraryPath() : engine.Settings().LibraryPath;
            PrintError(command, GetText("IDS_CLI_NOLIBRARY").arg(QDir::toNativeSeparators(path)));
        }
    }
    return std::nullopt;
}

} // namespace ipcam
