#pragma once
// The main window: the PC's own adapters and the device list on the left, the selected
// device's details on two tabs on the right, the logo and the buttons along the bottom. It owns
// the device list, the search engine, the adapter inventory and the language packs.

#include "config/apply.h"
#include "config/remote_check.h"
#include "discovery/device_list.h"
#include "discovery/qt/engine_settings.h"
#include "hostnet/net_card.h"
#include "upgrade/qt/upgrade_task.h"

#include <QString>
#include <QUrl>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class QToolButton;

namespace ipcam {

class TDeviceListModel;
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
    void RemoteCheckEnded(const TRemoteStep& outcome);
    void OpenPage(const QString& text);
    std::string PanelText(const QLineEdit* edit) const;

    TMainWindowSetup FSetup;
    std::unique_ptr<TfrmStrRes> FStrRes;
    std::vector<TNET_CARD> FNetCards;
    TDeviceList FList;
    std::unique_ptr<TDeviceListModel> FModel;
    std::unique_ptr<TDiscoveryEngine> FEngine;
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
    QFileDialog* SaveDialog1 = nullptr;
};

} // namespace ipcam
