#include "cli/console.h"

#include <QMetaObject>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace ipcam {

#ifdef Q_OS_WIN

bool IsTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

namespace {

QObject* gContext = nullptr;
std::function<void()> gHandler;
volatile LONG gInterrupted = 0;

// Runs on a thread of the system's; the handler is handed to the context's thread.
BOOL WINAPI OnConsoleCtrl(DWORD type)
{
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT)
        return FALSE;
    if (InterlockedExchange(&gInterrupted, 1) != 0)
        return FALSE; // the second one ends the program
    QMetaObject::invokeMethod(gContext, [] { gHandler(); }, Qt::QueuedConnection);
    return TRUE;
}

} // namespace

void OnInterrupt(QObject* context, std::function<void()> handler)
{
    gContext = context;
    gHandler = std::move(handler);
    SetConsoleCtrlHandler(OnConsoleCtrl, TRUE);
}

#else

bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) != 0; }

namespace {

int gSignalPair[2] = {-1, -1};

// Only writes a byte: the handler runs on the event loop, outside the signal handler. The
// signals go back to their default, so a second one ends the program.
void OnSignal(int)
{
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(gSignalPair[1], &c, 1);
}

} // namespace

void OnInterrupt(QObject* context, std::function<void()> handler)
{
    if (gSignalPair[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, gSignalPair) != 0)
        return;
    auto* notifier = new QSocketNotifier(gSignalPair[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [notifier, handler = std::move(handler)] {
        char c;
        [[maybe_unused]] const ssize_t n = ::read(gSignalPair[0], &c, 1);
        notifier->setEnabled(false);
        handler();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

#endif

} // namespace ipcam
