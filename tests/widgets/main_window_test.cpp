// The main window on the offscreen platform with the engine on loopback: the panel's rules per
// family, the address-mode and DNS-mode rules, the list view over the device list, apply and
// one key reaching a device port, the export file byte for byte, the change of language, the
// start-up question and the error report.
#include "../edge/engine_fixture.h"

#include "discovery/qt/discovery_engine.h"
#include "ui/lang/qt/lang_runtime.h"
#include "ui/lang/qt/option_file.h"
#include "ui/qt/auth_input.h"
#include "ui/qt/device_list_model.h"
#include "ui/qt/finder_application.h"
#include "ui/qt/ip_edit.h"
#include "ui/qt/main_window.h"
#include "discovery/onvif.h"
#include "discovery/qt/onvif_search.h"
#include "modal_dialogs.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>

using namespace ipcam;

namespace {

using F = DeviceFamily;

TDevInfo Device(F family, const char* mac, const char* ip)
{
    TDevInfo d;
    d.DevType = family;
    d.Mac = mac;
    d.IP = ip;
    d.SubMask = "255.255.255.0";
    d.Gateway = "10.0.0.1";
    d.Dns1 = "10.0.0.53";
    d.Dns2 = "10.0.0.54";
    d.HttpPort = 80;
    d.IPMode = kModeFixed;
    d.Name = "cam";
    return d;
}

// Serves as the window's adapter source. The wired adapter comes first and sets no DNS addresses,
// so the current-computer DNS field starts empty and One Key falls back to the gateway. The
// wireless adapter at index 1 carries its own values, which the language test keeps selected.
std::vector<TNET_CARD> Cards()
{
    TNET_CARD wired;
    wired.Description = "eth0 (wired)";
    wired.IPAddr = "192.168.1.20";
    wired.SubnetMask = "255.255.255.0";
    wired.GatewayAddr = "192.168.1.1";
    TNET_CARD wireless;
    wireless.Description = "wlan0 (wireless)";
    wireless.IPAddr = "10.1.0.7";
    wireless.SubnetMask = "255.255.0.0";
    wireless.GatewayAddr = "10.1.0.1";
    wireless.DnsAddr1 = "10.1.0.53";
    wireless.DnsAddr2 = "10.1.0.54";
    return {wired, wireless};
}

// Returns a dialog action that fills the account dialog's user and password fields and presses OK.
// A failed QVERIFY inside the lambda only returns from the lambda, after QtTest has recorded the
// failure.
TDialogs::TAction Account(const QString& user, const QString& password)
{
    return [user, password](QWidget* w) {
        auto* dialog = qobject_cast<TfrmAuthInput*>(w);
        QVERIFY(dialog);
        dialog->edUser->setText(user);
        dialog->edPwd->setText(password);
        dialog->btnOK->click();
    };
}

// Returns an action that rejects whatever dialog is shown; the static_cast requires that the
// widget is a QDialog.
TDialogs::TAction CancelDialog()
{
    return [](QWidget* w) { static_cast<QDialog*>(w)->reject(); };
}

// Returns an action for the save dialog. When proposed is not null, it first records the file the
// dialog offers. It then points the dialog at the target's folder and types the bare file name.
// The lookup of "fileNameEdit" needs Qt's own file dialog widget, whose name field carries that
// object name.
TDialogs::TAction SaveAs(const QString& path, QString* proposed)
{
    return [path, proposed](QWidget* w) {
        auto* files = qobject_cast<QFileDialog*>(w);
        QVERIFY(files);
        if (proposed)
            *proposed = files->selectedFiles().value(0);
        // What a user types into the name field of the folder shown.
        files->setDirectory(QFileInfo(path).absolutePath());
        auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(QFileInfo(path).fileName());
        static_cast<QDialog*>(files)->accept();
    };
}

} // namespace

// QtTest runs each private slot in turn, with init before it and cleanup after it; a "_data" slot
// feeds rows to the slot of the same name.
class TMainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void StartsWithAnEmptyDisabledPanel();
    void FamilyRulesOfThePanel_data();
    void FamilyRulesOfThePanel();
    void SwitchingFamiliesRestoresWhatAnotherHid();
    void InnerAndOuterAddressesAndOpeningThem();
    void AddressModeAndDnsModeRules();
    void UnchangedFieldsGiveBackTheDevicesOwnTexts();
    void TheListViewFollowsTheListAndSortsByHeader();
    void ApplySendsTheFamilysCommandAndSearchesAgain();
    void ApplyRefusalsAndCancel();
    void OneKeyTakesThePcsNetwork();
    void HiddenKeyRemovesAZebrinDevice();
    void ExportWritesTheListByteForByte();
    void ChangingTheLanguageKeepsAdapterAndSelection();
    void MulticastFailureAsksWhetherToGoOn();
    void AnErrorInAHandlerIsReportedAndTheProgramGoesOn();
    void OnvifRowsAreShownReadOnlyAndTheCheckBoxTurnsTheSearch();

private:
    // Creates a window wired to this fixture's rig, folder and URL log; show is false only where
    // the window must not be shown.
    std::unique_ptr<TfrmMain> NewWindow(bool show = true);
    // Selects the view row of the list index found by MAC; this relies on view rows matching list
    // indexes.
    void Select(TfrmMain& window, const TDevInfo& device);

    // One temporary folder, shared by all tests, serves as both pack base and program folder.
    // Because it holds no pack key and no logo file, the UID label keeps its plain text and the
    // logo stays hidden.
    QTemporaryDir FBase;
    // Recreated for every test in init, so each test's received-datagram lists start empty.
    std::unique_ptr<test::TLoopbackEngine> FRig;
    // Every URL the window asks to open, in order, captured through the OpenUrl hook instead of a
    // browser.
    QList<QUrl> FOpened;
};

// The engine settings come from the loopback rig, so the window's datagrams reach the rig's fake
// devices. The long tick means only explicit AgeDevices calls remove rows. A window that is never
// exposed only logs a warning, and the test goes on.
std::unique_ptr<TfrmMain> TMainWindowTest::NewWindow(bool show)
{
    TMainWindowSetup setup;
    setup.Engine = FRig->Settings;
    setup.Engine.TickMs = 600000; // no tick ages the rows a test puts in
    setup.NetCards = Cards;
    setup.PackBase = FBase.path();
    setup.ProgramDir = FBase.path();
    setup.OpenUrl = [this](const QUrl& url) { FOpened << url; };
    auto window = std::make_unique<TfrmMain>(setup);
    if (show) {
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("the window was not exposed");
    }
    return window;
}

void TMainWindowTest::Select(TfrmMain& window, const TDevInfo& device)
{
    // A failed QVERIFY here returns only from Select, not from the calling test, which then
    // carries on with the old selection.
    const std::optional<std::size_t> row = window.DeviceList().IndexOfMac(device.Mac);
    QVERIFY(row);
    window.ListView->selectRow(static_cast<int>(*row));
}

void TMainWindowTest::init()
{
    // Checked before every test because the shared folder is created with the fixture object.
    QVERIFY(FBase.isValid());
    FRig = std::make_unique<test::TLoopbackEngine>();
    // Cleared so one test's opened URLs never show up in the next.
    FOpened.clear();
}

// Each test's window is a local that is destroyed when the test returns, which is before cleanup
// releases the rig.
void TMainWindowTest::cleanup() { FRig.reset(); }

void TMainWindowTest::StartsWithAnEmptyDisabledPanel()
{
    auto window = NewWindow();
    QCOMPARE(window->windowTitle(), QStringLiteral("IP Camera Finder"));
    QVERIFY(window->width() >= 709 && window->height() >= 468);
    QVERIFY(!window->btnApply->isEnabled());
    QVERIFY(!window->btnFill->isEnabled());
    // Checks that every named control on both tabs starts disabled. Controls with no object name,
    // Qt's own "qt_" children, and children whose names begin with "field" or "dot" are left out
    // of the check.
    for (QWidget* tab : {window->tabGeneral, window->tabOther})
        for (QWidget* control : tab->findChildren<QWidget*>())
            if (!control->objectName().isEmpty() && !control->objectName().startsWith(QLatin1String("qt_")) &&
                !control->objectName().startsWith(QLatin1String("field")) &&
                !control->objectName().startsWith(QLatin1String("dot")))
                QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
    // With nothing selected, every address field shows all zeros rather than being blank.
    for (TIPEdit* field : {window->edIP, window->edSubMask, window->edGateway, window->edDNSServer, window->edDnsServer2})
        QCOMPARE(field->IPString(), QStringLiteral("0.0.0.0"));
    for (QLineEdit* edit : {window->edName, window->edUrl, window->edOuterUrl, window->lblMac, window->edDDnsPwd,
                            window->edVersion, window->edtUID})
        QVERIFY(edit->text().isEmpty());
    // The count label joins a prefix and the row count, here "Count:" and 0.
    QCOMPARE(window->lblDevNum->text(), QStringLiteral("Count:0"));
    // The current computer: the first adapter, its values.
    QCOMPARE(window->cmbCards->count(), 2);
    QCOMPARE(window->cmbCards->currentIndex(), 0);
    QCOMPARE(window->edCurIP->text(), QStringLiteral("192.168.1.20"));
    QCOMPARE(window->edCurGate->text(), QStringLiteral("192.168.1.1"));
    QVERIFY(window->edCurDNS->text().isEmpty());
    // Header texts are compared exactly as the model returns them, per column, under the English
    // setting from main.
    QCOMPARE(window->ListModel().headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("端口"));
    QCOMPARE(window->ListModel().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Mode"));
    QCOMPARE(window->Label13->text(), QStringLiteral("UID   值:")); // no pack key
    QVERIFY(window->img1->isHidden()); // no logo file
}

void TMainWindowTest::FamilyRulesOfThePanel_data()
{
    // Each row gives, for one family: whether the address-mode combo and its label are shown,
    // which modes it offers, whether the name can be edited, whether the upgrade button is shown,
    // whether the password and its label are shown, whether the DNS-mode buttons are shown, and
    // whether the second DNS field is enabled.
    QTest::addColumn<int>("family");
    QTest::addColumn<bool>("modeShown");
    QTest::addColumn<QStringList>("modes");
    QTest::addColumn<bool>("nameEditable");
    QTest::addColumn<bool>("upgrade");
    QTest::addColumn<bool>("password");
    QTest::addColumn<bool>("dnsMode");
    QTest::addColumn<bool>("secondDns");
    const QStringList all{QStringLiteral("PPPoE"), QStringLiteral("Dynamic IP"), QStringLiteral("Fixed IP")};
    const QStringList noPppoe{QStringLiteral("Dynamic IP"), QStringLiteral("Fixed IP")};
    // Starts a named row with the family as an int, since the column is declared as int and the
    // enum is cast back in the test.
    const auto row = [](const char* name, F f) -> QTestData& { return QTest::newRow(name) << static_cast<int>(f); };
    row("ZEBRIN", F::dfZebrin) << true << all << true << false << true << true << true;
    // An MO_I device hides the mode combo, keeps the name read-only, shows the upgrade button,
    // hides the password and the DNS-mode buttons, and still enables the second DNS field.
    row("MO_I", F::dfMOI) << false << all << false << true << false << true << false;
    row("uiv2", F::dfUiv2) << true << noPppoe << false << true << true << true << true;
    row("SQ610", F::dfSQ610) << true << all << true << false << true << false << true;
    row("video server", F::dfHisi) << true << all << true << false << true << true << false;
    row("HDS", F::dfHDS) << true << noPppoe << true << false << true << true << true;
    row("camera series", F::dfT352) << true << noPppoe << true << true << true << true << true;
}

void TMainWindowTest::FamilyRulesOfThePanel()
{
    QFETCH(int, family);
    QFETCH(bool, modeShown);
    QFETCH(QStringList, modes);
    QFETCH(bool, nameEditable);
    QFETCH(bool, upgrade);
    QFETCH(bool, password);
    QFETCH(bool, dnsMode);
    QFETCH(bool, secondDns);
    auto window = NewWindow();
    // Every family is checked against the same MAC and IP, so the differences come only from the
    // family.
    TDevInfo d = Device(static_cast<F>(family), "02AA00000001", "10.0.0.5");
    // A password is set so that its text and masking are checked even for families that hide the
    // field.
    d.DdnsPassword = "secret";
    window->DeviceList().AddOrUpdateDevice(d);
    // Selecting the only row is what fills and enables the panel.
    window->DeviceList().SelectFirstIfNone();
    QVERIFY(window->btnApply->isEnabled());
    QVERIFY(window->btnFill->isEnabled());
    QCOMPARE(!window->cmbIPAss->isHidden(), modeShown);
    QCOMPARE(!window->Label4->isHidden(), modeShown);
    QStringList offered;
    for (int i = 0; i < window->cmbIPAss->count(); ++i)
        offered << window->cmbIPAss->itemText(i);
    QCOMPARE(offered, modes);
    // The record is in fixed mode, so the combo shows "Fixed IP" even when it is hidden.
    QCOMPARE(window->cmbIPAss->currentText(), QStringLiteral("Fixed IP"));
    QCOMPARE(window->edName->isReadOnly(), !nameEditable);
    QCOMPARE(!window->btnUpgrade->isHidden(), upgrade);
    // The upgrade button's Tag property carries the family's numeric value.
    QCOMPARE(window->btnUpgrade->property("Tag").toInt(), family);
    QCOMPARE(!window->edDDnsPwd->isHidden(), password);
    QCOMPARE(!window->Label2->isHidden(), password);
    QCOMPARE(window->edDDnsPwd->text(), QStringLiteral("secret"));
    QCOMPARE(window->edDDnsPwd->echoMode(), QLineEdit::Password); // masked until revealed
    QCOMPARE(!window->rbDns_Fix->isHidden(), dnsMode);
    QCOMPARE(!window->rbDns_Auto->isHidden(), dnsMode);
    QCOMPARE(window->edDnsServer2->isEnabled(), secondDns);
    QVERIFY(window->edDNSServer->isEnabled()); // fixed mode: DNS given by hand
    // The data port and its label stay hidden for every family in the table.
    QVERIFY(window->lblDataPort->isHidden() && window->edDataPort->isHidden());
    // The reveal button is clicked only where the password is visible.
    if (password) {
        window->spbShowDdnsPwd->click();
        QCOMPARE(window->edDDnsPwd->echoMode(), QLineEdit::Normal);
    }
}

void TMainWindowTest::SwitchingFamiliesRestoresWhatAnotherHid()
{
    auto window = NewWindow();
    const TDevInfo moi = Device(F::dfMOI, "02AA00000001", "10.0.0.5");
    const TDevInfo zebrin = Device(F::dfZebrin, "02AA00000002", "10.0.0.6");
    window->DeviceList().AddOrUpdateDevice(moi);
    window->DeviceList().AddOrUpdateDevice(zebrin);
    // The MO_I device is selected first so that the Zebrin selection has to undo what MO_I hid or
    // locked.
    Select(*window, moi);
    QVERIFY(window->cmbIPAss->isHidden());
    QVERIFY(window->edDDnsPwd->isHidden());
    QVERIFY(window->edName->isReadOnly());
    QVERIFY(!window->btnUpgrade->isHidden());
    Select(*window, zebrin);
    QVERIFY(!window->cmbIPAss->isHidden());
    QVERIFY(!window->Label4->isHidden());
    QVERIFY(!window->rbDns_Fix->isHidden());
    QVERIFY(!window->edDDnsPwd->isHidden());
    QVERIFY(!window->edName->isReadOnly());
    QVERIFY(window->btnUpgrade->isHidden());
    QCOMPARE(window->edIP->IPString(), QStringLiteral("10.0.0.6"));
    // No selection any more: the panel empties and disables itself again.
    window->ListView->clearSelection();
    QVERIFY(!window->btnApply->isEnabled());
    QCOMPARE(window->edIP->IPString(), QStringLiteral("0.0.0.0"));
    QVERIFY(window->edName->text().isEmpty());
    QVERIFY(window->edtUID->text().isEmpty());
}

void TMainWindowTest::InnerAndOuterAddressesAndOpeningThem()
{
    auto window = NewWindow();
    window->spbOpenClick(); // a double click with nothing selected opens nothing
    QVERIFY(FOpened.isEmpty());

    TDevInfo plain = Device(F::dfZebrin, "02AA00000001", "10.0.0.5");
    TDevInfo ddns = Device(F::dfZebrin, "02AA00000002", "10.0.0.6");
    ddns.HttpPort = 8080;
    ddns.DdnsUser = "cam7";
    ddns.DdnsServer = "ddns.example.org";
    window->DeviceList().AddOrUpdateDevice(plain);
    window->DeviceList().AddOrUpdateDevice(ddns);
    Select(*window, ddns);
    QCOMPARE(window->edUrl->text(), QStringLiteral("http://10.0.0.6:8080"));
    QCOMPARE(window->edOuterUrl->text(), QStringLiteral("http://cam7.ddns.example.org"));
    QVERIFY(window->spbOpenOuterUrl->isEnabled() && window->spbCheckOuterUrl->isEnabled() && window->Label6->isEnabled());
    window->spbOpenOuterUrl->click();
    emit window->ListView->doubleClicked(window->ListModel().index(1, 0));
    QCOMPARE(FOpened, (QList<QUrl>{QUrl(QStringLiteral("http://cam7.ddns.example.org")),
                                   QUrl(QStringLiteral("http://10.0.0.6:8080"))}));

    Select(*window, plain); // right after a device that had one
    // Port 80 is left out of the inner address, and the outer address is cleared rather than kept
    // from the previous device.
    QCOMPARE(window->edUrl->text(), QStringLiteral("http://10.0.0.5"));
    QVERIFY(window->edOuterUrl->text().isEmpty());
    QVERIFY(!window->spbOpenOuterUrl->isEnabled() && !window->spbCheckOuterUrl->isEnabled());

    // A page address made of what a device reported is opened only when it is a web address.
    TDevInfo odd = Device(F::dfZebrin, "02AA00000003", "10.0.0.7");
    // A user name with a space yields an outer text that does not count as a web address, so
    // clicking opens nothing.
    odd.DdnsUser = "x y";
    odd.DdnsServer = "a";
    window->DeviceList().AddOrUpdateDevice(odd);
    Select(*window, odd);
    FOpened.clear();
    window->spbOpenOuterUrl->click();
    QVERIFY(FOpened.isEmpty());
}

void TMainWindowTest::AddressModeAndDnsModeRules()
{
    auto window = NewWindow();
    TDevInfo d = Device(F::dfZebrin, "02AA00000001", "10.0.0.5");
    // A dynamic device with automatic DNS: both DNS buttons are offered and the DNS fields start
    // disabled.
    d.IPMode = kModeDynamic;
    d.DnsAuto = true;
    window->DeviceList().AddOrUpdateDevice(d);
    window->DeviceList().SelectFirstIfNone();
    // Dynamic: the addresses are shown read-only, both DNS buttons can be chosen.
    QVERIFY(!window->edIP->isHidden() && !window->edIP->isEnabled());
    QVERIFY(window->rbDns_Auto->isChecked() && window->rbDns_Auto->isEnabled() && window->rbDns_Fix->isEnabled());
    QVERIFY(!window->edDNSServer->isEnabled() && !window->edDnsServer2->isEnabled());
    // Choosing fixed DNS by mouse enables both DNS fields and the label of the first.
    QTest::mouseClick(window->rbDns_Fix, Qt::LeftButton);
    QVERIFY(window->edDNSServer->isEnabled() && window->lblDnsServer->isEnabled() && window->edDnsServer2->isEnabled());

    // Picks a mode by its item data, the mode constant, so the choice does not depend on the
    // item's translated text.
    const auto choose = [&](int tag) { window->cmbIPAss->setCurrentIndex(window->cmbIPAss->findData(tag)); };
    // PPPoE hides the address fields and their labels, forces automatic DNS and disables the
    // fixed-DNS button.
    choose(kModePppoe);
    for (QWidget* w : std::initializer_list<QWidget*>{window->edIP, window->edSubMask, window->edGateway, window->lblIP,
                                                      window->lblSubmask, window->lblGateway})
        QVERIFY2(w->isHidden(), qPrintable(w->objectName()));
    QVERIFY(window->rbDns_Auto->isChecked() && window->rbDns_Auto->isEnabled() && !window->rbDns_Fix->isEnabled());
    QVERIFY(!window->edDNSServer->isEnabled());

    // Fixed mode does the reverse: the address fields are shown and editable, fixed DNS is forced
    // and the automatic button is disabled.
    choose(kModeFixed);
    QVERIFY(!window->edIP->isHidden() && window->edIP->isEnabled() && window->edGateway->isEnabled());
    QVERIFY(window->rbDns_Fix->isChecked() && !window->rbDns_Auto->isEnabled());
    QVERIFY(window->edDNSServer->isEnabled() && window->edDnsServer2->isEnabled());

    // A video server has no second DNS server, whatever the DNS mode.
    TDevInfo hisi = Device(F::dfHisi, "02AA00000002", "10.0.0.6");
    window->DeviceList().AddOrUpdateDevice(hisi);
    Select(*window, hisi);
    QVERIFY(window->rbDns_Fix->isChecked());
    // Even in fixed DNS mode, a video server keeps the second DNS field and its label disabled.
    QVERIFY(window->edDNSServer->isEnabled() && !window->edDnsServer2->isEnabled() && !window->lblDnsServer2->isEnabled());
}

void TMainWindowTest::UnchangedFieldsGiveBackTheDevicesOwnTexts()
{
    auto window = NewWindow();
    TDevInfo d = Device(F::dfZebrin, "02AA00000001", "10.0.0.5");
    // Empty DNS strings on the device must give blank fields and then empty strings again, not an
    // all-ones or all-zero address.
    d.Dns1 = "";
    d.Dns2 = "";
    d.Name = "\xC9\xE3\xCF\xF1"; // not UTF-8: shown decoded, given back as the device's bytes
    window->DeviceList().AddOrUpdateDevice(d);
    window->DeviceList().SelectFirstIfNone();
    QVERIFY(window->edDNSServer->Blank()); // not 255.255.255.255
    QVERIFY(window->edDnsServer2->Blank());
    // ReadPanel compares the panel against the given device. Untouched fields hand back that
    // device's own text: here empty DNS, the raw name bytes and the unchanged IP.
    TEdits edits = window->ReadPanel(d);
    QCOMPARE(edits.Dns1, std::string());
    QCOMPARE(edits.Dns2, std::string());
    QCOMPARE(edits.Name, d.Name);
    QCOMPARE(edits.IP, std::string("10.0.0.5"));
    QCOMPARE(edits.DataPort, std::uint16_t{0}); // not the hidden spin field's minimum

    // What the user typed is taken as typed.
    for (int i = 0; i < 4; ++i) {
        window->edDNSServer->FieldEdit(i)->setFocus();
        QTest::keyClicks(window->edDNSServer->FieldEdit(i), QStringLiteral("8"));
    }
    window->edName->setFocus();
    // The name is selected first so that the typed text replaces "cam" instead of extending it.
    window->edName->selectAll();
    QTest::keyClicks(window->edName, QStringLiteral("gate-1"));
    edits = window->ReadPanel(d);
    QCOMPARE(edits.Dns1, std::string("8.8.8.8"));
    QCOMPARE(edits.Dns2, std::string());
    QCOMPARE(edits.Name, std::string("gate-1"));

    // A merge that changes the shown device writes its values again where they differ from
    // what the fields show; a field written from the device gives back the device's text.
    TDevInfo refreshed = d;
    refreshed.Gateway = "10.0.0.254";
    window->DeviceList().AddOrUpdateDevice(refreshed);
    QCOMPARE(window->edGateway->IPString(), QStringLiteral("10.0.0.254"));
    QVERIFY(window->edDNSServer->Blank());
    edits = window->ReadPanel(refreshed);
    QCOMPARE(edits.Dns1, std::string());
    QCOMPARE(edits.Name, d.Name);
    QCOMPARE(edits.Gateway, std::string("10.0.0.254"));
}

void TMainWindowTest::TheListViewFollowsTheListAndSortsByHeader()
{
    auto window = NewWindow();
    // The tester watches the model for the whole test and reports any broken model rule as a test
    // failure.
    QAbstractItemModelTester tester(&window->ListModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    TDeviceList& list = window->DeviceList();
    // Counts resets, so the test can show that new devices arrive as row insertions.
    QSignalSpy resets(&window->ListModel(), &QAbstractItemModel::modelReset);
    const char* ips[] = {"10.0.0.10", "10.0.0.9", "10.0.0.100", "10.0.0.2"};
    for (int i = 0; i < 4; ++i) {
        TDevInfo d = Device(F::dfZebrin, "", ips[i]);
        // Gives MACs 02AA00000000 to 02AA00000003 and names d, c, b, a in insertion order, so the
        // IP order, the name order and the insertion order all differ.
        d.Mac = "02AA0000000" + std::to_string(i);
        d.Name = std::string(1, static_cast<char>('d' - i));
        list.AddOrUpdateDevice(d);
    }
    QCOMPARE(resets.count(), 0); // answers insert rows, they never reset the view
    QCOMPARE(window->lblDevNum->text(), QStringLiteral("Count:4"));
    const auto column = [&](int c) {
        QStringList texts;
        for (int r = 0; r < window->ListModel().rowCount(); ++r)
            texts << window->ListModel().index(r, c).data().toString();
        return texts;
    };
    // The IP column sorts by number, giving 2, 9, 10, 100; a text sort would give 10, 100, 2, 9.
    QCOMPARE(column(2), (QStringList{"10.0.0.2", "10.0.0.9", "10.0.0.10", "10.0.0.100"}));
    QCOMPARE(column(0), (QStringList{"M", "M", "M", "M"}));
    QCOMPARE(column(3), (QStringList{"80", "80", "80", "80"}));

    // Selection both ways, and it follows its row when the row moves.
    window->ListView->selectRow(1);
    QCOMPARE(list.SelectedIndex(), std::optional<std::size_t>(1));
    QCOMPARE(window->edIP->IPString(), QStringLiteral("10.0.0.9"));
    QHeaderView* header = window->ListView->horizontalHeader();
    emit header->sectionClicked(2); // the IP column again: descending
    QCOMPARE(column(2), (QStringList{"10.0.0.100", "10.0.0.10", "10.0.0.9", "10.0.0.2"}));
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    emit header->sectionClicked(1); // the name column: ascending by name
    QCOMPARE(column(1), (QStringList{"a", "b", "c", "d"}));
    const QModelIndexList selected = window->ListView->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().data().toString(), QStringLiteral("M"));
    QCOMPARE(window->ListModel().index(selected.first().row(), 2).data().toString(), QStringLiteral("10.0.0.9"));
    QCOMPARE(list.SelectedIndex(), std::optional<std::size_t>(selected.first().row()));
    emit header->sectionClicked(3); // the port column sorts too
    QCOMPARE(list.SortColumn(), 3);

    // A merge that changes the selected device refreshes the panel; ageing removes rows.
    TDevInfo moved = list.At(*list.SelectedIndex());
    moved.IP = "10.0.0.99";
    list.AddOrUpdateDevice(moved);
    QCOMPARE(window->edIP->IPString(), QStringLiteral("10.0.0.99"));
    // With the tick pushed out of the way, kRowLifetime explicit ageing passes with no answers
    // remove every row. That also clears the selection, disables Apply and resets the count.
    for (int tick = 0; tick < kRowLifetime; ++tick)
        list.AgeDevices();
    QCOMPARE(window->ListModel().rowCount(), 0);
    QVERIFY(!window->btnApply->isEnabled());
    QCOMPARE(window->lblDevNum->text(), QStringLiteral("Count:0"));
}

void TMainWindowTest::ApplySendsTheFamilysCommandAndSearchesAgain()
{
    auto window = NewWindow();
    TDialogs dialogs;
    TDevInfo d = Device(F::dfZebrin, "02AA00000001", "10.0.0.5");
    // Sub-type 2 is the Zebrin sub-type that Apply configures; the refusal test shows sub-type 0
    // sends nothing.
    d.SubType = 2;
    window->DeviceList().AddOrUpdateDevice(d);
    window->DeviceList().SelectFirstIfNone();
    window->edName->selectAll();
    QTest::keyClicks(window->edName, QStringLiteral("new-name"));
    QCOMPARE(window->edName->text(), QStringLiteral("new-name"));
    window->cmbIPAss->setCurrentIndex(window->cmbIPAss->findData(int{kModeFixed}));
    QLineEdit* last = window->edIP->FieldEdit(3);
    last->selectAll();
    QTest::keyClicks(last, QStringLiteral("77"));

    QString prefilled;
    // Records what the account dialog shows before anything is typed, then fills it with a user
    // padded by spaces.
    dialogs.Actions.push_back([&](QWidget* w) {
        auto* account = qobject_cast<TfrmAuthInput*>(w);
        QVERIFY(account);
        prefilled = account->edUser->text() + QLatin1Char('/') + account->edPwd->text();
        Account(QStringLiteral(" admin "), QStringLiteral("secret"))(w);
    });
    window->btnApply->click();
    QCOMPARE(prefilled, QStringLiteral("admin/")); // the settings' account, no password for this family
    QByteArray command;
    // Polls the rig's fake device for up to three seconds and keeps the last matching configure
    // command it received.
    QVERIFY(QTest::qWaitFor([&] {
        for (const QByteArray& received : FRig->Comma.Received)
            if (received.startsWith("ZEBRINQUERY,1,"))
                command = received;
        return !command.isEmpty();
    }, 3000));
    // The command carries the MAC twice, the new IP, port, mask, gateway and name, then the
    // device's two DNS servers. The user arrives trimmed to "admin", followed by the password.
    QCOMPARE(command, QByteArray("ZEBRINQUERY,1,02AA00000001,02AA00000001,10.0.0.77,80,255.255.255.0,10.0.0.1,"
                                 "new-name,,,,0,0,0,10.0.0.53,10.0.0.54,admin,secret"));
    QCOMPARE(window->DeviceList().Count(), 0u); // gone until it answers the new search
    // The single queued action has been used, so exactly one dialog was shown.
    QVERIFY(dialogs.Actions.empty());
}

void TMainWindowTest::ApplyRefusalsAndCancel()
{
    auto window = NewWindow();
    TDialogs dialogs;
    // Counts the configure commands that reached either the Zebrin fake or the HDS fake, so a
    // refusal can be shown to have sent nothing to both.
    const auto sentCommands = [&] {
        int n = 0;
        for (const QByteArray& r : FRig->Comma.Received)
            n += r.startsWith("ZEBRINQUERY,1,") ? 1 : 0;
        for (const QByteArray& r : FRig->Hds.Received)
            n += r.startsWith("CMD * HDS") ? 1 : 0;
        return n;
    };

    // Cancelling the account dialog sends nothing and keeps the row.
    TDevInfo zebrin = Device(F::dfZebrin, "02AA00000001", "10.0.0.5");
    zebrin.SubType = 2;
    window->DeviceList().AddOrUpdateDevice(zebrin);
    Select(*window, zebrin);
    dialogs.Actions.push_back(CancelDialog());
    window->btnApply->click();
    QCOMPARE(window->DeviceList().Count(), 1u);

    // An empty port: the port message, the focus on the port.
    window->edPort->findChild<QLineEdit*>()->clear();
    // Queues the OK answer for the message box that the empty port triggers; the shown text is
    // recorded in Messages.
    dialogs.Actions.push_back(Press(QMessageBox::Ok));
    window->btnApply->click();
    QCOMPARE(dialogs.Messages.last(), QStringLiteral("Please input HTTP port."));

    // An HDS device without a gateway: the gateway message, nothing sent.
    TDevInfo hds = Device(F::dfHDS, "02AA00000002", "10.0.0.6");
    // A gateway of all zeros counts as no gateway for an HDS device.
    hds.Gateway = "0.0.0.0";
    window->DeviceList().AddOrUpdateDevice(hds);
    Select(*window, hds);
    dialogs.Actions.push_back(Press(QMessageBox::Ok));
    window->btnApply->click();
    QCOMPARE(dialogs.Messages.last(), QStringLiteral("Please fill Gateway."));

    // A ZEBRIN device of another sub-type and a PRAXO device: nothing, without a word.
    TDevInfo other = Device(F::dfZebrin, "02AA00000003", "10.0.0.7");
    other.SubType = 0;
    const TDevInfo praxo = Device(F::dfPraxo, "02AA00000004", "10.0.0.8");
    window->DeviceList().AddOrUpdateDevice(other);
    window->DeviceList().AddOrUpdateDevice(praxo);
    // Takes the message count before the silent cases, so any new message would show up as a
    // difference.
    const qsizetype shown = dialogs.Messages.size();
    for (const TDevInfo& quiet : {other, praxo}) {
        Select(*window, quiet);
        window->btnApply->click();
    }
    // Gives any datagram time to arrive before the count of zero is trusted.
    QTest::qWait(100);
    QCOMPARE(dialogs.Messages.size(), shown);
    QCOMPARE(sentCommands(), 0);
    // All four rows remain, because no refused or silent apply starts a new search.
    QCOMPARE(window->DeviceList().Count(), 4u);
}

void TMainWindowTest::OneKeyTakesThePcsNetwork()
{
    auto window = NewWindow();
    TDialogs dialogs;
    // Host part 35, dynamic mode: One Key first refuses outright, then asks once fixed mode is
    // chosen.
    TDevInfo d = Device(F::dfZebrin, "02AA00000001", "10.0.0.35");
    d.SubType = 2;
    d.IPMode = kModeDynamic;
    window->DeviceList().AddOrUpdateDevice(d);
    window->DeviceList().SelectFirstIfNone();

    dialogs.Actions.push_back(Press(QMessageBox::Ok));
    window->btnFill->click(); // not in fixed mode
    QCOMPARE(dialogs.Messages.last(), QStringLiteral("The network is not \"Fixed IP\", this operation could not be done."));

    window->cmbIPAss->setCurrentIndex(window->cmbIPAss->findData(int{kModeFixed}));
    dialogs.Actions.push_back(Press(QMessageBox::No));
    window->btnFill->click(); // asked, and refused
    QCOMPARE(dialogs.Messages.last(),
             QStringLiteral("Sure to configurate IP Camera according to current computer configuration?"));
    // Answering No leaves the panel's address untouched.
    QCOMPARE(window->edIP->IPString(), QStringLiteral("10.0.0.35"));

    // The PC's adapter has no DNS server: both DNS fields take its gateway.
    dialogs.Actions.push_back(Press(QMessageBox::Yes));
    dialogs.Actions.push_back(Account(QStringLiteral("admin"), QString()));
    window->btnFill->click();
    QByteArray command;
    QVERIFY(QTest::qWaitFor([&] {
        for (const QByteArray& received : FRig->Comma.Received)
            if (received.startsWith("ZEBRINQUERY,1,"))
                command = received;
        return !command.isEmpty();
    }, 3000));
    QCOMPARE(command, QByteArray("ZEBRINQUERY,1,02AA00000001,02AA00000001,192.168.1.35,80,255.255.255.0,192.168.1.1,"
                                 "cam,,,,0,0,0,192.168.1.1,192.168.1.1,admin,"));
}

void TMainWindowTest::HiddenKeyRemovesAZebrinDevice()
{
    auto window = NewWindow();
    const TDevInfo praxo = Device(F::dfPraxo, "02AA00000002", "10.0.0.6");
    const TDevInfo zebrin = Device(F::dfZebrin, "02AA00000001", "10.0.0.5");
    window->DeviceList().AddOrUpdateDevice(praxo);
    window->DeviceList().AddOrUpdateDevice(zebrin);
    // The window must be active and the view focused for the key press to reach the list view's
    // handler.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    window->ListView->setFocus();
    // The hidden key is D with Ctrl, Alt and Shift held together.
    constexpr auto kAll = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;

    Select(*window, praxo);
    QTest::keyClick(window->ListView, Qt::Key_D, kAll);
    QTest::qWait(100);
    QCOMPARE(window->DeviceList().Count(), 2u); // another family: nothing

    Select(*window, zebrin);
    QTest::keyClick(window->ListView, Qt::Key_D, kAll);
    // Waits for the remove command, sub-command 3 followed by the MAC, to reach the Zebrin fake.
    QVERIFY(QTest::qWaitFor([&] {
        for (const QByteArray& received : FRig->Comma.Received)
            if (received == "ZEBRINQUERY,3,02AA00000001")
                return true;
        return false;
    }, 3000));
    QCOMPARE(window->DeviceList().Count(), 0u); // removed, and Find cleared the list
}

void TMainWindowTest::ExportWritesTheListByteForByte()
{
    auto window = NewWindow();
    TDialogs dialogs;
    // Three MAC notations: dashes are dropped, colons are kept, and the space comes out as 0;
    // every letter is uppercased.
    TDevInfo a = Device(F::dfZebrin, "00-1a-2b-3c-4d-5e", "10.0.0.9");
    a.Name = "\xC9\xE3\xCF\xF1"; // the device's own bytes
    TDevInfo b = Device(F::dfCTP, "00:1a:2b:3c:4d:5f", "10.0.0.10");
    b.Name = "gate\tone";
    b.HttpPort = 8080;
    TDevInfo c = Device(static_cast<F>(42), "001A2B3C4D 0", "10.0.0.11"); // a family without a caption
    for (const TDevInfo& d : {c, b, a})
        window->DeviceList().AddOrUpdateDevice(d);

    const QString path = QDir(FBase.path()).filePath(QStringLiteral("list.txt"));
    QString proposed;
    // The save dialog first proposes a file named ipcam.txt; the action then points it at list.txt
    // in the temporary folder.
    dialogs.Actions.push_back(SaveAs(path, &proposed));
    window->spbExport->click();
    QVERIFY(proposed.endsWith(QStringLiteral("/ipcam.txt")));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Each line holds a row number, the family caption, the name, IP, port and MAC, separated by
    // tabs and ended by CR LF. The name bytes and the tab inside a name are written unchanged, and
    // an unknown family leaves its caption empty.
    QCOMPARE(file.readAll(), QByteArray("1\tM\t\xC9\xE3\xCF\xF1\t10.0.0.9\t80\t001A2B3C4D5E\r\n"
                                        "2\tE\tgate\tone\t10.0.0.10\t8080\t00:1A:2B:3C:4D:5F\r\n"
                                        "3\t\tcam\t10.0.0.11\t80\t001A2B3C4D00\r\n"));
    file.close();

    // Cancelling writes nothing; the next export proposes "ipcam.txt" again.
    QFile::remove(path);
    // Records the proposal and rejects the dialog, so no file is written.
    dialogs.Actions.push_back([&](QWidget* w) {
        proposed = qobject_cast<QFileDialog*>(w)->selectedFiles().value(0);
        static_cast<QDialog*>(w)->reject();
    });
    window->spbExport->click();
    QVERIFY(!QFile::exists(path));
    QVERIFY(proposed.endsWith(QStringLiteral("/ipcam.txt")));

    // An empty list gives an empty file; a file that cannot be written is reported.
    window->DeviceList().ClearDeviceList();
    dialogs.Actions.push_back(SaveAs(path, nullptr));
    window->spbExport->click();
    QCOMPARE(QFileInfo(path).size(), 0);
    // A name that leads into a folder that does not exist.
    const QString blocked = QDir(FBase.path()).filePath(QStringLiteral("blocked.txt"));
    // A symbolic link whose target lies in a missing folder, so opening it for writing fails.
    QVERIFY(QFile::link(QDir(FBase.path()).filePath(QStringLiteral("no-such-folder/list.txt")), blocked));
    dialogs.Actions.push_back(SaveAs(blocked, nullptr));
    // Queued OK for the write-error message that follows the save dialog.
    dialogs.Actions.push_back(Press(QMessageBox::Ok));
    window->spbExport->click();
    // Waits until both queued answers are used, since the error message comes after the save
    // dialog closes.
    QVERIFY(QTest::qWaitFor([&] { return dialogs.Actions.empty(); }, 3000));
    QVERIFY(dialogs.Messages.last().startsWith(QStringLiteral("Cannot write the file")));
}

void TMainWindowTest::ChangingTheLanguageKeepsAdapterAndSelection()
{
    auto window = NewWindow();
    const TDevInfo d = Device(F::dfZebrin, "02AA00000001", "10.0.0.5");
    window->DeviceList().AddOrUpdateDevice(d);
    window->DeviceList().AddOrUpdateDevice(Device(F::dfZebrin, "02AA00000002", "10.0.0.6"));
    Select(*window, d);
    window->cmbCards->setCurrentIndex(1);
    QCOMPARE(window->edCurIP->text(), QStringLiteral("10.1.0.7"));
    // The starting language comes from the option file that main writes.
    QCOMPARE(window->cmbLan->currentData().toString(), QStringLiteral("en"));

    // Selects Russian by its item data; the window retranslates all at once, including the count
    // label's prefix.
    window->cmbLan->setCurrentIndex(window->cmbLan->findData(QStringLiteral("ru")));
    QCOMPARE(window->windowTitle(), QStringLiteral("Поиск IP-камер"));
    QCOMPARE(window->btnApply->text(), QStringLiteral("&Применить"));
    QCOMPARE(window->lblDevNum->text(), QStringLiteral("Найдено:2"));
    QCOMPARE(window->cmbLan->currentText(), QStringLiteral("Русский"));
    QCOMPARE(window->cmbLan->currentData().toString(), QStringLiteral("ru"));
    QCOMPARE(window->cmbCards->currentIndex(), 1);
    QCOMPARE(window->edCurIP->text(), QStringLiteral("10.1.0.7"));
    QCOMPARE(window->cmbIPAss->currentText(), QStringLiteral("Статический IP")); // still the device's mode
    QCOMPARE(window->DeviceList().SelectedIndex(), std::optional<std::size_t>(0));
    QCOMPARE(window->ListView->selectionModel()->selectedRows().value(0).row(), 0);
    // A fresh TOptionFile reads the saved choice back, so the language is written out as soon as
    // it changes.
    QCOMPARE(TOptionFile().Lan(), QStringLiteral("ru"));

    window->cmbLan->setCurrentIndex(window->cmbLan->findData(QStringLiteral("en")));
    QCOMPARE(window->windowTitle(), QStringLiteral("IP Camera Finder"));
    QCOMPARE(TOptionFile().Lan(), QStringLiteral("en"));
}

void TMainWindowTest::MulticastFailureAsksWhetherToGoOn()
{
    // Another program holds the multicast port.
    QUdpSocket holder;
    // Binding the rig's multicast port without address sharing makes the window's own bind fail
    // while the window is being constructed.
    QVERIFY(holder.bind(QHostAddress::LocalHost, FRig->Settings.MulticastPort, QAbstractSocket::DontShareAddress));
    for (const bool goOn : {false, true}) {
        TDialogs dialogs;
        // The answer is queued before the window exists, because the question is asked during
        // construction.
        dialogs.Actions.push_back(Press(goOn ? QMessageBox::Yes : QMessageBox::No));
        // Not shown, since the question comes before any showing.
        auto window = NewWindow(false);
        QCOMPARE(dialogs.Messages.value(0), QStringLiteral("Could not create the socket port, please check whether the "
                                                           "program is already running. Continue?"));
        // Refusing requests a quit and leaves the engine timer stopped; going on starts the timer.
        QCOMPARE(window->QuitRequested(), !goOn);
        QCOMPARE(window->Engine().TimerActive(), goOn);
    }
}

namespace {

class TThrower : public QObject {
public:
    // Throws from the handler for a User event and passes every other event to QObject.
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("the handler failed");
        return QObject::event(e);
    }
};

} // namespace

void TMainWindowTest::AnErrorInAHandlerIsReportedAndTheProgramGoesOn()
{
    TDialogs dialogs;
    dialogs.Actions.push_back(Press(QMessageBox::Ok));
    TThrower thrower;
    QEvent event(QEvent::User);
    // The event goes through the application object built in main. The test expects the
    // exception's text to appear as a message and sendEvent to return normally.
    QCoreApplication::sendEvent(&thrower, &event);
    QCOMPARE(dialogs.Messages.value(0), QStringLiteral("the handler failed"));
}

void TMainWindowTest::OnvifRowsAreShownReadOnlyAndTheCheckBoxTurnsTheSearch()
{
    auto window = NewWindow();
    QVERIFY(!window->chkOnvif->isChecked()); // off unless saved
    QCOMPARE(window->chkOnvif->text(), QStringLiteral("Also find ONVIF devices"));
    // While the box is unchecked, the engine holds no ONVIF search object.
    QVERIFY(window->Engine().Onvif() == nullptr);

    TOnvifAnnouncement match;
    match.EndpointReference = "urn:uuid:7";
    match.XAddrs = {"http://10.0.0.9:8080/onvif/device_service"};
    // The name scope is percent-encoded; "Back%20door" must be shown as "Back door".
    match.Scopes = {"onvif://www.onvif.org/name/Back%20door"};
    const std::optional<TDevInfo> onvif = OnvifRecord(match, "02AB00000009", "10.0.0.1");
    QVERIFY(onvif);
    // The same MAC as the ONVIF record but a family device; the count of 2 shows that both are
    // kept as separate rows.
    const TDevInfo zebrin = Device(F::dfZebrin, "02AB00000009", "10.0.0.9");
    window->DeviceList().AddOrUpdateDevice(zebrin);
    window->DeviceList().AddOrUpdateDevice(*onvif);
    QCOMPARE(window->DeviceList().Count(), std::size_t{2});

    Select(*window, *onvif);
    // An ONVIF row is only shown: Apply, One Key and every setting control are disabled.
    QVERIFY(!window->btnApply->isEnabled());
    QVERIFY(!window->btnFill->isEnabled());
    for (QWidget* w : std::initializer_list<QWidget*>{window->edName, window->edPort, window->cmbIPAss, window->edIP,
                                                      window->edGateway, window->rbDns_Fix, window->rbDns_Auto})
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    QCOMPARE(window->edName->text(), QStringLiteral("Back door"));
    QVERIFY(window->cmbIPAss->isHidden());
    QVERIFY(!window->edIP->isHidden());
    QCOMPARE(window->edIP->IPString(), QStringLiteral("10.0.0.9"));
    // The MAC is shown with colons between its byte pairs.
    QCOMPARE(window->lblMac->text(), QStringLiteral("02:AB:00:00:00:09"));
    // The inner address keeps the announced address's host and port and drops its path.
    QCOMPARE(window->edUrl->text(), QStringLiteral("http://10.0.0.9:8080"));
    // Opening the page stays possible for an ONVIF row.
    QVERIFY(window->edUrl->isEnabled() && window->spbOpen->isEnabled());
    QTest::mouseClick(window->spbOpen, Qt::LeftButton);
    QCOMPARE(FOpened.value(0), QUrl(QStringLiteral("http://10.0.0.9:8080")));

    // The family's row of the same device stays configurable.
    Select(*window, zebrin);
    QVERIFY(window->btnApply->isEnabled() && window->edName->isEnabled());

    // The check box turns the search on at once and saves the choice; off closes it again.
    window->chkOnvif->click();
    QVERIFY(window->Engine().Onvif() != nullptr);
    // The choice is saved at once, as a fresh TOptionFile reads it back.
    QVERIFY(TOptionFile().Onvif());
    window->chkOnvif->click();
    QVERIFY(window->Engine().Onvif() == nullptr);
    QVERIFY(!TOptionFile().Onvif());
}

// Builds the settings folder before the application exists. XDG_CONFIG_HOME points the option file
// into a temporary folder, and the tests run under TFinderApplication.
int main(int argc, char** argv)
{
    QTemporaryDir config;
    // Without a settings folder the run stops with status 1 before any test.
    if (!config.isValid())
        return 1;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QDir().mkpath(config.path() + QStringLiteral("/ipcamfinder"));
    QFile options(config.path() + QStringLiteral("/ipcamfinder/option.ini"));
    if (!options.open(QIODevice::WriteOnly))
        return 1;
    // Written with CR LF lines before the application is created, so every window starts in
    // English.
    options.write("[Global]\r\nlan=en\r\nDdnsDomainSuffix=.ddns.example.net\r\n");
    options.close();
    TFinderApplication app(argc, argv);
    TMainWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "main_window_test.moc"
