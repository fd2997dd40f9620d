#pragma once
// Starting the search engine for a command of ipcamfinder-cli, with a warning on standard error
// for everything that makes its result incomplete.

#include <optional>

namespace ipcam {

class TDiscoveryEngine;

// Binds the listeners and sets up multicast, then, when `withLibrary` is set, loads the
// video-server library. Returns the exit code (1) when the command cannot go on because the
// multicast receiver's port is held (by another running copy, the window's or this tool's). Warns
// when multicast is not available, a listener moved to another port or has none, no adapter
// has an IPv4 address, and, with `warnNoLibrary`, when the library is missing.
std::optional<int> StartSearchEngine(TDiscoveryEngine& engine, const char* command, bool withLibrary,
                                     bool warnNoLibrary);

} // namespace ipcam
