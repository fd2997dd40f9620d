/*
 * Catches exceptions thrown from any event handler inside notify and shows their text in a message
 * box, so the program goes on. A shared flag stops an error raised while that box is open from
 * opening another.
 */
#include "ui/qt/finder_application.h"

#include "ui/lang/qt/lang_runtime.h"
#include "ui/qt/lang_widgets.h"

#include <exception>

namespace ipcam {

namespace {

bool& Reporting()
{
    static bool reporting = false;
    return reporting;
}

} // namespace

TFinderApplication::TFinderApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void TFinderApplication::ShowErrorReport(const QString& text)
{
    // An error while the report is shown is not reported again.
    if (Reporting())
        return;
    Reporting() = true;
    MsgBoxText(activeWindow(), text, "IDS_ERROR", QMessageBox::Critical);
    Reporting() = false;
}

bool TFinderApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        // The event counts as not handled, since notify returns false after either catch.
        ShowErrorReport(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ShowErrorReport(GetText("IDS_UNKNOWERR"));
    }
    return false;
}

} // namespace ipcam
