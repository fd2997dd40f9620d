// The window's tools around the list, on the offscreen platform with the engine on loopback:
// the filter box over the list view, the marks of unreachable and clashing rows, the context
// menu and the keys, the question before an address in use is sent, the status line's
// follow-up, the export by file type and the diagnostics.
#include "../edge/engine_fixture.h"

#include "discovery/qt/device_watch.h"
#include "discovery/qt/discovery_engine.h"
#include "ui/qt/auth_input.h"
#include "ui/qt/device_filter_model.h"
#include "ui/qt/device_list_model.h"
#include "ui/qt/diagnostics_dialog.h"
#include "ui/qt/finder_application.h"
#include "ui/qt/ip_edit.h"
#include "ui/qt/main_window.h"
#include "modal_dialogs.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QClipboard>
#include <QHeaderView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <deque>
#include <functional>
#include <memory>

using namespace ipcam;

namespace {

using F = DeviceFamily;

TDevInfo Device(F family, const char* mac, const char* ip, const char* name = "cam")
{
    TDevInfo d;
    d.DevType = family;
    d.SubType = 2;
    d.Mac = mac;
    d.IP = ip;
    d.SubMask = "255.255.255.0";
    d.Gateway = "192.168.1.1";
    d.HttpPort = 80;
    d.IPMode = kModeFixed;
    d.Name = name;
    return d;
}

// The PC: 192.168.1.20/24.
std::vector<TNET_CARD> Cards()
{
    TNET_CARD wired;
    wired.Description = "eth0 (wired)";
    wired.IPAddr = "192.168.1.20";
    wired.SubnetMask = "255.255.255.0";
    wired.GatewayAddr = "192.168.1.1";
    return {wired};
}

// Presses OK on the account dialog that Apply opens. Any other dialog is left alone, yet the
// queued action is still used up, so a wrongly ordered queue shows up as a dialog that waits.
TDialogs::TAction AcceptAccount()
{
    return [](QWidget* w) {
        if (auto* dialog = qobject_cast<TfrmAuthInput*>(w))
            dialog->btnOK->click();
    };
}

// The QLineEdit named "fileNameEdit" belongs to Qt's widget-based file dialog. A QVERIFY inside
// this lambda returns only from the lambda, so a failure is recorded but the dialog then stays
// open and waits.
TDialogs::TAction SaveAs(const QString& path)
{
    return [path](QWidget* w) {
        auto* files = qobject_cast<QFileDialog*>(w);
        QVERIFY(files);
        files->setDirectory(QFileInfo(path).absolutePath());
        auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(QFileInfo(path).fileName());
        // QFileDialog declares accept() as protected, so the call goes through the public QDialog
        // declaration; virtual dispatch still reaches the file dialog's own accept, which checks
        // the name and closes the dialog.
        static_cast<QDialog*>(files)->accept();
    };
}

// Reads one column's display text for every row, in the model's current order, so a test compares
// what the view shows, filter and sort included, with a plain list.
QStringList ViewColumn(QAbstractItemModel& view, int column)
{
    QStringList texts;
    for (int r = 0; r < view.rowCount(); ++r)
        texts << view.index(r, column).data().toString();
    return texts;
}

// Returns -1 when the MAC is not listed, so an expected 0 or mark value still fails for a device
// that has vanished.
int Marks(TfrmMain& window, const char* mac)
{
    const std::optional<std::size_t> row = window.DeviceList().IndexOfMac(mac);
    // The device list's row is used directly as the list model's row, so this assumes the
    // unfiltered model follows the list's order.
    return row ? window.ListModel().index(static_cast<int>(*row), 0).data(kMarksRole).toInt() : -1;
}

} // namespace

// Qt Test runs each private slot as one test, calling init before it and cleanup after it; every
// test builds its own window through NewWindow.
class TMainWindowToolsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void TheFilterHidesRowsInTheViewOnly();
    void TheFilterDeselectsWhatItHides();
    void RowsOutsideThePcsSubnetsAndSharedAddressesAreMarked();
    void ContextMenuCopiesAndOpens();
    void KeysFindEnterAndF5();
    void AnAddressInUseIsSentOnlyOnYes();
    void TheStatusLineFollowsTheDeviceAfterApply();
    void ExportChoosesTheFormByFileType();
    void DiagnosticsShowTheEnginesCounters();

private:
    std::unique_ptr<TfrmMain> NewWindow(std::int64_t followUpMs = kFollowUpMs);
    void Select(TfrmMain& window, const char* mac);

    // Created once for the test object and shared by every test; it serves as both the pack base
    // and the program directory, and the export test writes its files into it.
    QTemporaryDir FBase;
    // A new loopback engine for each test, so datagrams that one test makes the engine receive
    // never reach the next test's checks.
    std::unique_ptr<test::TLoopbackEngine> FRig;
    // URLs the window asked to open, collected through the OpenUrl hook so no browser starts; init
    // clears it.
    QList<QUrl> FOpened;
};

std::unique_ptr<TfrmMain> TMainWindowToolsTest::NewWindow(std::int64_t followUpMs)
{
    TMainWindowSetup setup;
    setup.Engine = FRig->Settings;
    setup.Engine.TickMs = 600000; // no tick ages the rows a test puts in
    // The window asks this function for adapters instead of querying the host, which keeps the
    // subnet and clash results the same on every machine.
    setup.NetCards = Cards;
    setup.PackBase = FBase.path();
    setup.ProgramDir = FBase.path();
    setup.OpenUrl = [this](const QUrl& url) { FOpened << url; };
    // The status line waits this long for a followed device; only the status-line test shortens
    // it, to 1500 ms, so its timeout fits inside a 4 s poll.
    setup.FollowUpMs = followUpMs;
    auto window = std::make_unique<TfrmMain>(setup);
    window->show();
    // Only a warning: if the offscreen platform does not report exposure, the tests still run
    // instead of all failing here.
    if (!QTest::qWaitForWindowExposed(window.get()))
        qWarning("the window was not exposed");
    return window;
}

// Goes from the device list's row to the filtered view's row, because filtering and sorting move
// rows in the view; the test fails if the device is missing or hidden by the filter.
void TMainWindowToolsTest::Select(TfrmMain& window, const char* mac)
{
    const std::optional<std::size_t> row = window.DeviceList().IndexOfMac(mac);
    QVERIFY(row);
    const QModelIndex shown = window.ViewIndexOfRow(*row);
    QVERIFY(shown.isValid());
    window.ListView->selectRow(shown.row());
}

// Checks the shared directory each time, so a failed temporary directory fails every test rather
// than only the first.
void TMainWindowToolsTest::init()
{
    QVERIFY(FBase.isValid());
    FRig = std::make_unique<test::TLoopbackEngine>();
    FOpened.clear();
}

// The window is a local of the test slot and is destroyed before cleanup runs, so the engine
// outlives every window that uses it.
void TMainWindowToolsTest::cleanup() { FRig.reset(); }

void TMainWindowToolsTest::TheFilterHidesRowsInTheViewOnly()
{
    auto window = NewWindow();
    // The tester checks the filter model's signals and indexes on every change below, including
    // rows that appear, get renamed, get re-sorted and age out.
    QAbstractItemModelTester tester(&window->ViewModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    TDeviceList& list = window->DeviceList();
    list.AddOrUpdateDevice(Device(F::dfZebrin, "02-aa-00-00-00-01", "192.168.1.9", "door"));
    list.AddOrUpdateDevice(Device(F::dfCTP, "02AA00000002", "192.168.1.10", "yard"));
    list.AddOrUpdateDevice(Device(F::dfTolvenix, "02AA000000F3", "192.168.1.100", "store"));
    // Column 2 holds the address and column 1 the name, which is how the later checks read each of
    // them.
    QCOMPARE(ViewColumn(window->ViewModel(), 2), (QStringList{"192.168.1.9", "192.168.1.10", "192.168.1.100"}));

    // Typing key by key, after a clear, exercises the filter on each keystroke; the name column is
    // returned.
    const auto filtered = [&](const QString& text) {
        window->edFilter->clear();
        QTest::keyClicks(window->edFilter, text);
        return ViewColumn(window->ViewModel(), 1);
    };
    QCOMPARE(filtered(QStringLiteral("YARD")), QStringList{"yard"}); // names, letter case aside
    // Substring match: "1.10" is found both in .10 and in .100.
    QCOMPARE(filtered(QStringLiteral("1.10")), (QStringList{"yard", "store"})); // addresses
    QCOMPARE(filtered(QStringLiteral("nas")), QStringList{"store"});           // captions
    // The MAC was added as "02-aa-00-00-00-01" and is typed here in colon form, so the filter has
    // to compare MACs independent of their separators.
    QCOMPARE(filtered(QStringLiteral("02:AA:00:00:00:01")), QStringList{"door"}); // a MAC in another form
    QCOMPARE(filtered(QStringLiteral("00f3")), QStringList{"store"});
    // The label gives the list's total and, while the filter hides rows, how many are shown.
    QCOMPARE(window->lblDevNum->text(), QStringLiteral("Count:3 (1 shown)"));

    // The list keeps every device: answers merge, rows age and sort as before.
    QCOMPARE(list.Count(), 3u);
    // Added while the filter "00f3" is active: the list's count grows even though the view does
    // not show the device.
    list.AddOrUpdateDevice(Device(F::dfZebrin, "02AA000000F4", "192.168.1.8", "store two"));
    QCOMPARE(list.Count(), 4u);
    QCOMPARE(filtered(QStringLiteral("store")), (QStringList{"store two", "store"})); // the list's IP order
    // The same MAC answers with a new name, so the row is merged rather than added and now matches
    // "store".
    list.AddOrUpdateDevice(Device(F::dfCTP, "02AA00000002", "192.168.1.10", "storeroom")); // renamed: shows
    QCOMPARE(ViewColumn(window->ViewModel(), 1), (QStringList{"store two", "storeroom", "store"}));
    // The click sorts the list by column 2; the view order .100, .10, .8 is the reverse of the
    // order before it.
    emit window->ListView->horizontalHeader()->sectionClicked(2); // the list sorts, the view follows
    QCOMPARE(ViewColumn(window->ViewModel(), 1), (QStringList{"store", "storeroom", "store two"}));
    // No refresh arrives for kRowLifetime ages, so every row drops out and the filtered view is
    // left empty.
    for (int tick = 0; tick < kRowLifetime; ++tick)
        list.AgeDevices();
    QCOMPARE(window->ViewModel().rowCount(), 0);
    window->edFilter->clear();
    QCOMPARE(window->lblDevNum->text(), QStringLiteral("Count:0"));
}

void TMainWindowToolsTest::TheFilterDeselectsWhatItHides()
{
    auto window = NewWindow();
    TDeviceList& list = window->DeviceList();
    list.AddOrUpdateDevice(Device(F::dfZebrin, "02AA00000001", "192.168.1.9", "door"));
    list.AddOrUpdateDevice(Device(F::dfZebrin, "02AA00000002", "192.168.1.10", "yard"));
    Select(*window, "02AA00000002");
    QCOMPARE(window->edName->text(), QStringLiteral("yard"));
    // "ya" still matches the selected device, so its selection and the editor fields stay.
    QTest::keyClicks(window->edFilter, QStringLiteral("ya"));
    QCOMPARE(window->edName->text(), QStringLiteral("yard")); // still shown, still selected
    // "yax" hides the selected row, which clears the list's selection and disables Apply, so Apply
    // cannot act on a device the user no longer sees.
    QTest::keyClicks(window->edFilter, QStringLiteral("x"));
    QCOMPARE(list.SelectedIndex(), std::nullopt);
    QVERIFY(!window->btnApply->isEnabled());

    // A new device the filter hides is not selected behind the user's back.
    list.ClearDeviceList();
    window->edFilter->setText(QStringLiteral("yard"));
    list.AddOrUpdateDevice(Device(F::dfZebrin, "02AA00000001", "192.168.1.9", "door"));
    // The only device is hidden by the filter "yard", so nothing is selected.
    list.SelectFirstIfNone();
    QCOMPARE(list.SelectedIndex(), std::nullopt);
    list.AddOrUpdateDevice(Device(F::dfZebrin, "02AA00000002", "192.168.1.10", "yard"));
    // Now a visible device exists and it is selected, which fills the editor with its name.
    list.SelectFirstIfNone();
    QCOMPARE(window->edName->text(), QStringLiteral("yard"));
}

void TMainWindowToolsTest::RowsOutsideThePcsSubnetsAndSharedAddressesAreMarked()
{
    auto window = NewWindow();
    // The unfiltered list model is tested here, since the marks live on the list model's rows.
    QAbstractItemModelTester tester(&window->ListModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    TDeviceList& list = window->DeviceList();
    list.AddOrUpdateDevice(Device(F::dfZebrin, "02AA00000001", "192.168.1.9"));
    list.AddOrUpdateDevice(Device(F::dfZebrin, "02AA00000002", "192.168.0.64"));   // another subnet
    list.AddOrUpdateDevice(Device(F::dfZebrin, "02AA00000003", "192.168.1.20"));   // the PC's address
    list.AddOrUpdateDevice(Device(F::dfZebrin, "02AA00000004", "192.168.1.30"));
    list.AddOrUpdateDevice(Device(F::dfZebrin, "02AA00000005", "192.168.1.30"));   // shares with 4
    // The first check polls, as the marks may be set later from the event loop; once this one is
    // in place the later checks read the rest directly.
    QTRY_COMPARE(Marks(*window, "02AA00000002"), int{kMarkUnreachable});
    QCOMPARE(Marks(*window, "02AA00000001"), 0);
    // Sharing the PC's address counts as a clash, the same mark as two devices sharing one
    // address.
    QCOMPARE(Marks(*window, "02AA00000003"), int{kMarkClash});
    QCOMPARE(Marks(*window, "02AA00000004"), int{kMarkClash});

    TDeviceListModel& model = window->ListModel();
    const auto row = [&](const char* mac) { return static_cast<int>(*list.IndexOfMac(mac)); };
    // An unreachable row carries an icon in column 0 and none in column 1; a clash colours the
    // background of the address column.
    QVERIFY(model.index(row("02AA00000002"), 0).data(Qt::DecorationRole).value<QIcon>().isNull() == false);
    QVERIFY(!model.index(row("02AA00000002"), 1).data(Qt::DecorationRole).isValid());
    QVERIFY(model.index(row("02AA00000004"), 2).data(Qt::BackgroundRole).isValid());
    QVERIFY(!model.index(row("02AA00000001"), 2).data(Qt::BackgroundRole).isValid());
    // Each tooltip begins with the row's MAC and then one line explaining the mark.
    QCOMPARE(model.index(row("02AA00000002"), 1).data(Qt::ToolTipRole).toString(),
             QStringLiteral("02AA00000002\nThis device is in another subnet (192.168.0.0/24) that no adapter of this "
                            "PC reaches. One Key Set, or another address for this PC, reaches it."));
    QCOMPARE(model.index(row("02AA00000004"), 1).data(Qt::ToolTipRole).toString(),
             QStringLiteral("02AA00000004\nThe address 192.168.1.30 is also used by 02:AA:00:00:00:05."));
    QCOMPARE(model.index(row("02AA00000003"), 1).data(Qt::ToolTipRole).toString(),
             QStringLiteral("02AA00000003\nThe address 192.168.1.20 is also this PC's address (eth0 (wired))."));

    // A MAC that answers with two addresses within one tick is marked while it does.
    emit window->Engine().RecordMerged(Device(F::dfZebrin, "02AA00000001", "192.168.1.9"));
    emit window->Engine().RecordMerged(Device(F::dfZebrin, "02AA00000001", "192.168.1.99"));
    QTRY_COMPARE(Marks(*window, "02AA00000001"), int{kMarkClash});
    QVERIFY(model.index(row("02AA00000001"), 0).data(Qt::ToolTipRole).toString().contains(
        QStringLiteral("answered with the addresses 192.168.1.9, 192.168.1.99")));

    // The second device moves away: both rows lose the highlight.
    list.AddOrUpdateDevice(Device(F::dfZebrin, "02AA00000005", "192.168.1.31"));
    QTRY_COMPARE(Marks(*window, "02AA00000004"), 0);
    QCOMPARE(Marks(*window, "02AA00000005"), 0);
}

void TMainWindowToolsTest::ContextMenuCopiesAndOpens()
{
    auto window = NewWindow();
    // A dashed MAC and port 8080, so the copied texts show the port and the MAC in bare upper-case
    // form.
    TDevInfo d = Device(F::dfCTP, "02-aa-00-00-00-01", "192.168.1.9", "gate");
    d.HttpPort = 8080;
    window->DeviceList().AddOrUpdateDevice(d);
    QVERIFY(window->ListMenu->actions().contains(window->actCopyIP));

    // With no device selected the entries do nothing.
    window->actCopyIP->trigger();
    window->actOpenPage->trigger();
    QVERIFY(FOpened.isEmpty());

    Select(*window, "02-aa-00-00-00-01");
    QClipboard* clipboard = QGuiApplication::clipboard();
    window->actCopyIP->trigger();
    QCOMPARE(clipboard->text(), QStringLiteral("192.168.1.9"));
    window->actCopyUrl->trigger();
    QCOMPARE(clipboard->text(), QStringLiteral("http://192.168.1.9:8080"));
    window->actCopyRow->trigger();
    // Tab-separated row: the family letter the CSV export also writes, then name, address, port
    // and MAC.
    QCOMPARE(clipboard->text(), QStringLiteral("E\tgate\t192.168.1.9\t8080\t02AA00000001"));
    window->actOpenPage->trigger();
    QCOMPARE(FOpened, QList<QUrl>{QUrl(QStringLiteral("http://192.168.1.9:8080"))});
    QCOMPARE(window->actCopyRow->text(), QStringLiteral("Copy row"));
}

void TMainWindowToolsTest::KeysFindEnterAndF5()
{
    auto window = NewWindow();
    window->DeviceList().AddOrUpdateDevice(Device(F::dfZebrin, "02AA00000001", "192.168.1.9"));
    Select(*window, "02AA00000001");
    // Key shortcuts need the active window, so the test waits for activation before pressing keys.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    window->ListView->setFocus();
    // Return on the list opens the selected device's page; with port 80 the URL has no port.
    QTest::keyClick(window->ListView, Qt::Key_Return);
    QCOMPARE(FOpened, QList<QUrl>{QUrl(QStringLiteral("http://192.168.1.9"))});

    QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), window->edFilter);
    QTest::keyClick(window->edFilter, Qt::Key_Return); // Enter in the filter opens nothing
    QCOMPARE(FOpened.size(), 1);

    // Cleared so the wait below sees only what F5 sends.
    FRig->Comma.Received.clear();
    QTest::keyClick(window.get(), Qt::Key_F5); // clears the list and searches
    QCOMPARE(window->DeviceList().Count(), 0u);
    QVERIFY(QTest::qWaitFor([&] { return !FRig->Comma.Received.empty(); }, 3000));
}

void TMainWindowToolsTest::AnAddressInUseIsSentOnlyOnYes()
{
    auto window = NewWindow();
    TDialogs dialogs;
    window->DeviceList().AddOrUpdateDevice(Device(F::dfZebrin, "02AA00000001", "192.168.1.9", "door"));
    window->DeviceList().AddOrUpdateDevice(Device(F::dfZebrin, "02AA00000002", "192.168.1.10", "yard"));
    // Counts the settings commands the engine received: datagrams with the prefix
    // "ZEBRINQUERY,1,", which carry the MAC and the new address.
    const auto sent = [&] {
        int n = 0;
        for (const QByteArray& r : FRig->Comma.Received)
            n += r.startsWith("ZEBRINQUERY,1,") ? 1 : 0;
        return n;
    };
    // Selects the last octet of the address editor and types over it, so "9" turns .10 into .9.
    const auto typeLast = [&](const char* number) {
        QLineEdit* last = window->edIP->FieldEdit(3);
        last->selectAll();
        QTest::keyClicks(last, QString::fromLatin1(number));
    };

    // Another device's address: asked; No sends nothing and keeps the row.
    Select(*window, "02AA00000002");
    typeLast("9");
    // The answer is queued before the click, because the question is modal and click() returns
    // only after the box is closed; TDialogs answers it by polling.
    dialogs.Actions.push_back(Press(QMessageBox::No));
    window->btnApply->click();
    QCOMPARE(dialogs.Messages.value(0),
             QStringLiteral("The address 192.168.1.9 is already used by the device 02:AA:00:00:00:01 (door). Send the "
                            "settings anyway?"));
    // Gives a send that should not happen time to arrive before counting.
    QTest::qWait(100);
    QCOMPARE(sent(), 0);
    QCOMPARE(window->DeviceList().Count(), 2u);

    // The PC's own address: asked; Yes sends the command as it would be sent without the question.
    typeLast("20");
    dialogs.Actions.push_back(Press(QMessageBox::Yes));
    // After Yes the account dialog follows, so it needs its own queued action.
    dialogs.Actions.push_back(AcceptAccount());
    window->btnApply->click();
    QCOMPARE(dialogs.Messages.value(1),
             QStringLiteral("The address 192.168.1.20 is already used by this PC (eth0 (wired)). Send the settings "
                            "anyway?"));
    QVERIFY(QTest::qWaitFor([&] { return sent() == 1; }, 3000));
    for (const QByteArray& r : FRig->Comma.Received)
        if (r.startsWith("ZEBRINQUERY,1,"))
            QVERIFY(r.startsWith("ZEBRINQUERY,1,02AA00000002,02AA00000002,192.168.1.20,80,255.255.255.0,"));

    // An unchanged address is not questioned.
    window->DeviceList().AddOrUpdateDevice(Device(F::dfZebrin, "02AA00000003", "192.168.1.20", "twin"));
    Select(*window, "02AA00000003");
    window->edName->setText(QStringLiteral("twin2"));
    dialogs.Actions.push_back(AcceptAccount());
    window->btnApply->click();
    QVERIFY(QTest::qWaitFor([&] { return sent() == 2; }, 3000));
    // Four entries: the No box, the Yes box and the two account dialogs; the account dialog is
    // logged by its object name.
    QCOMPARE(dialogs.Messages.size(), 4); // the account dialog only
    QCOMPARE(dialogs.Messages.last(), QStringLiteral("frmAuthInput"));
}

void TMainWindowToolsTest::TheStatusLineFollowsTheDeviceAfterApply()
{
    // A 1500 ms follow-up, so the timeout below elapses inside the 4 s poll.
    auto window = NewWindow(1500);
    TDialogs dialogs;
    QVERIFY(window->lblFollowUp->text().isEmpty());
    QCOMPARE(window->lblDiagnostics->text(), QStringLiteral("<a href=\"diagnostics\">Diagnostics</a>"));
    const TDevInfo d = Device(F::dfZebrin, "02AA00000001", "192.168.1.9", "door");
    window->DeviceList().AddOrUpdateDevice(d);
    Select(*window, "02AA00000001");
    QLineEdit* last = window->edIP->FieldEdit(3);
    last->selectAll();
    QTest::keyClicks(last, QStringLiteral("44"));
    dialogs.Actions.push_back(AcceptAccount());
    window->btnApply->click();
    // Apply with a new address starts a follow-up that waits for the device to answer with it.
    QVERIFY(window->FollowUp());
    QCOMPARE(window->lblFollowUp->text(),
             QStringLiteral("Waiting for 02:AA:00:00:00:01 (door) to answer with its new settings: 0 s of 1 s."));

    // Its old settings first, then the new ones.
    emit window->Engine().RecordMerged(d);
    emit window->Engine().RecordMerged(Device(F::dfZebrin, "02AA00000002", "192.168.1.44"));
    QVERIFY(!window->FollowUp()->Done());
    emit window->Engine().RecordMerged(Device(F::dfZebrin, "02AA00000001", "192.168.1.44", "door"));
    QCOMPARE(window->lblFollowUp->text(),
             QStringLiteral("02:AA:00:00:00:01 (door) is listed again with its new settings after 0 s."));

    // Not seen at all within the time: said so when the time is up. The upgrade's entry point
    // follows a device without settings.
    window->FollowDevice(Device(F::dfZebrin, "02AA00000009", "192.168.1.50", ""));
    QCOMPARE(window->lblFollowUp->text(), QStringLiteral("Waiting for 02:AA:00:00:00:09 to be listed again: 0 s of 1 s."));
    QTRY_COMPARE_WITH_TIMEOUT(window->lblFollowUp->text(), QStringLiteral("02:AA:00:00:00:09 was not seen for 1 s."), 4000);

    // Answered with the old settings only.
    window->FollowDevice(d, [] {
        TSetRequest r;
        r.Name = "gate";
        return r;
    }());
    emit window->Engine().RecordMerged(d);
    // Only the first 41 characters are compared, as the rest of the text changes with the time
    // counted.
    QCOMPARE(window->lblFollowUp->text().left(41), QStringLiteral("02:AA:00:00:00:01 (door) still answers wi"));
    QTRY_COMPARE_WITH_TIMEOUT(window->lblFollowUp->text(),
                              QStringLiteral("02:AA:00:00:00:01 (door) answered, but with its old settings."), 4000);
    // The language re-texts it.
    window->cmbLan->setCurrentIndex(window->cmbLan->findData(QStringLiteral("fr")));
    QCOMPARE(window->lblFollowUp->text(),
             QStringLiteral("02:AA:00:00:00:01 (door) a répondu, mais avec ses anciens paramètres."));
    // English is chosen again, since later checks compare English texts.
    window->cmbLan->setCurrentIndex(window->cmbLan->findData(QStringLiteral("en")));
}

void TMainWindowToolsTest::ExportChoosesTheFormByFileType()
{
    auto window = NewWindow();
    TDialogs dialogs;
    // A comma and quotes in the name exercise CSV quoting; the DDNS password is set so the test
    // can see that no export writes it.
    TDevInfo d = Device(F::dfZebrin, "02AA00000001", "192.168.1.9", "gate, \"east\"");
    d.DdnsPassword = "secret";
    window->DeviceList().AddOrUpdateDevice(d);
    window->DeviceList().AddOrUpdateDevice(Device(F::dfCTP, "02AA00000002", "10.0.0.5"));
    // Only this device is merged from the engine, so it gets seen times and counts as reachable
    // while the other has neither.
    emit window->Engine().RecordMerged(d);

    const QString csvPath = QDir(FBase.path()).filePath(QStringLiteral("list.csv"));
    dialogs.Actions.push_back(SaveAs(csvPath));
    // click() blocks while the file dialog is open; the queued SaveAs answers it.
    window->spbExport->click();
    QFile csv(csvPath);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = csv.readAll().split('\n');
    // Every line ends in CRLF, so splitting on '\n' leaves an empty last piece, giving four parts.
    QCOMPARE(lines.size(), 4); // header, two devices, the end
    QCOMPARE(lines[0], QByteArray("Family,DevType,SubType,Mac,MacKey,DevId,Name,Version,IP,SubMask,Gateway,DnsAuto,"
                                  "Dns1,Dns2,HttpPort,DataPort,IPMode,DdnsEnabled,DdnsUser,DdnsServer,DdnsPort,"
                                  "OuterPortFlag,AuthUser,SeenOn,Reachable,FirstSeen,LastSeen\r"));
    QVERIFY2(lines[1].startsWith("E,5,2,02AA00000002,,,cam,,10.0.0.5,"), lines[1].constData());
    QVERIFY2(lines[1].endsWith(",false,,\r"), lines[1].constData()); // in another subnet, not seen
    QVERIFY2(lines[2].startsWith("M,1,2,02AA00000001,,,\"gate, \"\"east\"\"\",,192.168.1.9,"), lines[2].constData());
    QVERIFY(!lines[2].contains("secret")); // no secrets in a file
    // Reachable, then first and last seen as numbers with three decimals.
    QVERIFY(QRegularExpression(QStringLiteral(",true,\\d+\\.\\d{3},\\d+\\.\\d{3}\\r$")).match(QString::fromUtf8(lines[2])).hasMatch());

    const QString jsonPath = QDir(FBase.path()).filePath(QStringLiteral("list.json"));
    dialogs.Actions.push_back(SaveAs(jsonPath));
    window->spbExport->click();
    QFile json(jsonPath);
    QVERIFY(json.open(QIODevice::ReadOnly));
    const QJsonArray devices = QJsonDocument::fromJson(json.readAll()).array();
    QCOMPARE(devices.size(), 2);
    const QJsonObject gate = devices[1].toObject();
    QCOMPARE(gate.value(QStringLiteral("Name")).toString(), QStringLiteral("gate, \"east\""));
    QCOMPARE(gate.value(QStringLiteral("Reachable")).toBool(), true);
    // Times are numbers the size of Unix-epoch seconds; the device never seen has a null LastSeen.
    QVERIFY(gate.value(QStringLiteral("FirstSeen")).toDouble() > 1.6e9);
    QVERIFY(devices[0].toObject().value(QStringLiteral("LastSeen")).isNull());
    QVERIFY(!gate.contains(QStringLiteral("DdnsPassword")));

    // A name typed without a suffix takes the chosen file type's.
    const QString typed = QDir(FBase.path()).filePath(QStringLiteral("typed"));
    // The *.csv filter is chosen and the signal is emitted so the window learns the file type,
    // then a name without a suffix is typed.
    dialogs.Actions.push_back([&](QWidget* w) {
        auto* files = qobject_cast<QFileDialog*>(w);
        files->selectNameFilter(QStringLiteral("*.csv"));
        emit files->filterSelected(QStringLiteral("*.csv"));
        SaveAs(typed)(w);
    });
    window->spbExport->click();
    // An empty queue shows the dialog was opened and answered.
    QVERIFY(dialogs.Actions.empty());
    QFile typedCsv(typed + QStringLiteral(".csv"));
    QVERIFY(typedCsv.open(QIODevice::ReadOnly));
    QVERIFY(typedCsv.readLine().startsWith("Family,DevType,"));
}

void TMainWindowToolsTest::DiagnosticsShowTheEnginesCounters()
{
    auto window = NewWindow();
    TDialogs dialogs;
    // One search round with the given arguments produces the probe counts the report shows below.
    window->Engine().SearchCycle(0, false);
    QString report;
    // The report is read while the modal dialog is open, then Copy and Close are pressed.
    dialogs.Actions.push_back([&](QWidget* w) {
        auto* diagnostics = qobject_cast<TfrmDiagnostics*>(w);
        QVERIFY(diagnostics);
        report = diagnostics->memReport->toPlainText();
        QCOMPARE(diagnostics->windowTitle(), QStringLiteral("Diagnostics"));
        diagnostics->btnCopy->click();
        diagnostics->btnClose->click();
    });
    // Emitting the label's signal with the link's target acts as a click on the Diagnostics link.
    emit window->lblDiagnostics->linkActivated(QStringLiteral("diagnostics"));
    QVERIFY2(report.contains(QStringLiteral("ZEBRIN: 2 probes sent, 0 answers received")), qPrintable(report));
    QVERIFY(report.contains(QStringLiteral("CTP: 2 probes sent")));
    QVERIFY(report.contains(QStringLiteral("IdUDPServer1: UDP port ")));
    QVERIFY(report.contains(QStringLiteral("Probes that could not be sent: 0")));
    // Copy puts exactly the shown report on the clipboard.
    QCOMPARE(QGuiApplication::clipboard()->text(), report);
}

int main(int argc, char** argv)
{
    QTemporaryDir config;
    if (!config.isValid())
        return 1;
    // Settings are read from a temporary directory instead of the user's, and option.ini sets
    // English before the application object exists, so the texts the tests compare are English.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QDir().mkpath(config.path() + QStringLiteral("/ipcamfinder"));
    QFile options(config.path() + QStringLiteral("/ipcamfinder/option.ini"));
    if (!options.open(QIODevice::WriteOnly))
        return 1;
    options.write("[Global]\r\nlan=en\r\n");
    options.close();
    // Built after the environment and option file are ready, so it starts with these settings.
    TFinderApplication app(argc, argv);
    TMainWindowToolsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "main_window_tools_test.moc"
