// ipcamfinder-cli: the search and settings engine of IP Camera Finder without a window.

#include "cli/commands.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

constexpr const char* kUsage =
    "Usage: ipcamfinder-cli COMMAND [options]\n"
    "\n"
    "Finds the IP cameras and video servers on this PC's network segment and shows or changes\n"
    "their network settings.\n"
    "\n"
    "Commands:\n"
    "  scan        search the network and list every device found\n"
    "  set         change a device's network settings\n"
    "  upgrade     upload firmware to a device\n"
    "  check-ddns  check a device's remote-access registration\n"
    "  adapters    list this PC's network adapters\n"
    "\n"
    "Every command accepts --lang CODE and --help. Exit codes: 0 done, 1 failed, 2 usage error.\n";

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ipcamfinder-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1.0"));

    QStringList arguments = QCoreApplication::arguments();
    const QString command = arguments.size() > 1 ? arguments.at(1) : QString();
    if (command.isEmpty() || command == QLatin1String("--help") || command == QLatin1String("-h")
        || command == QLatin1String("help")) {
        std::fputs(kUsage, stdout);
        return command.isEmpty() ? ipcam::kExitUsage : ipcam::kExitDone;
    }
    if (command == QLatin1String("--version")) {
        std::printf("ipcamfinder-cli %s\n", qPrintable(QCoreApplication::applicationVersion()));
        return ipcam::kExitDone;
    }
    arguments.removeAt(0); // the subcommand's parser sees "scan ..." as its program and options
    arguments[0] = QStringLiteral("ipcamfinder-cli ") + command;
    if (command == QLatin1String("scan"))
        return ipcam::RunScan(arguments);
    if (command == QLatin1String("adapters"))
        return ipcam::RunAdapters(arguments);
    std::fprintf(stderr, "ipcamfinder-cli: unknown command \"%s\"\n%s", qPrintable(command), kUsage);
    return ipcam::kExitUsage;
}
