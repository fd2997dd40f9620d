// The upgrade dialog and the window's upgrade and remote-access check buttons, on the offscreen
// platform against local peers on 127.0.0.1: each family's route from the dialog, the files
// refused with nothing sent, failures that keep the dialog open, cancel in each phase, closing
// during an upload, the file chooser's filter; the upgrade started from the window (account
// first, the search resting, the device dropped and searched for again afterwards); and every
// answer of the DDNS server through the Check button, the window going on meanwhile.
#include "../edge/engine_fixture.h"
#include "../edge/http_peer.h"
#include "core/pk2_fixture.h"
#include "peers/ctp_peer.h"

#include "cgi/qt/t352_series.h"
#include "discovery/qt/discovery_engine.h"
#include "ui/lang/qt/lang_runtime.h"
#include "ui/qt/auth_input.h"
#include "ui/qt/finder_application.h"
#include "ui/qt/ip_edit.h"
#include "ui/qt/main_window.h"
#include "ui/qt/upgrade_dialog.h"
#include "modal_dialogs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <deque>
#include <functional>
#include <memory>

using namespace ipcam;
using test::PeerAction;
using test::PeerBehaviour;
using test::TCtpPeer;
using test::THttpPeer;
using test::TPeerAnswer;
using test::TPeerScript;
using test::TPk2Fixture;

// Registers FirmwareKind with Qt's meta-type system, so the data tables can hold it in a column
// and QFETCH can read it back out, and so it can travel inside a QVariant.
Q_DECLARE_METATYPE(ipcam::FirmwareKind)

namespace {

using F = DeviceFamily;

// Head written at the start of MO_I system firmware files. The refused-file table shows that this
// head is rejected as web firmware, and that its first three bytes alone are rejected too.
const QByteArray kSystemMagic = "BNEG";
// Head of MO_I web firmware files, four bytes with the length given explicitly. Swapping it with
// kSystemMagic makes the dialog refuse the file.
const QByteArray kWebMagic("\xBD\x9A\x0C\x44", 4);

// A server that takes connections and reads (almost) nothing, so a large upload stays in its
// sending phase.
class TStallingServer : public QObject {
public:
    // Accepts every connection but gives each socket a 1024-byte read buffer. Once that buffer is
    // full, Qt stops reading from the kernel, and TCP flow control makes the sender block
    // mid-upload.
    TStallingServer()
    {
        // Drains every pending connection in one signal, since several can queue before the slot
        // runs. Parenting each socket to this object keeps it open until the server object is
        // destroyed.
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = FServer.nextPendingConnection()) {
                socket->setReadBufferSize(1024);
                socket->setParent(this);
            }
        });
        // Port 0 lets the system pick a free port, which Port() then reports. If listening fails,
        // serverPort() gives 0.
        FServer.listen(QHostAddress::LocalHost, 0);
    }
    quint16 Port() const { return FServer.serverPort(); }

private:
    QTcpServer FServer;
};

// The device's pauses shortened; `restartWaitMs` is the pause before the restart check.
TTransferTimings ShortTimings(int answerWaitMs = 3000, int restartWaitMs = 10)
{
    // Every wait is cut to tens of milliseconds so a CTP upgrade finishes quickly. The answer wait
    // and the pause before the restart check stay adjustable, and CancelInEachPhase raises both to
    // 60000 ms so that only a cancel can end them.
    TTransferTimings t;
    t.ConnectWaitMs = 50;
    t.AnswerWaitMs = answerWaitMs;
    t.ReceiveRetryMs = 20;
    t.BeforeTransferMs = 10;
    t.AfterTransferMs = 10;
    t.BeforeRestartCheckMs = restartWaitMs;
    t.BetweenRestartAttemptsMs = 20;
    t.AfterRestartCheckMs = 10;
    t.RestartAttempts = 3;
    return t;
}

// Builds a PK2 package through the fixture: one file of patterned data plus a reboot command. The
// fixture's std::vector is copied into a QByteArray for QFile::write. CancelInEachPhase asks for
// 20000 data bytes so the sending phase lasts long enough to be seen.
QByteArray Package(std::size_t dataBytes = 5000)
{
    const auto bytes = TPk2Fixture(2).File("fw.bin", test::PatternData(dataBytes)).Command("reboot").Get();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

} // namespace

// QTest runs the private slots in declaration order, calling init before and cleanup after each
// test function. Each _data slot supplies the rows for the slot of the same name.
class TUpgradeDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void StartsWithWebFirmwareAndThePacksTexts();
    void EachFamilysRouteFromTheDialog_data();
    void EachFamilysRouteFromTheDialog();
    void RefusedFilesSendNothingAndKeepTheDialog_data();
    void RefusedFilesSendNothingAndKeepTheDialog();
    void AFailureNamesItsReasonAndAllowsAnotherTry();
    void CancelInEachPhase_data();
    void CancelInEachPhase();
    void ClosingDuringAnUploadAsksThenCancels();
    void TheChooserOffersPk2PackagesForCtp();

    void UpgradeFromTheWindowDropsTheDeviceAndSearchesAgain();
    void CancelledAccountChangesNothing();
    void CheckButtonShowsEachAnswerOfTheDdnsServer_data();
    void CheckButtonShowsEachAnswerOfTheDdnsServer();
    void CheckWithoutADomainSendsNothing();

private:
    // Writes `head` followed by `size` filler bytes into the shared temporary folder and returns
    // the path.
    QString File(const char* name, const QByteArray& head, qsizetype size = 20000);
    std::unique_ptr<TfrmUpgradeSoft> Dialog(F family, quint16 port);
    // Presses Upgrade and waits for the upload's end; false when it did not end in `ms`.
    bool Upgrade(TfrmUpgradeSoft& dialog, const QString& path, FirmwareKind kind, int ms = 10000);
    // Creates and shows a main window on the loopback engine, optionally with a DDNS service.
    std::unique_ptr<TfrmMain> NewWindow(const TUpgradeSettings& upgrade, std::optional<TDdnsService> ddns = {});

    // One folder for the whole run. Files with the same name are overwritten by later tests.
    QTemporaryDir FDir;
    // Plays the camera's HTTP port; most routes post here.
    std::unique_ptr<THttpPeer> FCamera;
    std::unique_ptr<THttpPeer> FUploadPort; // the camera series' upload port
    // FSettings.Series points into this object, so it must live as long as the dialogs built from
    // FSettings.
    std::unique_ptr<TT352Series> FSeries;
    // Rebuilt in init. Changes a test makes before calling Dialog or NewWindow are what those
    // objects are built with; CancelInEachPhase relies on this.
    TUpgradeSettings FSettings;
    // Its Settings feed the window's engine, and Moi.Received counts the search probes the window
    // sends.
    std::unique_ptr<test::TLoopbackEngine> FRig;
};

void TUpgradeDialogTest::initTestCase()
{
    QVERIFY(FDir.isValid());
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
        qunsetenv(name);
}

// Each test function gets fresh peers on free ports, so request counts and logs start empty. Both
// answer any path they were not told about with a 200 reboot page.
void TUpgradeDialogTest::init()
{
    FCamera = std::make_unique<THttpPeer>();
    FUploadPort = std::make_unique<THttpPeer>();
    QVERIFY(FCamera->Listen());
    QVERIFY(FUploadPort->Listen());
    FCamera->Fallback = {200, "<html>reboot</html>"};
    FUploadPort->Fallback = {200, "<html>reboot</html>"};
    TT352Settings series;
    // The camera series' web route posts to this second peer, the toUploadPort column in the route
    // table.
    series.UploadPort = FUploadPort->Port();
    series.UploadTimeoutMs = 5000;
    FSeries = std::make_unique<TT352Series>(series);
    // Starts again from defaults, so the 60000 ms timeouts set by a cancel test do not carry over
    // into the next one.
    FSettings = {};
    FSettings.HttpTimeoutMs = 5000;
    FSettings.Timings = ShortTimings();
    FSettings.Series = FSeries.get();
    FRig = std::make_unique<test::TLoopbackEngine>();
}

// Releases in the reverse order of init.
void TUpgradeDialogTest::cleanup()
{
    FRig.reset();
    FSeries.reset();
    FUploadPort.reset();
    FCamera.reset();
}

// Filler byte i is i*7 + i/251, cut to a char. For example, i=1 gives 7, and i=251 gives 1758,
// which keeps 222. The i/251 term shifts the pattern every 251 bytes, so it never repeats with the
// 256-byte period that i*7 alone would have.
QString TUpgradeDialogTest::File(const char* name, const QByteArray& head, qsizetype size)
{
    QByteArray bytes = head;
    for (qsizetype i = 0; i < size; ++i)
        bytes.append(static_cast<char>(i * 7 + i / 251));
    const QString path = FDir.filePath(QString::fromLatin1(name));
    QFile f(path);
    // A failed open only warns; the test then fails later, on the requests or the content it
    // compares. The path is returned either way.
    if (!f.open(QIODevice::WriteOnly))
        qWarning("cannot write %s", name);
    f.write(bytes);
    return path;
}

// Family, address, port and account are set before show(). Waiting for exposure makes sure later
// clicks and modal checks act on a visible window; a timeout only warns.
std::unique_ptr<TfrmUpgradeSoft> TUpgradeDialogTest::Dialog(F family, quint16 port)
{
    auto dialog = std::make_unique<TfrmUpgradeSoft>(nullptr, FSettings);
    dialog->Family = family;
    dialog->DeviceAddress = QStringLiteral("127.0.0.1");
    dialog->Port = port;
    dialog->User = QStringLiteral("admin");
    dialog->Password = QStringLiteral("pw");
    dialog->show();
    if (!QTest::qWaitForWindowExposed(dialog.get()))
        qWarning("the dialog was not exposed");
    return dialog;
}

// RadioButton1 selects system firmware and RadioButton2 web firmware. The spy is made before the
// click, so an UpgradeEnded emitted at once, as for a refused file, is still caught.
bool TUpgradeDialogTest::Upgrade(TfrmUpgradeSoft& dialog, const QString& path, FirmwareKind kind, int ms)
{
    dialog.Edit1->setText(path);
    (kind == FirmwareKind::System ? dialog.RadioButton1 : dialog.RadioButton2)->setChecked(true);
    QSignalSpy ended(&dialog, &TfrmUpgradeSoft::UpgradeEnded);
    dialog.BitBtn2->click();
    return QTest::qWaitFor(
        [&] {
            // The dialog itself counts as resting. Any other modal widget means a message box is
            // still open, so the wait goes on until TDialogs has answered it.
            QWidget* modal = QApplication::activeModalWidget();
            return !ended.isEmpty() && (modal == nullptr || modal == &dialog);
        },
        ms);
}

// The window gets the rig's engine settings, no network cards, the temporary folder as its pack
// and program folder, and an OpenUrl that does nothing, so no browser is ever launched.
std::unique_ptr<TfrmMain> TUpgradeDialogTest::NewWindow(const TUpgradeSettings& upgrade, std::optional<TDdnsService> ddns)
{
    TMainWindowSetup setup;
    setup.Engine = FRig->Settings;
    setup.Engine.TickMs = 600000; // no tick ages the rows a test puts in
    setup.NetCards = [] { return std::vector<TNET_CARD>{}; };
    setup.PackBase = FDir.path();
    setup.ProgramDir = FDir.path();
    setup.OpenUrl = [](const QUrl&) {};
    setup.Upgrade = upgrade;
    setup.Ddns = std::move(ddns);
    auto window = std::make_unique<TfrmMain>(setup);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        qWarning("the window was not exposed");
    return window;
}

// ---------------------------------------------------------------------------------------------
// The dialog

void TUpgradeDialogTest::StartsWithWebFirmwareAndThePacksTexts()
{
    // A window sets the language up; the dialog takes it when it is created.
    auto window = NewWindow(FSettings);
    // A MO_I dialog aimed at the camera peer; nothing is sent before Upgrade is pressed.
    auto dialog = Dialog(F::dfMOI, FCamera->Port());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Upgrade firmware"));
    QCOMPARE(dialog->RadioButton1->text(), QStringLiteral("System Firmware"));
    // Web firmware is preselected. Cancel stays disabled until an upload runs.
    QVERIFY(dialog->RadioButton2->isChecked());
    QCOMPARE(dialog->BitBtn2->text(), QStringLiteral("&Upgrade"));
    QCOMPARE(dialog->btnCancel->text(), QStringLiteral("Cancel"));
    QVERIFY(!dialog->btnCancel->isEnabled());
    QVERIFY(dialog->Edit1->text().isEmpty());
    // Non-CTP families filter for *.bin; a CTP dialog offers *.pk2 instead, as
    // TheChooserOffersPk2PackagesForCtp shows.
    QCOMPARE(dialog->OpenDialog1->nameFilters(), QStringList{QStringLiteral("Firmware(*.bin)")});
}

void TUpgradeDialogTest::EachFamilysRouteFromTheDialog_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<FirmwareKind>("kind");
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("statusPage"); // the camera series' version page; empty: not asked
    QTest::addColumn<bool>("toUploadPort");
    QTest::addColumn<QByteArray>("target");
    // Fills the family and kind columns and returns the row, so each entry chains its remaining
    // four columns after it.
    const auto row = [](const char* name, F f, FirmwareKind k) -> QTestData& {
        return QTest::newRow(name) << static_cast<int>(f) << k;
    };
    // MO_I carries the account in the query as user and pwd and posts to the camera port.
    row("MO_I system", F::dfMOI, FirmwareKind::System)
        << kSystemMagic << QByteArray() << false
        << QByteArray("/upgrade_firmware.cgi?user=admin&pwd=pw&next_url=reboot.htm");
    row("MO_I web", F::dfMOI, FirmwareKind::WebUI)
        << kWebMagic << QByteArray() << false << QByteArray("/upgrade_htmls.cgi?user=admin&pwd=pw&next_url=reboot.htm");
    // The cgi-bin route takes web firmware with any head and puts no account in the target.
    row("6801 web, any first bytes", F::dfBin6801, FirmwareKind::WebUI)
        << QByteArray("ABCD") << QByteArray() << false << QByteArray("/cgi-bin/upgrade_htmls.cgi?next_url=reboot.htm");
    // uiv2 asks the status page first, then posts with loginuse and loginpas.
    row("uiv2 system", F::dfUiv2, FirmwareKind::System)
        << QByteArray("WXYZ") << QByteArray("var sys_ver=\"48.2.0.120\";\r\n") << false
        << QByteArray("/upgrade_firmware.cgi?loginuse=admin&loginpas=pw");
    // Same account style as uiv2, but the post goes to the series' upload port, not the camera
    // port.
    row("camera series web", F::dfT352, FirmwareKind::WebUI)
        << QByteArray("WXYZ") << QByteArray("var sys_ver=\"48.3.0.1\";\r\n") << true
        << QByteArray("/upgrade_htmls.cgi?loginuse=admin&loginpas=pw");
    // CTP has no head and no target. Its package goes to a TCtpPeer and is checked through that
    // peer's log.
    row("CTP package", F::dfCTP, FirmwareKind::System) << QByteArray() << QByteArray() << false << QByteArray();
}

void TUpgradeDialogTest::EachFamilysRouteFromTheDialog()
{
    QFETCH(int, family);
    QFETCH(FirmwareKind, kind);
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, statusPage);
    QFETCH(bool, toUploadPort);
    QFETCH(QByteArray, target);
    auto window = NewWindow(FSettings); // the language
    const bool ctp = static_cast<F>(family) == F::dfCTP;
    std::unique_ptr<TCtpPeer> device;
    quint16 port = FCamera->Port();
    QString path;
    // A CTP upgrade talks to its own peer and port, and the file written is a real PK2 package. A
    // port of 0 means that peer is not listening.
    if (ctp) {
        device = std::make_unique<TCtpPeer>();
        QVERIFY(device->Port() != 0);
        port = device->Port();
        path = FDir.filePath(QStringLiteral("fw.pk2"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(Package());
    } else {
        path = File("fw.bin", head);
    }
    // The status page is served only when the row gives one; otherwise /get_status.cgi would get
    // the Fallback reboot page.
    if (!statusPage.isEmpty())
        FCamera->On("/get_status.cgi", {200, statusPage});

    auto dialog = Dialog(static_cast<F>(family), port);
    // Ignored keeps the upgrade dialog itself from being treated as a box to answer. Actions
    // answer the boxes in order, and Messages records what they showed.
    TDialogs dialogs;
    dialogs.Ignored = dialog.get();
    dialogs.Actions.push_back(Press(QMessageBox::Ok));
    QSignalSpy progress(dialog.get(), &TfrmUpgradeSoft::UpgradeStarted);
    // Spaces around the path check that the dialog trims the field; an untrimmed path names no
    // existing file.
    QVERIFY(Upgrade(*dialog, QStringLiteral(" ") + path + QStringLiteral(" "), kind));
    QCOMPARE(dialogs.Messages, QStringList{QStringLiteral("Upgrade success!")});
    // A success shows one box, accepts the dialog and hides it, after exactly one UpgradeStarted.
    QCOMPARE(dialog->result(), int{QDialog::Accepted});
    QVERIFY(!dialog->isVisible()); // a success closes the dialog
    QCOMPARE(progress.size(), 1);

    if (ctp) {
        // Waits up to 5000 ms until three connections to the CTP peer have ended. No script
        // mismatch, the account admin/pw and exactly one received file follow.
        QVERIFY(device->WaitConnectionsEnded(3, 5000));
        const test::TPeerLog log = device->Log();
        QCOMPARE(log.Mismatches, QStringList());
        QCOMPARE(log.User, QByteArray("admin"));
        QCOMPARE(log.Password, QByteArray("pw"));
        QCOMPARE(log.Files.size(), 1);
        return;
    }
    // The rows' toUploadPort column says which peer must have got the post.
    THttpPeer& peer = toUploadPort ? *FUploadPort : *FCamera;
    const std::vector<test::TPeerRequest> requests = peer.Requests();
    QVERIFY(!requests.empty());
    // Only the last request is checked, because the uiv2 and series routes GET the status page
    // first.
    QCOMPARE(requests.back().Method, QByteArray("POST"));
    QCOMPARE(requests.back().Target, target);
    // The multipart body must hold exactly one part, equal byte for byte to the file, head
    // included.
    const auto parts = test::ReadFormData(requests.back().Header("Content-Type"), requests.back().Body);
    QVERIFY(parts && parts->size() == 1);
    QFile sent(path);
    QVERIFY(sent.open(QIODevice::ReadOnly));
    QVERIFY(parts->front().Content == sent.readAll());
}

void TUpgradeDialogTest::RefusedFilesSendNothingAndKeepTheDialog_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<FirmwareKind>("kind");
    // A null QByteArray creates no file, while QByteArray("") in the uiv2 row writes a file of
    // zero bytes.
    QTest::addColumn<QByteArray>("content"); // the file; null: no file at all
    QTest::addColumn<QString>("message");    // empty: none
    const QString errFile = QStringLiteral("The selected file is incorrect.");
    const auto row = [](const char* name, F f, FirmwareKind k) -> QTestData& {
        return QTest::newRow(name) << static_cast<int>(f) << k;
    };
    // Each kind is refused when the MO_I file carries the other kind's head.
    row("MO_I web firmware that is system firmware", F::dfMOI, FirmwareKind::WebUI) << kSystemMagic + "rest" << errFile;
    row("MO_I system firmware that is web firmware", F::dfMOI, FirmwareKind::System) << kWebMagic + "rest" << errFile;
    // Three bytes are one short of a four-byte head, for both MO_I and 6801.
    row("MO_I three bytes", F::dfMOI, FirmwareKind::System) << QByteArray("BNE") << errFile;
    row("6801 three bytes", F::dfBin6801, FirmwareKind::System) << QByteArray("BNE") << errFile;
    row("uiv2 empty file", F::dfUiv2, FirmwareKind::WebUI) << QByteArray("") << errFile;
    row("camera series no file", F::dfT352, FirmwareKind::System) << QByteArray() << errFile;
    row("CTP no file: nothing happens", F::dfCTP, FirmwareKind::System) << QByteArray() << QString();
    // The length 34 is passed explicitly so the embedded \0 does not cut the data at four bytes.
    row("CTP wrong magic", F::dfCTP, FirmwareKind::System)
        << QByteArray("PK3\0xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", 34) << QStringLiteral("Upgrade failed!");
    // Matched with startsWith, so text following "Upgrade failed!" does not matter.
    row("CTP three bytes", F::dfCTP, FirmwareKind::System) << QByteArray("PK2") << QStringLiteral("Upgrade failed!");
}

void TUpgradeDialogTest::RefusedFilesSendNothingAndKeepTheDialog()
{
    QFETCH(int, family);
    QFETCH(FirmwareKind, kind);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    auto window = NewWindow(FSettings);
    // A CTP device that would take anything: it must hear nothing.
    TCtpPeer device;
    const bool ctp = static_cast<F>(family) == F::dfCTP;
    QString path = FDir.filePath(QStringLiteral("refused.bin"));
    // The folder is shared across rows and tests, so a file left by an earlier row is removed; the
    // no-file rows rely on its absence.
    QFile::remove(path);
    if (!content.isNull()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    auto dialog = Dialog(static_cast<F>(family), ctp ? device.Port() : FCamera->Port());
    TDialogs dialogs;
    dialogs.Ignored = dialog.get();
    dialogs.Actions.push_back(Press(QMessageBox::Ok));
    // Upgrade succeeds even here, so every refusal, including the CTP one with no message, still
    // ends with UpgradeEnded.
    QVERIFY(Upgrade(*dialog, path, kind));
    // Gives a late request or a late box 100 ms to show before the checks.
    QTest::qWait(100);
    if (message.isEmpty())
        QCOMPARE(dialogs.Messages, QStringList());
    else
        QVERIFY2(dialogs.Messages.value(0).startsWith(message), qPrintable(dialogs.Messages.join(QLatin1Char('|'))));
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->Edit1->text(), path); // the fields stay for another try
    QVERIFY(dialog->BitBtn2->isEnabled());
    // Neither HTTP peer got a request, and the CTP peer recorded no role, so no connection was
    // made.
    QCOMPARE(FCamera->RequestCount() + FUploadPort->RequestCount(), std::size_t{0});
    QCOMPARE(device.Log().Roles, QStringList());
}

void TUpgradeDialogTest::AFailureNamesItsReasonAndAllowsAnotherTry()
{
    auto window = NewWindow(FSettings);
    const QString path = File("fw.bin", kSystemMagic);
    // Every request now gets status 500, which the failure box reports as its reason.
    FCamera->Fallback = {500, "<html>broken</html>"};
    auto dialog = Dialog(F::dfMOI, FCamera->Port());
    TDialogs dialogs;
    dialogs.Ignored = dialog.get();
    // Two Ok presses: one for the failure box, one for the later success box.
    dialogs.Actions = {Press(QMessageBox::Ok), Press(QMessageBox::Ok)};
    QVERIFY(Upgrade(*dialog, path, FirmwareKind::System));
    QCOMPARE(dialogs.Messages.value(0),
             QStringLiteral("Upgrade failed!\nThe camera answered with HTTP status 500."));
    QVERIFY(dialog->isVisible());
    // After a failure the phase label keeps the failure text, and the dialog stays open for the
    // second try.
    QCOMPARE(dialog->lblPhase->text(), QStringLiteral("Upgrade failed!"));

    FCamera->Fallback = {200, "<html>reboot</html>"};
    QVERIFY(Upgrade(*dialog, path, FirmwareKind::System));
    QCOMPARE(dialogs.Messages.value(1), QStringLiteral("Upgrade success!"));
    QCOMPARE(dialog->result(), int{QDialog::Accepted});
    // Two requests, one per try, so a 500 answer is not retried.
    QCOMPARE(FCamera->RequestCount(), std::size_t{2});
}

void TUpgradeDialogTest::CancelInEachPhase_data()
{
    QTest::addColumn<int>("family");
    // Cancel is pressed once this phase text shows; each row stalls its family in that phase.
    QTest::addColumn<QString>("phase"); // the phase text shown when Cancel is pressed
    QTest::newRow("series: reading the status page") << int(F::dfT352) << QStringLiteral("Preparing the camera");
    QTest::newRow("direct: sending") << int(F::dfMOI) << QStringLiteral("Sending the firmware");
    QTest::newRow("cgi-bin: waiting for the answer") << int(F::dfBin6801) << QStringLiteral("Waiting for the camera's answer");
    QTest::newRow("CTP: logging in") << int(F::dfCTP) << QStringLiteral("Preparing the camera");
    QTest::newRow("CTP: sending") << int(F::dfCTP) << QStringLiteral("Sending the firmware");
    QTest::newRow("CTP: waiting for the restart") << int(F::dfCTP) << QStringLiteral("Waiting for the camera to restart");
}

void TUpgradeDialogTest::CancelInEachPhase()
{
    QFETCH(int, family);
    QFETCH(QString, phase);
    auto window = NewWindow(FSettings);
    const auto f = static_cast<F>(family);
    // Used only by the MO_I row. It is made in every row, but costs nothing there.
    TStallingServer stalling;
    std::unique_ptr<TCtpPeer> device;
    quint16 port = FCamera->Port();
    QString path;
    if (f == F::dfCTP) {
        TPeerScript script;
        // SilentControl leaves the login unanswered, a silent action stalls the first data block,
        // and closing after the transfer leaves the restart check waiting.
        if (phase.startsWith(QLatin1String("Preparing")))
            script.SilentControl = true;
        else if (phase.startsWith(QLatin1String("Sending")))
            script.Actions[2] = PeerAction::Silent; // the first data block
        else
            script.CloseAfterTransfer = true;
        // Long waits, so that only the cancel can end them.
        FSettings.Timings = ShortTimings(60000, 60000);
        device = std::make_unique<TCtpPeer>(script);
        port = device->Port();
        path = FDir.filePath(QStringLiteral("fw.pk2"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Package(20000));
    } else if (f == F::dfT352) {
        // The 60000 in the fourth field delays the status answer, so the series dialog stays in
        // "Preparing the camera".
        FCamera->On("/get_status.cgi", {200, "var sys_ver=\"48.3.0.1\";\r\n", {}, 60000});
        path = File("fw.bin", "WXYZ");
    } else if (f == F::dfMOI) {
        // The stalling server takes the connection and reads almost nothing, so the upload stays
        // in its sending phase.
        port = stalling.Port(); // takes the connection and reads nothing: the upload stays in its sending
        // 48*1024*1024 = 50331648 bytes cannot fit into socket buffers that are not being drained,
        // so the sending phase lasts.
        path = File("big.bin", kSystemMagic, 48 * 1024 * 1024);
    } else {
        // The camera reads the upload and never answers, which keeps the cgi-bin route waiting for
        // an answer.
        FCamera->Fallback = {200, {}, {}, 0, PeerBehaviour::Silent};
        path = File("fw.bin", "ABCD");
    }
    // The HTTP timeout is raised above the 5000 ms cancel bound, so a timeout cannot end the wait
    // in place of the cancel.
    FSettings.HttpTimeoutMs = 60000;
    auto dialog = Dialog(f, port);
    TDialogs dialogs;
    dialogs.Ignored = dialog.get();
    QSignalSpy ended(dialog.get(), &TfrmUpgradeSoft::UpgradeEnded);
    dialog->Edit1->setText(path);
    dialog->RadioButton1->setChecked(true);
    dialog->BitBtn2->click();
    // The upgrade is already running when click() returns. While it runs, the Upgrade button, the
    // path field and BitBtn1 are all disabled.
    QVERIFY(dialog->Running());
    QVERIFY(!dialog->BitBtn2->isEnabled() && !dialog->Edit1->isEnabled() && !dialog->BitBtn1->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(dialog->lblPhase->text(), phase, 10000);
    if (phase.startsWith(QLatin1String("Sending")))
        QTRY_VERIFY_WITH_TIMEOUT(dialog->ProgressBar1->value() > 0 || !dialog->lblFigures->text().isEmpty(), 5000);
    QTest::qWait(100);
    QVERIFY(dialog->Running());

    // Times the cancel. Every wait is 60000 ms, so an end within 5000 ms can only come from the
    // cancel.
    QElapsedTimer clock;
    clock.start();
    dialog->btnCancel->click();
    // The label changes during the click itself, before the upload has ended.
    QCOMPARE(dialog->lblPhase->text(), QStringLiteral("Cancelling the upgrade..."));
    QVERIFY(QTest::qWaitFor([&] { return !ended.isEmpty(); }, 5000)); // a hang fails here
    QVERIFY2(clock.elapsed() < 5000, "the cancel took effect late");
    // The first argument of the first UpgradeEnded carries the result, and Cancelled must be set.
    const TUpgradeResult result = ended.first().first().value<TUpgradeResult>();
    QVERIFY(result.Cancelled);
    QVERIFY(!dialog->Running());
    QCOMPARE(dialog->lblPhase->text(), QStringLiteral("The upgrade was cancelled."));
    QVERIFY(dialog->isVisible());
    // After the cancel, Upgrade is enabled again and Cancel disabled, ready for another try.
    QVERIFY(dialog->BitBtn2->isEnabled() && !dialog->btnCancel->isEnabled());
    QTest::qWait(50);
    QCOMPARE(dialogs.Messages, QStringList()); // a cancel asked for needs no message box
    // A cancel during the status read leaves the upload port without any post.
    if (f == F::dfT352)
        QCOMPARE(FUploadPort->RequestCount(), std::size_t{0}); // nothing was posted
}

void TUpgradeDialogTest::ClosingDuringAnUploadAsksThenCancels()
{
    auto window = NewWindow(FSettings);
    // The silent camera plus the 60000 ms timeout keep the upload waiting for an answer until it
    // is closed.
    FCamera->Fallback = {200, {}, {}, 0, PeerBehaviour::Silent};
    FSettings.HttpTimeoutMs = 60000;
    const QString path = File("fw.bin", kSystemMagic);
    auto dialog = Dialog(F::dfMOI, FCamera->Port());
    TDialogs dialogs;
    dialogs.Ignored = dialog.get();
    QSignalSpy ended(dialog.get(), &TfrmUpgradeSoft::UpgradeEnded);
    dialog->Edit1->setText(path);
    dialog->RadioButton1->setChecked(true);
    dialog->BitBtn2->click();
    QTRY_COMPARE_WITH_TIMEOUT(dialog->lblPhase->text(), QStringLiteral("Waiting for the camera's answer"), 10000);

    // No: the upload goes on, the dialog stays.
    dialogs.Actions.push_back(Press(QMessageBox::No));
    // BitBtn3 raises the question box, and TDialogs answers it with No.
    dialog->BitBtn3->click();
    // The action list empties only once the box appeared and was answered.
    QTRY_VERIFY(dialogs.Actions.empty());
    QTest::qWait(100);
    QVERIFY(dialog->Running());
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialogs.Messages.value(0),
             QStringLiteral("The upgrade is still running. Cancel it and close this window?"));

    // The close box, then Yes: the upload is cancelled and the dialog closes once it ended.
    dialogs.Actions.push_back(Press(QMessageBox::Yes));
    // The close box asks again. Yes cancels the upload, and the dialog hides only after
    // UpgradeEnded.
    dialog->close();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), 5000);
    QCOMPARE(ended.size(), 1);
    QVERIFY(ended.first().first().value<TUpgradeResult>().Cancelled);
    // A cancelled close rejects the dialog. The two questions are the only boxes shown; no cancel
    // or failure box follows.
    QCOMPARE(dialog->result(), int{QDialog::Rejected});
    QVERIFY(!dialog->Running());
    QCOMPARE(dialogs.Messages.size(), 2);
}

void TUpgradeDialogTest::TheChooserOffersPk2PackagesForCtp()
{
    auto window = NewWindow(FSettings);
    const QString package = FDir.filePath(QStringLiteral("fw.pk2"));
    {
        QFile f(package);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(Package());
    }
    // Port 80 is never contacted, since no upgrade is started here.
    auto dialog = Dialog(F::dfCTP, 80);
    TDialogs dialogs;
    dialogs.Ignored = dialog.get();
    QStringList filters;
    // Returns one action per opening of the chooser. An empty path rejects the chooser; otherwise
    // the name is typed and accepted. `path` is captured by value because the argument dies before
    // the action runs.
    const auto choose = [&](const QString& path) {
        return [&filters, path](QWidget* w) {
            auto* files = qobject_cast<QFileDialog*>(w);
            // A failing QVERIFY returns only from this lambda; QTest still records the failure.
            QVERIFY(files);
            filters << files->nameFilters();
            if (path.isEmpty()) {
                // The cast to QDialog allows reject to be called on the chooser.
                static_cast<QDialog*>(files)->reject();
                return;
            }
            // What a user types into the name field of the folder shown.
            files->setDirectory(QFileInfo(path).absolutePath());
            // Relies on the widget-based chooser's line edit with this object name.
            auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(QFileInfo(path).fileName());
            // QFileDialog declares accept as protected, so the call goes through QDialog, where it
            // is public. Virtual dispatch still runs the chooser's own accept, which takes the
            // typed name.
            static_cast<QDialog*>(files)->accept();
        };
    };
    dialogs.Actions = {choose(package), choose(QString())};
    dialog->BitBtn1->click();
    // The chosen path is shown with native separators.
    QCOMPARE(dialog->Edit1->text(), QDir::toNativeSeparators(package));
    dialog->BitBtn1->click(); // cancelled: the path stays
    QCOMPARE(dialog->Edit1->text(), QDir::toNativeSeparators(package));
    // Both openings offered only the *.pk2 filter.
    QCOMPARE(filters, (QStringList{QStringLiteral("Firmware(*.pk2)"), QStringLiteral("Firmware(*.pk2)")}));
}

// ---------------------------------------------------------------------------------------------
// The window

void TUpgradeDialogTest::UpgradeFromTheWindowDropsTheDeviceAndSearchesAgain()
{
    auto window = NewWindow(FSettings);
    // A fixed-IP MO_I row that points at the camera peer, so the window's upgrade goes there.
    TDevInfo d;
    d.DevType = F::dfMOI;
    d.Mac = "02AA00000001";
    d.IP = "127.0.0.1";
    d.SubMask = "255.0.0.0";
    d.HttpPort = FCamera->Port();
    d.IPMode = kModeFixed;
    window->DeviceList().AddOrUpdateDevice(d);
    window->DeviceList().SelectFirstIfNone();
    // The upgrade button lives on tabOther and must be visible and enabled for a selected device.
    window->PageControl->setCurrentWidget(window->tabOther);
    QVERIFY(window->btnUpgrade->isVisible() && window->btnUpgrade->isEnabled());
    // The search timer runs before the upgrade; the probe count taken next shows later whether a
    // new search went out.
    QVERIFY(window->Engine().TimerActive());
    const std::size_t probesBefore = FRig->Moi.Received.size();
    const QString path = File("fw.bin", kSystemMagic);

    TDialogs dialogs;
    QString prefilled;
    bool restedWhileOpen = false;
    // Records the prefilled account, then types it padded with spaces. The checks below show the
    // spaces trimmed and the & kept.
    dialogs.Actions.push_back([&](QWidget* w) {
        auto* account = qobject_cast<TfrmAuthInput*>(w);
        QVERIFY(account);
        prefilled = account->edUser->text() + QLatin1Char('/') + account->edPwd->text();
        account->edUser->setText(QStringLiteral(" admin "));
        account->edPwd->setText(QStringLiteral("s&cret "));
        account->btnOK->click();
    });
    dialogs.Actions.push_back([&](QWidget* w) {
        auto* upgrade = qobject_cast<TfrmUpgradeSoft*>(w);
        QVERIFY(upgrade);
        dialogs.Ignored = upgrade; // from here on only its message boxes are answered
        // While the upgrade dialog is open, the search rests and the upgrade button is disabled.
        restedWhileOpen = !window->Engine().TimerActive() && !window->btnUpgrade->isEnabled();
        // An answer merged meanwhile is taken, and the button still waits.
        TDevInfo renamed = d;
        renamed.Name = "renamed";
        window->DeviceList().AddOrUpdateDevice(renamed);
        restedWhileOpen = restedWhileOpen && window->edName->text() == QStringLiteral("renamed") &&
                          !window->btnUpgrade->isEnabled();
        // The window hands the dialog the device's address and port and the trimmed account.
        QCOMPARE(upgrade->DeviceAddress, QStringLiteral("127.0.0.1"));
        QCOMPARE(upgrade->Port, int{FCamera->Port()});
        QCOMPARE(upgrade->User, QStringLiteral("admin"));
        QCOMPARE(upgrade->Password, QStringLiteral("s&cret"));
        upgrade->Edit1->setText(path);
        upgrade->RadioButton1->setChecked(true);
        upgrade->BitBtn2->click();
    });
    dialogs.Actions.push_back(Press(QMessageBox::Ok));
    // The click returns only after all three actions ran, because the window runs both dialogs
    // modally.
    window->btnUpgrade->click();
    // For MO_I the account is prefilled with admin and an empty password.
    QCOMPARE(prefilled, QStringLiteral("admin/"));
    QVERIFY(restedWhileOpen);
    // The two dialogs are recorded by their object names and the message box by its text.
    QCOMPARE(dialogs.Messages,
             (QStringList{QStringLiteral("frmAuthInput"), QStringLiteral("frmUpgradeSoft"), QStringLiteral("Upgrade success!")}));
    QCOMPARE(FCamera->RequestCount(), std::size_t{1});
    // The & in the password is sent percent-encoded as %26.
    QCOMPARE(FCamera->Requests().front().Target,
             QByteArray("/upgrade_firmware.cgi?user=admin&pwd=s%26cret&next_url=reboot.htm"));
    // Gone from the list, searched for again; the search and the button are back.
    QCOMPARE(window->DeviceList().Count(), std::size_t{0});
    QTRY_VERIFY(FRig->Moi.Received.size() > probesBefore);
    QVERIFY(window->Engine().TimerActive());
    window->DeviceList().AddOrUpdateDevice(d); // it answers the new search
    window->DeviceList().SelectFirstIfNone();
    QVERIFY(window->btnUpgrade->isEnabled());
}

void TUpgradeDialogTest::CancelledAccountChangesNothing()
{
    auto window = NewWindow(FSettings);
    TDevInfo d;
    d.DevType = F::dfCTP;
    d.Mac = "02AA00000002";
    d.IP = "127.0.0.1";
    d.HttpPort = 80;
    window->DeviceList().AddOrUpdateDevice(d);
    window->DeviceList().SelectFirstIfNone();
    TDialogs dialogs;
    QString prefilled;
    dialogs.Actions.push_back([&](QWidget* w) {
        auto* account = qobject_cast<TfrmAuthInput*>(w);
        QVERIFY(account);
        prefilled = account->edUser->text() + QLatin1Char('/') + account->edPwd->text();
        account->reject();
    });
    // Rejecting the account dialog makes StartUpgrade return false before any upgrade dialog
    // opens.
    QVERIFY(window->StartUpgrade(int(F::dfCTP)) == false);
    QCOMPARE(prefilled, QStringLiteral("admin/kepru")); // the families' default password, for CTP only
    QCOMPARE(dialogs.Messages, QStringList{QStringLiteral("frmAuthInput")});
    // The device stays listed and the search keeps running.
    QCOMPARE(window->DeviceList().Count(), std::size_t{1});
    QVERIFY(window->Engine().TimerActive());
}

void TUpgradeDialogTest::CheckButtonShowsEachAnswerOfTheDdnsServer_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<QByteArray>("status");   // the status request's answer; null: connection cut
    QTest::addColumn<QByteArray>("password"); // the password request's answer; null: not asked
    QTest::addColumn<QString>("message");
    const auto series = int(F::dfT352);
    const QByteArray none;
    // A status answer starting with 1 means success, whatever follows.
    QTest::newRow("logged in") << series << QByteArray("1 anything") << none << QStringLiteral("Check successfully.");
    // Answers starting with 0 are mapped by their code. NOID needs no password request.
    QTest::newRow("no account") << series << QByteArray("0IDS_SERVER_NOID") << none
                                << QStringLiteral("Error: no DDNS account setting.\r\n\r\nPlease check the DDNS setting in IP camera.");
    // For MO_I an offline answer is reported at once; only the series row asks the password
    // request.
    QTest::newRow("MO_I offline") << int(F::dfMOI) << QByteArray("0IDS_SERVER_OFFLINE") << none
                                  << QStringLiteral("Error: IP camera have not log in DNS server.");
    QTest::newRow("offline, password right") << series << QByteArray("0IDS_SERVER_OFFLINE") << QByteArray("1")
                                             << QStringLiteral("Error: IP camera have not log in DNS server.");
    // Password answers beginning 0ERR carry the code after that prefix.
    QTest::newRow("offline, no account") << series << QByteArray("0IDS_SERVER_OFFLINE") << QByteArray("0ERRIDS_SERVER_NOID")
                                         << QStringLiteral("Error: no DDNS account setting.");
    QTest::newRow("offline, wrong password") << series << QByteArray("0IDS_SERVER_OFFLINE")
                                             << QByteArray("0ERRIDS_SERVER_NOAUTH")
                                             << QStringLiteral("Error: DDNS password is incorrect");
    // An unknown code is appended straight after "unknown error", with no space.
    QTest::newRow("offline, unknown code") << series << QByteArray("0IDS_SERVER_OFFLINE") << QByteArray("0WHAT")
                                           << QStringLiteral("Error: unknown errorWHAT");
    QTest::newRow("unknown code") << series << QByteArray("0BUSY") << none << QStringLiteral("Error: unknown errorBUSY");
    // When the first character is neither 0 nor 1, the whole answer is appended.
    QTest::newRow("other first character") << series << QByteArray("X9") << none << QStringLiteral("Error: unknown errorX9");
    QTest::newRow("empty answer") << series << QByteArray("") << none << QStringLiteral("Error: unknown error");
    // A null status makes the server close the connection at once, without an answer.
    QTest::newRow("server unreachable") << series << none << none
                                        << QStringLiteral("Error: could not connect the DDNS server");
}

void TUpgradeDialogTest::CheckButtonShowsEachAnswerOfTheDdnsServer()
{
    QFETCH(int, family);
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, password);
    QFETCH(QString, message);
    THttpPeer ddns;
    QVERIFY(ddns.Listen());
    // The status answer comes late, so the window is seen going on while the check runs.
    ddns.On("/func/getremote.asp", status.isNull() ? TPeerAnswer{200, {}, {}, 300, PeerBehaviour::CloseAtOnce}
                                                   : TPeerAnswer{200, status, {}, 300});
    ddns.On("/api/checkauth.asp", {200, password});
    // The outer address http://<account>.0.0.1 names the DDNS server 127.0.0.1 with this label.
    auto window = NewWindow(FSettings, TDdnsService{"127", ddns.Port(), 3000});
    TDevInfo d;
    d.DevType = static_cast<F>(family);
    d.Mac = "02AA00000003";
    d.IP = "10.0.0.5";
    d.HttpPort = 80;
    d.DdnsUser = "cam7";
    d.DdnsPassword = "p#w";
    d.DdnsServer = "0.0.1";
    window->DeviceList().AddOrUpdateDevice(d);
    window->DeviceList().SelectFirstIfNone();
    QCOMPARE(window->edOuterUrl->text(), QStringLiteral("http://cam7.0.0.1"));
    QVERIFY(window->spbCheckOuterUrl->isEnabled());

    TDialogs dialogs;
    dialogs.Actions.push_back(Press(QMessageBox::Ok));
    window->spbCheckOuterUrl->click();
    // The check runs asynchronously: it is still running after the click, and the button stays
    // disabled.
    QVERIFY(window->RemoteCheckRunning());
    QVERIFY(!window->spbCheckOuterUrl->isEnabled());
    // An answer merged meanwhile neither blocks nor brings the button back.
    TDevInfo other = d;
    other.Mac = "02AA00000004";
    // Adding a second device during the check leaves the button disabled.
    window->DeviceList().AddOrUpdateDevice(other);
    QCOMPARE(window->DeviceList().Count(), std::size_t{2});
    QVERIFY(!window->spbCheckOuterUrl->isEnabled());
    // A disabled button ignores click(), so no second check starts.
    window->spbCheckOuterUrl->click(); // no second check
    QTRY_VERIFY_WITH_TIMEOUT(!dialogs.Messages.isEmpty(), 10000);
    // startsWith allows text after the table's message, as in the no-account case.
    QVERIFY2(dialogs.Messages.first().startsWith(message), qPrintable(dialogs.Messages.first()));
    QTRY_VERIFY(window->spbCheckOuterUrl->isEnabled());
    QVERIFY(!window->RemoteCheckRunning());
    const std::vector<test::TPeerRequest> requests = ddns.Requests();
    QVERIFY(!requests.empty());
    // The status request names the account in its id parameter.
    QCOMPARE(requests.front().Target, QByteArray("/func/getremote.asp?id=cam7"));
    // The password request only where the table asks for it (a cut connection may be tried twice).
    std::vector<QByteArray> passwordRequests;
    for (const test::TPeerRequest& request : requests)
        if (request.Path() == "/api/checkauth.asp")
            passwordRequests.push_back(request.Target);
    if (password.isNull())
        QCOMPARE(passwordRequests.size(), std::size_t{0});
    else
        QCOMPARE(passwordRequests, std::vector<QByteArray>{QByteArray("/api/checkauth.asp?id=cam7&pwd=p%23w")});
}

void TUpgradeDialogTest::CheckWithoutADomainSendsNothing()
{
    THttpPeer ddns;
    QVERIFY(ddns.Listen());
    auto window = NewWindow(FSettings, TDdnsService{"127", ddns.Port(), 3000});
    TDevInfo d;
    d.DevType = F::dfT352;
    d.Mac = "02AA00000005";
    d.IP = "10.0.0.5";
    d.DdnsUser = "cam7";
    d.DdnsServer = "user"; // an account type: the settings' domain suffix, here one without a dot
    window->DeviceList().AddOrUpdateDevice(d);
    window->DeviceList().SelectFirstIfNone();
    // The suffix local comes from option.ini, written in main. It has no dot, so cam7 and local
    // join as cam7local.
    QCOMPARE(window->edOuterUrl->text(), QStringLiteral("http://cam7local"));
    TDialogs dialogs;
    window->spbCheckOuterUrl->click();
    // The check ends at once, with no box, no request to the DDNS peer, and the button enabled
    // again.
    QTRY_VERIFY(!window->RemoteCheckRunning());
    QTest::qWait(100);
    QCOMPARE(dialogs.Messages, QStringList());
    QCOMPARE(ddns.RequestCount(), std::size_t{0});
    QVERIFY(window->spbCheckOuterUrl->isEnabled());
}

int main(int argc, char** argv)
{
    // The temporary configuration folder lives for the whole run and is removed when main returns.
    QTemporaryDir config;
    if (!config.isValid())
        return 1;
    // XDG_CONFIG_HOME is pointed at the temporary folder before the application exists. Its
    // option.ini sets English texts, which the tests compare, and the local DDNS suffix.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QDir().mkpath(config.path() + QStringLiteral("/ipcamfinder"));
    QFile options(config.path() + QStringLiteral("/ipcamfinder/option.ini"));
    if (!options.open(QIODevice::WriteOnly))
        return 1;
    options.write("[Global]\r\nlan=en\r\nDdnsDomainSuffix=local\r\n");
    options.close();
    // The application is created only after option.ini is written; then qExec runs every test
    // slot.
    TFinderApplication app(argc, argv);
    TUpgradeDialogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "upgrade_dialog_test.moc"
