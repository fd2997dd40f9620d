/*
 * Collects a firmware file, its kind and the opener's device fields into a TUpgradeRequest, runs
 * it as a TUpgradeTask, and turns the task's Progress and Finished signals into the phase label,
 * the figures and the bar. BitBtn2Click creates the task and SetRunning locks the inputs;
 * ShowProgress follows it until Ended releases the task, reports the outcome and, on success,
 * accepts. A non-null FTask is the running state every handler checks. Closing during an upload
 * goes through AskToStop, which sets FCloseWhenEnded, cancels, and replays a result that arrived
 * while the question was open.
 */
#include "ui/qt/upgrade_dialog.h"

#include "ui/lang/qt/lang_runtime.h"
#include "ui/qt/lang_widgets.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace ipcam {

namespace {

// The least fixed width: FormCreate takes the larger of this and the size hint's width.
constexpr int kClientWidth = 445;
// With the bar's range 0..100, a percentage can be used as the bar's value without scaling.
constexpr int kProgressSteps = 100;
// The rate and the time left are shown once the sending has run this long.
constexpr int kRateAfterMs = 500;

// Returns the same pointer, so a widget can be created, named and assigned in one expression.
template <typename T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QString Key(std::string_view key) { return GetText(key); }

// Larger units are checked first: 1536 gives "1.5 KiB", 3145728 gives "3.0 MiB", and 1000 stays
// "1000 B" with the fraction cut off.
QString Bytes(double bytes)
{
    if (bytes >= 1024.0 * 1024.0)
        return QString::number(bytes / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MiB");
    if (bytes >= 1024.0)
        return QString::number(bytes / 1024.0, 'f', 1) + QStringLiteral(" KiB");
    return QString::number(static_cast<qint64>(bytes)) + QStringLiteral(" B");
}

// The reason below "Upgrade failed!", when the route knows one.
QString FailureText(const TUpgradeResult& result)
{
    QString text = Key("IDS_UPGRADEFAIL");
    if (!result.DetailKey.empty()) {
        // The HTTP-status detail gets the status number filled into its placeholder; any other
        // detail text is used as it is.
        QString detail = Key(result.DetailKey);
        if (result.DetailKey == "IDS_UPGHTTPSTATUS")
            detail = detail.arg(result.HttpStatus);
        text += QLatin1Char('\n') + detail;
    }
    return text;
}

} // namespace

TfrmUpgradeSoft::TfrmUpgradeSoft(QWidget* owner, TUpgradeSettings settings) : QDialog(owner), FSettings(settings)
{
    setObjectName(QStringLiteral("frmUpgradeSoft"));
    setWindowTitle(QStringLiteral("请选择升级软件"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);

    Label1 = Named(new QLabel(QStringLiteral("文件："), this), "Label1");
    Edit1 = Named(new QLineEdit(this), "Edit1");
    BitBtn1 = Named(new QToolButton(this), "BitBtn1");
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    RadioButton1 = Named(new QRadioButton(QStringLiteral("设备系统固件"), this), "RadioButton1");
    RadioButton2 = Named(new QRadioButton(QStringLiteral("设备软件固件"), this), "RadioButton2");
    // Unless RadioButton1 is chosen, Request sends web-interface firmware.
    RadioButton2->setChecked(true);
    lblPhase = Named(new QLabel(this), "lblPhase");
    lblFigures = Named(new QLabel(this), "lblFigures");
    lblFigures->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ProgressBar1 = Named(new QProgressBar(this), "ProgressBar1");
    ProgressBar1->setRange(0, kProgressSteps);
    ProgressBar1->setValue(0);
    btnCancel = Named(new QPushButton(this), "btnCancel");
    // Cancel is enabled only while an upload runs (SetRunning).
    btnCancel->setEnabled(false);
    BitBtn2 = Named(new QPushButton(QStringLiteral("升级(&U)"), this), "BitBtn2");
    BitBtn3 = Named(new QPushButton(QStringLiteral("退出(&X)"), this), "BitBtn3");
    // None of these buttons becomes the one Enter presses, so Enter in the file box neither starts
    // an upgrade nor closes the dialog.
    for (QPushButton* button : {btnCancel, BitBtn2, BitBtn3})
        button->setAutoDefault(false);
    OpenDialog1 = Named(new QFileDialog(this), "OpenDialog1");
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog1->setFileMode(QFileDialog::ExistingFile);
    SetDialogFilter(OpenDialog1, QStringLiteral("升级包文件(*.bin)|*.bin"));

    auto* file = new QHBoxLayout;
    file->addWidget(Label1);
    file->addWidget(Edit1, 1);
    file->addWidget(BitBtn1);
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(RadioButton1);
    kinds->addSpacing(16);
    kinds->addWidget(RadioButton2);
    kinds->addStretch(1);
    auto* status = new QHBoxLayout;
    status->addWidget(lblPhase, 1);
    status->addWidget(lblFigures);
    auto* progress = new QHBoxLayout;
    progress->addWidget(ProgressBar1, 1);
    progress->addWidget(btnCancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);
    auto* root = new QVBoxLayout(this);
    root->addLayout(file);
    root->addLayout(kinds);
    root->addLayout(status);
    root->addLayout(progress);
    root->addStretch(1);
    root->addLayout(buttons);

    connect(BitBtn1, &QToolButton::clicked, this, &TfrmUpgradeSoft::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmUpgradeSoft::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TfrmUpgradeSoft::BitBtn3Click);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmUpgradeSoft::btnCancelClick);
    // Run after the layouts exist, so adjustSize measures all the rows.
    FormCreate();
}

TfrmUpgradeSoft::~TfrmUpgradeSoft()
{
    // An upload still running (the dialog ended some other way) is cancelled, and its thread
    // waited for, before the dialog's widgets go.
    delete FTask;
    FTask = nullptr;
}

void TfrmUpgradeSoft::FormCreate()
{
    ApplyLanguage(this);
    btnCancel->setText(Key("IDS_UPGCANCEL"));
    BitBtn1->setToolTip(Key("IDS_UPGBROWSE"));
    // Fixed in size: the width it was designed for, the height its rows need.
    adjustSize();
    // The second sizeHint call comes after adjustSize, so both sizes come from the finished
    // layout.
    setFixedSize(std::max(kClientWidth, sizeHint().width()), sizeHint().height());
}

TUpgradeRequest TfrmUpgradeSoft::Request() const
{
    TUpgradeRequest request;
    request.Family = Family;
    request.Kind = RadioButton1->isChecked() ? FirmwareKind::System : FirmwareKind::WebUI;
    // Surrounding spaces typed or pasted around the path are dropped.
    request.FilePath = Edit1->text().trimmed();
    request.Address = DeviceAddress;
    request.Port = Port;
    request.User = User;
    request.Password = Password;
    return request;
}

void TfrmUpgradeSoft::BitBtn1Click()
{
    if (Running())
        return;
    // Every "bin" in the filter is replaced: "(*.bin)|*.bin" becomes "(*.pk2)|*.pk2", and a later
    // browse finds no "bin" left to change.
    if (RouteFor(Family) == UpgradeRoute::Socket) {
        // CTP devices take pk2 packages; the change lasts as long as the dialog.
        QString filter = OpenDialog1->property(kDialogFilterProperty).toString();
        filter.replace(QStringLiteral("bin"), QStringLiteral("pk2"), Qt::CaseSensitive);
        SetDialogFilter(OpenDialog1, filter);
    }
    // A cancelled dialog or an empty selection leaves the typed path as it was.
    if (OpenDialog1->exec() != QDialog::Accepted || OpenDialog1->selectedFiles().isEmpty())
        return;
    Edit1->setText(QDir::toNativeSeparators(OpenDialog1->selectedFiles().first()));
}

void TfrmUpgradeSoft::BitBtn2Click()
{
    if (Running())
        return;
    const TUpgradeRequest request = Request();
    // The task is parented to the dialog; from here until Ended clears it, Running() is true.
    FTask = new TUpgradeTask(request, FSettings, this);
    connect(FTask, &TUpgradeTask::Progress, this, &TfrmUpgradeSoft::ShowProgress);
    connect(FTask, &TUpgradeTask::Finished, this, &TfrmUpgradeSoft::Ended);
    // The rate clock and base of an earlier upload must not carry over into this one.
    FSendingClock.invalidate();
    FSendingBase = 0;
    SetRunning(true);
    // Comes after SetRunning, so Running() and the enabled Cancel let this first display through
    // before the task reports anything.
    ShowProgress(TUpgradeProgress{});
    emit UpgradeStarted(request);
    // Started only after its signals are connected, so no early report is lost.
    FTask->Start();
}

void TfrmUpgradeSoft::BitBtn3Click() { reject(); }

void TfrmUpgradeSoft::btnCancelClick()
{
    if (!Running())
        return;
    // Cancel only asks the task to stop; Ended still arrives with the result. With the button
    // disabled, ShowProgress ignores later reports and the cancelling text stays.
    FTask->Cancel();
    btnCancel->setEnabled(false);
    lblPhase->setText(Key("IDS_UPGCANCELLING"));
    lblFigures->clear();
}

void TfrmUpgradeSoft::SetRunning(bool running)
{
    // The inputs that shape a request are locked while it runs, so Request is not read again until
    // the upload has ended.
    for (QWidget* control : std::initializer_list<QWidget*>{Edit1, BitBtn1, RadioButton1, RadioButton2, BitBtn2})
        control->setEnabled(!running);
    btnCancel->setEnabled(running);
    if (running) {
        lblPhase->clear();
        lblFigures->clear();
    }
}

void TfrmUpgradeSoft::ShowProgress(const TUpgradeProgress& progress)
{
    if (!Running() || !btnCancel->isEnabled())
        return; // a cancel is under way: its text stays
    lblPhase->setText(Key(PhaseKey(progress.Phase)));
    switch (progress.Phase) {
    case UpgradePhase::Control:
        ProgressBar1->setRange(0, 0); // busy, no share known yet
        lblFigures->clear();
        return;
    case UpgradePhase::Restart:
    case UpgradePhase::Answer:
        ProgressBar1->setRange(0, kProgressSteps);
        ProgressBar1->setValue(kProgressSteps);
        lblFigures->clear();
        return;
    case UpgradePhase::Transfer: break;
    }
    ProgressBar1->setRange(0, kProgressSteps);
    // Zero elapsed time: only the percentage is wanted here.
    ProgressBar1->setValue(ProgressFigures(progress.Sent, progress.Total, 0).Percent);
    // The rate counts from the first bytes the device took, after the pauses and the connection.
    if (!FSendingClock.isValid() && progress.Sent > 0) {
        FSendingClock.start();
        // The bytes already sent when the clock starts are left out of the rate: first report 64
        // KiB, then 1 MiB two seconds later gives 960 KiB over 2 s.
        FSendingBase = progress.Sent;
    }
    QString figures = Key("IDS_UPGSENTOF").arg(Bytes(static_cast<double>(progress.Sent)),
                                               Bytes(static_cast<double>(progress.Total)));
    // The Total check keeps the unsigned subtraction below from wrapping.
    if (FSendingClock.isValid() && FSendingClock.elapsed() >= kRateAfterMs && progress.Total >= FSendingBase) {
        const TProgressFigures rate =
            ProgressFigures(progress.Sent - FSendingBase, progress.Total - FSendingBase, FSendingClock.elapsed());
        // Shown as minutes and two-digit seconds: 125 s left gives "2:05".
        if (rate.SecondsLeft)
            figures = Key("IDS_UPGRATE").arg(figures, Bytes(rate.BytesPerSecond),
                                             QStringLiteral("%1:%2").arg(*rate.SecondsLeft / 60).arg(
                                                 *rate.SecondsLeft % 60, 2, 10, QLatin1Char('0')));
    }
    lblFigures->setText(figures);
}

void TfrmUpgradeSoft::Ended(const TUpgradeResult& result)
{
    if (FAsking) {
        // The user is being asked whether to stop it: the answer is taken first (AskToStop).
        FEndedWhileAsking = result;
        return;
    }
    // Kept for LastResult, also for a result replayed by AskToStop.
    FLastResult = result;
    if (FTask) {
        FTask->deleteLater(); // its thread has ended: Finished comes last
        FTask = nullptr;
    }
    SetRunning(false);
    ProgressBar1->setRange(0, kProgressSteps);
    lblFigures->clear();
    emit UpgradeEnded(result);

    // Only a success accepts; every other outcome leaves the bar at zero.
    if (result.Outcome == UpgradeOutcome::Success) {
        ProgressBar1->setValue(kProgressSteps);
        lblPhase->setText(Key("IDS_UPGRADESUCC"));
        MsgBox(this, "IDS_UPGRADESUCC", "IDS_INFORMATION", QMessageBox::Information);
        accept();
        return;
    }
    ProgressBar1->setValue(0);
    // Set by AskToStop; QDialog::reject is called directly so that the override does not ask
    // again.
    if (FCloseWhenEnded) {
        QDialog::reject(); // the user asked to close: the upload is stopped, the dialog goes
        return;
    }
    switch (result.Outcome) {
    case UpgradeOutcome::Nothing: // a CTP package path with no file: nothing happens
        lblPhase->clear();
        return;
    case UpgradeOutcome::UnusableFile:
        lblPhase->clear();
        MsgBox(this, "IDS_ERRFILE", "IDS_ERROR", QMessageBox::Critical);
        return;
    case UpgradeOutcome::Failure:
        // A failure the user asked for with Cancel gets only the phase text.
        if (result.Cancelled) {
            lblPhase->setText(Key("IDS_UPGRADECANCELLED")); // asked for: no message box
            return;
        }
        lblPhase->setText(Key("IDS_UPGRADEFAIL"));
        MsgBoxText(this, FailureText(result), "IDS_ERROR", QMessageBox::Critical);
        return;
    case UpgradeOutcome::Success: break;
    }
}

bool TfrmUpgradeSoft::AskToStop()
{
    // A second close attempt while the question is open changes nothing and counts as not
    // stopping.
    if (FAsking)
        return false;
    FAsking = true;
    const bool stop = MsgBox(this, "IDS_UPGCLOSEASK", "IDS_CONFIRM", QMessageBox::Question,
                             QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    FAsking = false;
    if (stop)
        FCloseWhenEnded = true;
    // The upload ended while the message box was open: that result is shown now, and Ended closes
    // the dialog if the user said yes.
    if (FEndedWhileAsking) {
        const TUpgradeResult result = *FEndedWhileAsking;
        FEndedWhileAsking.reset();
        Ended(result); // shows how it ended; closes when the user said so
    } else if (stop) {
        // Still running: cancelling now, and the Ended that follows closes the dialog because
        // FCloseWhenEnded is set.
        btnCancelClick();
    }
    return stop;
}

void TfrmUpgradeSoft::reject()
{
    if (Running()) {
        AskToStop(); // the dialog closes once the cancelled upload has ended
        return;
    }
    QDialog::reject();
}

void TfrmUpgradeSoft::closeEvent(QCloseEvent* event)
{
    if (Running()) {
        // Ignoring the event keeps the window open until the upload has ended.
        event->ignore();
        AskToStop();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace ipcam
