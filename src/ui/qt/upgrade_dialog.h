#pragma once
// The upgrade dialog: the user picks a firmware file for the device selected in the main window,
// says whether it is system or web-interface firmware, and sends it by the route of the device's
// family. The upload runs off the window's thread (TUpgradeTask): a phase text, a progress bar and
// a Cancel button show it, and the window and the device list go on meanwhile. Only a success
// closes the dialog with the OK result; a failure or an unusable file leaves it open for another
// try. Closing it during an upload asks first, then cancels the upload and closes once it ended.

#include "discovery/dev_info.h"
#include "upgrade/qt/upgrade_task.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QString>

#include <memory>
#include <optional>

class QFileDialog;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace ipcam {

class TfrmUpgradeSoft : public QDialog {
    Q_OBJECT
public:
    // `settings`: the routes' waits and the camera-series client; the defaults are the program's.
    explicit TfrmUpgradeSoft(QWidget* owner, TUpgradeSettings settings = {});
    ~TfrmUpgradeSoft() override;

    // What the opener sets before showing the dialog.
    DeviceFamily Family = DeviceFamily::dfNone;
    QString DeviceAddress; // dotted IPv4
    int Port = 80;         // the device's HTTP port
    QString User;          // trimmed
    QString Password;      // trimmed

    // Event handlers.
    void BitBtn1Click(); // browse
    void BitBtn2Click(); // upgrade
    void BitBtn3Click(); // close
    void btnCancelClick();

    // An upload is under way (from Upgrade until its end is shown).
    bool Running() const { return FTask != nullptr; }
    // How the last upload ended; none before the first.
    const std::optional<TUpgradeResult>& LastResult() const { return FLastResult; }

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QToolButton* BitBtn1 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QLabel* lblPhase = nullptr;     // the phase of the running upload, or how the last one ended
    QLabel* lblFigures = nullptr;   // bytes sent, the rate and the time left while sending
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QFileDialog* OpenDialog1 = nullptr;

signals:
    // An upload began (the request as it went out) and ended.
    void UpgradeStarted(const ipcam::TUpgradeRequest& request);
    void UpgradeEnded(const ipcam::TUpgradeResult& result);

public slots:
    // Escape and the close box come here too: during an upload the user is asked first.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void ShowProgress(const TUpgradeProgress& progress);
    void Ended(const TUpgradeResult& result);
    void SetRunning(bool running);
    // True when the user agreed to stop the running upload; it is then being cancelled.
    bool AskToStop();
    TUpgradeRequest Request() const;

    TUpgradeSettings FSettings;
    TUpgradeTask* FTask = nullptr;
    std::optional<TUpgradeResult> FLastResult;
    bool FCloseWhenEnded = false;
    bool FAsking = false;
    std::optional<TUpgradeResult> FEndedWhileAsking;
    QElapsedTimer FSendingClock; // since the first bytes of the current upload were taken
    std::uint64_t FSendingBase = 0;
};

} // namespace ipcam
