// ipcamfinder-cli: the search and settings engine of IP Camera Finder without a window.

#include "cli/commands.h"
#include "ui/lang/lang_table.h"
#include "ui/lang/qt/lang_runtime.h"
#include "ui/lang/qt/option_file.h"
#include "ui/lang/qt/pack_store.h"
#include "util/qt/device_text.h"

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
    "  wifi        show, scan for or change a camera's Wi-Fi settings\n"
    "  adapters    list this PC's network adapters\n"
    "\n"
    "Every command accepts --lang CODE and --help. Exit codes: 0 done, 1 failed, 2 usage error.\n";

// The value of "--lang CODE" or "--lang=CODE" anywhere among the arguments.
QString LangArgument(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--lang") && i + 1 < arguments.size())
            return arguments[i + 1];
        if (arguments[i].startsWith(QLatin1String("--lang=")))
            return arguments[i].mid(7);
    }
    return {};
}

// Chooses the language of messages: --lang, else the saved language as the window chooses it.
// Device texts that are not UTF-8 are read in that language's code page.
bool ChooseLanguage(const QStringList& arguments)
{
    const QString lang = LangArgument(arguments);
    if (!lang.isEmpty()) {
        if (!ipcam::FindLanguage(lang.toStdString())) {
            QStringList codes;
            for (const ipcam::TLangInfo& info : ipcam::kLanguages)
                codes << QString::fromLatin1(info.Code.data(), static_cast<qsizetype>(info.Code.size()));
            std::fprintf(stderr, "ipcamfinder-cli: unknown language \"%s\" (one of: %s)\n", qPrintable(lang),
                         qPrintable(codes.join(QStringLiteral(", "))));
            return false;
        }
        ipcam::SetLanguage(lang.toLower().toStdString());
    } else {
        ipcam::ChooseStartLanguage(ipcam::TOptionFile());
    }
    if (const ipcam::TLangInfo* info = ipcam::FindLanguage(ipcam::CurLang()))
        ipcam::SetDeviceTextCodePage(QByteArray(info->Encoding.data(), static_cast<qsizetype>(info->Encoding.size())));
    return true;
}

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
    const ipcam::TfrmStrRes packs; // the language packs, extracted for this run
    if (!ChooseLanguage(arguments))
        return ipcam::kExitUsage;
    arguments.removeAt(0); // the subcommand's parser sees "scan ..." as its program and options
    arguments[0] = QStringLiteral("ipcamfinder-cli ") + command;
    if (command == QLatin1String("scan"))
        return ipcam::RunScan(arguments);
    if (command == QLatin1String("set"))
        return ipcam::RunSet(arguments);
    if (command == QLatin1String("adapters"))
        return ipcam::RunAdapters(arguments);
    if (command == QLatin1String("check-ddns"))
        return ipcam::RunCheckDdns(arguments);
    if (command == QLatin1String("wifi"))
        return ipcam::RunWifi(arguments);
    std::fprintf(stderr, "ipcamfinder-cli: unknown command \"%s\"\n%s", qPrintable(command), kUsage);
    return ipcam::kExitUsage;
}
