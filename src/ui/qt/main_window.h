#pragma once
// The main window: the PC's own adapters and the device list on the left, the selected
// device's details on two tabs on the right, the logo and the buttons along the bottom. It owns
// the device list, the search engine, the adapter inventory and the language packs.

#include "config/apply.h"
#include "config/follow_up.h"
#include "config/remote_check.h"
#include "discovery/device_list.h"
#include "discovery/qt/engine_settings.h"
#include "hostnet/net_card.h"
#include "upgrade/qt/upgrade_task.h"

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStatusBar;
class QTabWidget;
class QTableView;
class QToolButton;
class QVBoxLayout;

namespace ipcam {

class TDeviceFilterModel;
class TDeviceListModel;
class TDeviceWatch;
class TDiscoveryEngine;
class TIPEdit;
class TRemoteCheckRun;
class TfrmStrRes;

// What the window is built with; the defaults are the program's.
struct TMainWindowSetup {
    TEngineSettings Engine;                           // where the search binds and sends
    std::function<std::vector<TNET_CARD>()> NetCards; // the PC's adapters; empty: the system's
    QString PackBase;                                 // below which the packs are written; empty: the usual
    QString ProgramDir;                               // where "logofind.bmp" is looked for; empty: the program's
    std::function<void(const QUrl&)> OpenUrl;         // shows a page; empty: the default browser
    std::int64_t FollowUpMs = kFollowUpMs;            // how long the status line follows a device
    TUpgradeSettings Upgrade;                         // the upgrade routes' waits and camera-series client
    std::optional<TDdnsService> Ddns;                 // the DDNS server; none: the settings file's, port 808
};

class TfrmMain : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMain(TMainWindowSetup setup = {}, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // True when the user chose not to go on after the multicast set-up failed; the program
    // then ends without showing the window.
    bool QuitRequested() const { return FQuitRequested; }

    TDeviceList& DeviceList() { return FList; }
    TDiscoveryEngine& Engine() { return *FEngine; }
    TDeviceListModel& ListModel() { return *FModel; }
    // What the list view shows: the list's rows that pass the filter box.
    TDeviceFilterModel& ViewModel() { return *FFilter; }
    TDeviceWatch& Watch() { return *FWatch; }
    // The view's index of a list row; invalid when the filter hides it.
    QModelIndex ViewIndexOfRow(std::size_t row) const;

    // Refreshes the whole details panel and the buttons from the selected row.
    void ShowDeviceDetails();
    // Sets the enabled state of every control inside `container`, at every depth.
    static void EnableTree(QWidget* container, bool enabled);

    // Event handlers.
    void btnFindClick();
    void btnApplyClick();
    void btnFillClick();
    void btnCloseClick();
    void btnUpgradeClick();
    void btnExportClick();
    void spbOpenClick();
    // The ONVIF check box: the search follows it at once and the choice is saved.
    void chkOnvifClick(bool checked);
    void spbOpenOuterUrlClick();
    void spbCheckOuterUrlClick();
    void cmbIPAssChange();
    void rbDns_FixClick();
    void cmbCardsChange();
    void edCurIPChange();
    void cmbLanChange();
    // The hidden key command (Ctrl+Alt+Shift+D) on the selected device.
    void HiddenKeyCommand();

    // Runs the account dialog and the upgrade dialog for the selected device; true when the
    // upgrade succeeded. The search timer rests while the dialogs are open.
    bool StartUpgrade(int family);
    // After a successful upgrade: the device leaves the list and a new search lists it again.
    void DeviceUpgraded(const TDevInfo& device);
    bool RemoteCheckRunning() const { return FRemoteCheck != nullptr; }

    // The panel's editable values for an apply of `found`: a field the user left as the panel
    // wrote it gives back the device's own text.
    TEdits ReadPanel(const TDevInfo& found) const;

    // The status line follows `device` by its MAC from now on: until it is listed again with the
    // settings of `expected` (none: listed again at all), or the time is up. Apply and One Key
    // Set call it after a send, the upgrade after its upload.
    void FollowDevice(const TDevInfo& device, const TSetRequest& expected = {});
    const std::optional<TFollowUp>& FollowUp() const { return FFollowUp; }
    // The context menu's actions on the selected device, and the diagnostics.
    void CopySelectedIP();
    void CopySelectedUrl();
    void CopySelectedRow();
    void OpenSelectedPage();
    void ShowDiagnostics();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // An address field of the details panel and the device text it was last written from.
    struct TAddressField {
        TIPEdit* Edit = nullptr;
        std::optional<std::string> DeviceText; // none while no device is shown
        bool ChangedByUser = false;
    };

    void BuildControls();
    QWidget* BuildGeneralTab();
    QWidget* BuildOtherTab();
    void FormCreate();
    void LoadLogo();
    void ApplyWindowLanguage();
    void FitListColumns();
    void ListSelectionChanged();
    void ViewSelectionChanged();
    void ShowCount(int count);
    void WriteText(QLineEdit* edit, const QString& text);
    void WriteAddress(TAddressField& field, const std::string& deviceText);
    void ResetAddress(TAddressField& field);
    void TypeAddress(TAddressField& field, const std::string& text);
    void ShowOutcome(ApplyOutcome outcome);
    // The filter box, the list's context menu and keys, the status bar (main_window_tools.cpp).
    void BuildTools(QVBoxLayout* listLayout, QVBoxLayout* root);
    void ApplyToolsLanguage();
    void FilterChanged();
    void ShowListMenu(const QPoint& at);
    void UpdateFollowUp();
    // Before an apply sends an address another listed device or this PC has: the user's word.
    bool ConfirmNewAddress(const TDevInfo& found, const TDevInfo& edited);
    void RemoteCheckEnded(const TRemoteStep& outcome);
    void OpenPage(const QString& text);
    std::string PanelText(const QLineEdit* edit) const;

    TMainWindowSetup FSetup;
    std::unique_ptr<TfrmStrRes> FStrRes;
    std::vector<TNET_CARD> FNetCards;
    TDeviceList FList;
    std::unique_ptr<TDeviceListModel> FModel;
    std::unique_ptr<TDeviceFilterModel> FFilter;
    std::unique_ptr<TDiscoveryEngine> FEngine;
    std::unique_ptr<TDeviceWatch> FWatch;
    std::optional<TFollowUp> FFollowUp;
    QString FFollowName;
    QElapsedTimer FFollowClock;
    QTimer FFollowTimer;
    bool FQuitRequested = false;
    bool FShown = false;
    bool FBusy = false; // an apply, a hidden command or an upgrade is under way
    TRemoteCheckRun* FRemoteCheck = nullptr; // the remote-access check under way
    bool FSyncingSelection = false;
    std::string FShownMac; // the device the panel shows
    std::array<TAddressField, 5> FAddresses;

public:
    // The controls, by their names.
    QComboBox* cmbLan = nullptr;
    QGroupBox* TeGroupBox1 = nullptr;
    QLabel* lblCard = nullptr;
    QComboBox* cmbCards = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* edCurIP = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* edCurSubmask = nullptr;
    QLabel* Label9 = nullptr;
    QLineEdit* edCurGate = nullptr;
    QLabel* Label10 = nullptr;
    QLineEdit* edCurDNS = nullptr;
    QLabel* Label12 = nullptr;
    QLineEdit* edCurDNS2 = nullptr;
    QGroupBox* TeGroupBox2 = nullptr;
    QTableView* ListView = nullptr;
    QLabel* lblDevNum = nullptr;
    QToolButton* spbExport = nullptr;
    QLineEdit* edFilter = nullptr;   // hides the rows that do not hold its text
    QMenu* ListMenu = nullptr;       // the list's context menu
    QAction* actCopyIP = nullptr;
    QAction* actCopyUrl = nullptr;
    QAction* actCopyRow = nullptr;
    QAction* actOpenPage = nullptr;
    QCheckBox* chkOnvif = nullptr; // also find ONVIF devices of any make
    QGroupBox* TeGroupBox3 = nullptr;
    QTabWidget* PageControl = nullptr;
    QWidget* tabGeneral = nullptr;
    QGroupBox* TeGroupBox4 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* edName = nullptr;
    QLabel* Label8 = nullptr;
    QSpinBox* edPort = nullptr;
    QLabel* lblDataPort = nullptr;
    QSpinBox* edDataPort = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* cmbIPAss = nullptr;
    QComboBox* cmbIPAssBak = nullptr;
    QLabel* lblIP = nullptr;
    TIPEdit* edIP = nullptr;
    QLabel* lblSubmask = nullptr;
    TIPEdit* edSubMask = nullptr;
    QLabel* lblGateway = nullptr;
    TIPEdit* edGateway = nullptr;
    QRadioButton* rbDns_Fix = nullptr;
    QRadioButton* rbDns_Auto = nullptr;
    QLabel* lblDnsServer = nullptr;
    TIPEdit* edDNSServer = nullptr;
    QLabel* lblDnsServer2 = nullptr;
    TIPEdit* edDnsServer2 = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* edUrl = nullptr;
    QToolButton* spbOpen = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* edOuterUrl = nullptr;
    QToolButton* spbCheckOuterUrl = nullptr;
    QToolButton* spbOpenOuterUrl = nullptr;
    QWidget* tabOther = nullptr;
    QGroupBox* TeGroupBox5 = nullptr;
    QLabel* Label11 = nullptr;
    QLineEdit* edVersion = nullptr;
    QLabel* lblPreMac = nullptr;
    QLineEdit* lblMac = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* edDDnsPwd = nullptr;
    QToolButton* spbShowDdnsPwd = nullptr; // reveals the masked DDNS password
    QLabel* Label13 = nullptr;
    QLineEdit* edtUID = nullptr;
    QPushButton* btnUpgrade = nullptr;
    QLabel* img1 = nullptr;
    QPushButton* btnFill = nullptr;
    QPushButton* btnFind = nullptr;
    QPushButton* btnApply = nullptr;
    QPushButton* btnClose = nullptr;
    QStatusBar* StatusBar1 = nullptr; // the follow-up after a send, and the diagnostics link
    QLabel* lblFollowUp = nullptr;
    QLabel* lblDiagnostics = nullptr;
    QFileDialog* SaveDialog1 = nullptr;
};

} // namespace ipcam
