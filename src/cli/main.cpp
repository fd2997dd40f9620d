// ipcamfinder-cli: the search and settings engine of IP Camera Finder without a window.

#include "cli/cli_io.h"
#include "cli/commands.h"
#include "ipcam_version.h"
#include "ui/lang/qt/pack_store.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

struct TCliCommand {
    const char* Name;
    const char* Summary; // one line of the usage
    int (*Run)(const QStringList& arguments);
};

// Every command of the tool: its line in the usage, `help NAME` and the dispatch come from here.
// A command's Run starts with ParseCommandLine (cli_io.h), so --help, -h and --help-all print
// its help before anything is bound or sent.
constexpr TCliCommand kCommands[] = {
    {"scan", "search the network and list every device found", ipcam::RunScan},
    {"set", "change a device's network settings", ipcam::RunSet},
    {"upgrade", "upload firmware to a device", ipcam::RunUpgrade},
    {"check-ddns", "check a device's remote-access registration", ipcam::RunCheckDdns},
    {"wifi", "show, scan for or change a camera's Wi-Fi settings", ipcam::RunWifi},
    {"adapters", "list this PC's network adapters", ipcam::RunAdapters},
};

const TCliCommand* FindCommand(const QString& name)
{
    for (const TCliCommand& c : kCommands)
        if (name == QLatin1String(c.Name))
            return &c;
    return nullptr;
}

QByteArray Usage()
{
    QByteArray out = "Usage: ipcamfinder-cli [--lang CODE] COMMAND [options]\n"
                     "\n"
                     "Finds the IP cameras and video servers on this PC's network segment and shows or changes\n"
                     "their network settings.\n"
                     "\n"
                     "Commands:\n";
    int width = 0;
    for (const TCliCommand& c : kCommands)
        width = std::max(width, static_cast<int>(qstrlen(c.Name)));
    for (const TCliCommand& c : kCommands)
        out += "  " + QByteArray(c.Name).leftJustified(width + 2) + c.Summary + "\n";
    out += "\n"
           "Every command accepts --lang CODE and --help (also -h, --help-all);\n"
           "\"ipcamfinder-cli help COMMAND\" prints a command's help, \"ipcamfinder-cli --version\" the\n"
           "version. Exit codes: 0 done, 1 failed, 2 usage error.\n";
    return out;
}

int UsageError(const QString& text)
{
    std::fprintf(stderr, "ipcamfinder-cli: %s\n\n%s", text.toUtf8().constData(), Usage().constData());
    return ipcam::kExitUsage;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ipcamfinder-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(IPCAM_VERSION));

    const QStringList arguments = QCoreApplication::arguments();
    // Options before the command: --lang CODE (or --lang=CODE), and the help and version options.
    std::optional<QString> lang;
    qsizetype at = 1;
    for (; at < arguments.size(); ++at) {
        const QString& a = arguments[at];
        if (a == QLatin1String("--lang")) {
            if (at + 1 >= arguments.size())
                return UsageError(QStringLiteral("--lang needs a language code"));
            lang = arguments[++at];
        } else if (a.startsWith(QLatin1String("--lang="))) {
            lang = a.mid(7);
        } else {
            break;
        }
    }
    if (at >= arguments.size())
        return UsageError(QStringLiteral("give a command"));
    const QString name = arguments[at];
    if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("--help-all")) {
        ipcam::Print(Usage());
        return ipcam::kExitDone;
    }
    if (name == QLatin1String("--version")) {
        std::printf("ipcamfinder-cli %s\n", qPrintable(QCoreApplication::applicationVersion()));
        return ipcam::kExitDone;
    }
    if (name == QLatin1String("help")) {
        if (at + 1 >= arguments.size()) {
            ipcam::Print(Usage());
            return ipcam::kExitDone;
        }
        const TCliCommand* command = FindCommand(arguments[at + 1]);
        if (!command)
            return UsageError(QStringLiteral("unknown command \"%1\"").arg(arguments[at + 1]));
        return command->Run({QStringLiteral("ipcamfinder-cli ") + QLatin1String(command->Name), QStringLiteral("--help")});
    }
    const TCliCommand* command = FindCommand(name);
    if (!command)
        return UsageError(QStringLiteral("unknown command \"%1\"").arg(name));

    // The command's parser sees "ipcamfinder-cli NAME" as its program, then a --lang given before
    // the command (one given after it comes later and wins), then its own arguments.
    QStringList forwarded{QStringLiteral("ipcamfinder-cli ") + name};
    if (lang)
        forwarded << QStringLiteral("--lang") << *lang;
    forwarded << arguments.mid(at + 1);
    std::optional<ipcam::TfrmStrRes> packs; // the language packs, extracted for this run
    if (!ipcam::HelpRequested(forwarded))
        packs.emplace();
    return command->Run(forwarded);
}
