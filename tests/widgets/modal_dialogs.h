#pragma once
// Answers the modal dialogs a window opens during a widget test, one action each, in order, and
// keeps the texts of message boxes (the object names of other dialogs). A dialog without an
// action waits.

#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>

namespace ipcam {

class TDialogs : public QObject {
public:
    using TAction = std::function<void(QWidget*)>;
    TDialogs()
    {
        FPoll.setInterval(10);
        connect(&FPoll, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || modal == FLast || modal == Ignored)
                return;
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                Messages << box->text();
            else
                Messages << modal->objectName();
            FLast = modal;
            if (Actions.empty())
                return;
            const TAction action = Actions.front();
            Actions.pop_front();
            action(modal);
            FLast = nullptr;
        });
        FPoll.start();
    }
    std::deque<TAction> Actions;
    QStringList Messages;
    QWidget* Ignored = nullptr; // a dialog the test drives itself

private:
    QTimer FPoll;
    QWidget* FLast = nullptr;
};

// Presses a message box's button.
inline TDialogs::TAction Press(QMessageBox::StandardButton button)
{
    return [button](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w))
            box->button(button)->click();
    };
}

} // namespace ipcam
