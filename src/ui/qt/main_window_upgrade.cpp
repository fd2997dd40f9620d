// The main window's upgrade button and remote-access check button.

#include "config/outer_address.h"
#include "config/qt/remote_check.h"
#include "discovery/qt/discovery_engine.h"
#include "ui/lang/qt/option_file.h"
#include "ui/qt/auth_input.h"
#include "ui/qt/ip_edit.h"
#include "ui/qt/lang_widgets.h"
#include "ui/qt/main_window.h"
#include "ui/qt/upgrade_dialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

namespace ipcam {

// ---------------------------------------------------------------------------------------------
// Upgrade

void TfrmMain::btnUpgradeClick()
{
    if (FBusy)
        return;
    const TDevInfo* selected = FList.SelectedDevice();
    if (!selected)
        return;
    // An own copy: answers go on being merged while the dialogs are open.
    const TDevInfo device = *selected;
    if (StartUpgrade(btnUpgrade->property("Tag").toInt()))
        DeviceUpgraded(device);
}

bool TfrmMain::StartUpgrade(int family)
{
    const auto devType = static_cast<DeviceFamily>(family);
    const TOptionFile options;
    QString user;
    QString password;
    {
        TfrmAuthInput account(this);
        account.DevType = family;
        account.edUser->setText(options.DefaultUser());
        account.edPwd->setText(devType == DeviceFamily::dfCTP ? options.DefaultPassword() : QString());
        if (account.exec() != QDialog::Accepted)
            return false;
        user = account.User();
        password = account.Password();
    }

    // The search rests and the button waits while the dialog is open; both come back on every
    // way out.
    FBusy = true;
    btnUpgrade->setEnabled(false);
    FEngine->StopTimer();
    setCursor(Qt::WaitCursor);
    struct TRestore {
        TfrmMain& Window;
        ~TRestore()
        {
            Window.unsetCursor();
            Window.btnUpgrade->setEnabled(true);
            Window.FEngine->StartTimer();
            Window.FBusy = false;
        }
    } restore{*this};

    TfrmUpgradeSoft dialog(this, FSetup.Upgrade);
    QCoreApplication::processEvents();
    dialog.Family = devType;
    dialog.DeviceAddress = edIP->IPString();
    dialog.Port = edPort->value();
    dialog.User = user;
    dialog.Password = password;
    return dialog.exec() == QDialog::Accepted;
}

void TfrmMain::DeviceUpgraded(const TDevInfo& device)
{
    RemoveConfiguredDevice(FList, device);
    btnFindClick();
    // The status line says when the restarted device is listed again.
    FollowDevice(device);
}

// ---------------------------------------------------------------------------------------------
// Remote-access check

void TfrmMain::spbCheckOuterUrlClick()
{
    if (RemoteCheckRunning())
        return;
    const TDevInfo* selected = FList.SelectedDevice();
    if (!selected)
        return;
    const TDevInfo device = *selected;
    const TOptionFile options;
    const std::string outer = OuterAddress(device, options.DdnsDomainSuffix().toStdString());
    TDdnsService service;
    if (FSetup.Ddns)
        service = *FSetup.Ddns;
    else
        service.HostLabel = options.DdnsHostLabel().toStdString();

    // Up to two requests of 20 s each: they run on the event loop, the window goes on and the
    // list keeps taking answers; the button waits for the outcome.
    FRemoteCheck = new TRemoteCheckRun(device, outer, service, this);
    connect(FRemoteCheck, &TRemoteCheckRun::Finished, this, &TfrmMain::RemoteCheckEnded);
    spbCheckOuterUrl->setEnabled(false);
    setCursor(Qt::BusyCursor);
    FRemoteCheck->Start();
}

void TfrmMain::RemoteCheckEnded(const TRemoteStep& outcome)
{
    if (FRemoteCheck) {
        FRemoteCheck->deleteLater();
        FRemoteCheck = nullptr;
    }
    unsetCursor();
    ShowDeviceDetails(); // the button as the selected device has it now
    const QString text = RemoteCheckText(outcome);
    if (!text.isEmpty())
        MsgBoxText(this, text, "IDS_INFORMATION", QMessageBox::Information);
}

} // namespace ipcam
