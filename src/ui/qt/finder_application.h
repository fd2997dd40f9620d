#pragma once
// The window program's application object. An unexpected error in any handler is shown in a
// dialog with its text, and the program goes on.

#include <QApplication>

namespace ipcam {

class TFinderApplication : public QApplication {
    Q_OBJECT
public:
    TFinderApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the error report: a dialog with the error's text. Replaceable for tests.
    static void ShowErrorReport(const QString& text);
};

} // namespace ipcam
