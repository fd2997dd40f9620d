// ipcamfinder: the window program.

#include "ui/qt/finder_application.h"
#include "ui/qt/main_window.h"
#include "ui/qt/window_script.h"

#include <QCommandLineParser>

int main(int argc, char** argv)
{
    ipcam::TFinderApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ipcamfinder"));

    QCommandLineParser parser;
    parser.addHelpOption();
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
