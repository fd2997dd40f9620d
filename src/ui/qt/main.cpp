// ipcamfinder: the window program.

#include "ipcam_version.h"
#include "ui/qt/finder_application.h"
#include "ui/qt/main_window.h"
#include "ui/qt/window_script.h"

#include <QCommandLineParser>
#include <QIcon>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    // The version is printed before the window system is asked for, so that it works without a
    // display too.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0) {
            std::printf("ipcamfinder %s\n", IPCAM_VERSION);
            return 0;
        }
    }
    ipcam::TFinderApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ipcamfinder"));
    QCoreApplication::setApplicationVersion(QStringLiteral(IPCAM_VERSION));
    // The menu's entry (ipcamfinder.desktop) and the installed icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("ipcamfinder"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("ipcamfinder")));

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addVersionOption();
    // A test hook (see window_script.h), not meant for users.
    QCommandLineOption script(QStringLiteral("script"), QStringLiteral("Runs a test script on the window."),
                              QStringLiteral("FILE"));
    script.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(script);
    parser.process(app);

    ipcam::TfrmMain window;
    if (window.QuitRequested())
        return 0;
    window.show();
    if (parser.isSet(script))
        ipcam::StartWindowScript(window, parser.value(script));
    return app.exec();
}
