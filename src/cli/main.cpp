// ipcamfinder-cli: the search and settings engine of IP Camera Finder without a window.

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ipcamfinder-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1.0"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Finds the IP cameras and video servers on this PC's network segment and shows or changes their "
        "network settings.\n\nCommands:\n"
        "  scan        search the network and list every device found\n"
        "  set         change a device's network settings\n"
        "  upgrade     upload firmware to a device\n"
        "  check-ddns  check a device's remote-access registration\n"
        "  adapters    list this PC's network adapters"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("The command to run."));
    parser.process(app);

    if (parser.positionalArguments().isEmpty()) {
        parser.showHelp(2);
    }
    std::fprintf(stderr, "ipcamfinder-cli: unknown command \"%s\"\n",
                 qPrintable(parser.positionalArguments().first()));
    return 2;
}
