#pragma once
// What the command-line tool needs from the console: whether a stream is a terminal, and a
// Ctrl+C that asks the running operation to stop instead of ending the program. One function of
// each per platform.

#include <QObject>

#include <cstdio>
#include <functional>

namespace ipcam {

bool IsTerminal(std::FILE* stream);

// From now on the first Ctrl+C (SIGINT, or SIGTERM on POSIX systems) runs `handler` on the
// thread of `context`, through its event loop; a second one ends the program as usual.
void OnInterrupt(QObject* context, std::function<void()> handler);

} // namespace ipcam
