/*
 * Builds and drives the finder's main window. The constructor creates the device list model, a
 * filter over it, the discovery engine that writes the list and a watch on that engine; it then
 * lays out the computer panel, the device table and the detail tabs, and starts listening and
 * searching. Selection runs both ways: the table's selection is written into FList, and the list's
 * selection signal moves the table and refills the panel, with FSyncingSelection stopping the
 * echo. FAddresses keeps, for each address field, what the device reported and whether the user
 * typed. ReadPanel turns this into edits for CollectEdits, PlanApply and TApplyRunner. While a
 * send waits, FBusy holds off closing and a second apply.
 */
#include "ui/qt/main_window.h"

#include "config/outer_address.h"
#include "config/qt/apply_runner.h"
#include "config/qt/remote_check.h"
#include "discovery/address_marks.h"
#include "discovery/qt/device_export.h"
#include "discovery/qt/device_watch.h"
#include "discovery/qt/discovery_engine.h"
#include "discovery/qt/report_texts.h"
#include "hostnet/qt/net_cards.h"
#include "ui/ip_text.h"
#include "ui/export.h"
#include "ui/lang/lang_table.h"
#include "ui/lang/qt/lang_runtime.h"
#include "ui/lang/qt/option_file.h"
#include "ui/lang/qt/pack_store.h"
#include "ui/panel_rules.h"
#include "ui/qt/auth_input.h"
#include "ui/qt/device_filter_model.h"
#include "ui/qt/device_list_model.h"
#include "ui/qt/ip_edit.h"
#include "ui/qt/lang_widgets.h"
#include "util/qt/device_text.h"
#include "util/text.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QUdpSocket>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <thread>

namespace ipcam {

namespace {

// The client area the window was designed for. FormCreate adds the height of the controls placed
// above and below the list.
constexpr int kClientWidth = 709;
constexpr int kClientHeight = 468;
// The longest name that can be typed into edName. A longer name reported by a device still raises
// the limit to its own length in ShowDeviceDetails.
constexpr int kNameChars = 15;
// Logo height in pixels. LoadLogo derives the width from the picture's aspect ratio.
constexpr int kLogoHeight = 43;
// Looked for in FSetup.ProgramDir, or in the program's directory when that is empty.
constexpr char kLogoFile[] = "logofind.bmp";
// Shown by an address field that holds no device's value: at build time and after ResetAddress.
constexpr char kNoAddressText[] = "0.0.0.0";

// Sets the object name that ApplyLanguage matches against the pack. The widget is returned, so
// creating and naming fit in one expression.
template <typename T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The built-in UTF-8 text shows only until ApplyLanguage finds a pack text for this label's name.
QLabel* NewLabel(QWidget* parent, const char* name, const char* builtIn)
{
    return Named(new QLabel(QString::fromUtf8(builtIn), parent), name);
}

// A read-only text in the button-face colour.
QLineEdit* NewReadOnly(QWidget* parent, const char* name)
{
    auto* edit = Named(new QLineEdit(parent), name);
    edit->setReadOnly(true);
    // The Base colour is taken from the Button colour, so the field reads as not editable.
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    edit->setPalette(palette);
    return edit;
}

// A flat speed button.
QToolButton* NewSpeedButton(QWidget* parent, const char* name, const char* builtIn)
{
    auto* button = Named(new QToolButton(parent), name);
    button->setText(QString::fromUtf8(builtIn));
    // Flat until the pointer is over it.
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

QPushButton* NewButton(QWidget* parent, const char* name, const char* builtIn)
{
    auto* button = Named(new QPushButton(QString::fromUtf8(builtIn), parent), name);
    // With auto-default off, Enter in a field of the window does not press this button.
    button->setAutoDefault(false);
    return button;
}

// Device bytes are decoded by DeviceText, which follows the code page that ApplyWindowLanguage
// sets.
QString Text(const std::string& bytes) { return DeviceText(bytes); }

QString Dotted(TIPv4 address) { return QString::fromStdString(DottedQuad(address)); }

} // namespace

// The order matters. FModel and FFilter wrap FList before the engine starts writing into it, and
// the watch needs the engine. BuildControls needs FFilter for the table, and FormCreate needs the
// controls.
TfrmMain::TfrmMain(TMainWindowSetup setup, QWidget* parent) : QWidget(parent), FSetup(std::move(setup))
{
    setObjectName(QStringLiteral("frmMain"));
    // The language packs come first: every text below is looked up in them.
    FStrRes = FSetup.PackBase.isEmpty() ? std::make_unique<TfrmStrRes>() : std::make_unique<TfrmStrRes>(FSetup.PackBase);
    FModel = std::make_unique<TDeviceListModel>(FList);
    FFilter = std::make_unique<TDeviceFilterModel>(*FModel);
    FEngine = std::make_unique<TDiscoveryEngine>(FList, FSetup.Engine);
    FWatch = std::make_unique<TDeviceWatch>(*FEngine);
    BuildControls();
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    // The application-wide key filter installed in BuildControls is removed first, so no key event
    // reaches a window that is being torn down.
    qApp->removeEventFilter(this);
    delete FRemoteCheck; // its answer must not reach a window that is going
    FRemoteCheck = nullptr;
    // The view lets go of the filter model before the models are reset below.
    ListView->setModel(nullptr);
    FModel->disconnect(this); // the list's last notifications reach no half-destroyed window
    FFilter->disconnect(this);
    FEngine.reset(); // closes the sockets and clears the list while the model still follows it
    FFilter.reset();
    FModel.reset();
    FWatch.reset();
    // Releases the cards that came from FSetup.NetCards or GetNetCards in FormCreate.
    FreeNetCards(FNetCards);
}

// ---------------------------------------------------------------------------------------------
// Controls and layout

void TfrmMain::BuildControls()
{
    // A built-in title. ApplyLanguage replaces it from key "Caption" of section "Form_frmMain".
    setWindowTitle(QStringLiteral("网络摄像机查找器"));
    QFont font = this->font();
    // A 9-point base font. Widgets without a font of their own follow it.
    font.setPointSize(9);
    setFont(font);

    // Current computer.
    TeGroupBox1 = Named(new QGroupBox(QStringLiteral("当前电脑信息"), this), "TeGroupBox1");
    lblCard = NewLabel(TeGroupBox1, "lblCard", "网    卡:");
    cmbCards = Named(new QComboBox(TeGroupBox1), "cmbCards");
    // The card combo stays at least 12 characters wide, however long or short the card
    // descriptions are.
    cmbCards->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbCards->setMinimumContentsLength(12);
    Label1 = NewLabel(TeGroupBox1, "Label1", "IP   地址:");
    edCurIP = NewReadOnly(TeGroupBox1, "edCurIP");
    Label7 = NewLabel(TeGroupBox1, "Label7", "子网掩码:");
    edCurSubmask = NewReadOnly(TeGroupBox1, "edCurSubmask");
    Label9 = NewLabel(TeGroupBox1, "Label9", "网     关:");
    edCurGate = NewReadOnly(TeGroupBox1, "edCurGate");
    Label10 = NewLabel(TeGroupBox1, "Label10", "主DNS服务器:");
    edCurDNS = NewReadOnly(TeGroupBox1, "edCurDNS");
    Label12 = NewLabel(TeGroupBox1, "Label12", "备用DNS服务器:");
    edCurDNS2 = NewReadOnly(TeGroupBox1, "edCurDNS2");
    auto* computer = new QGridLayout(TeGroupBox1);
    computer->setVerticalSpacing(3);
    // Each pair becomes one grid row: the label in column 0, the field in column 1. Column 1 takes
    // the spare width.
    const std::pair<QLabel*, QWidget*> computerRows[] = {{lblCard, cmbCards},   {Label1, edCurIP},   {Label7, edCurSubmask},
                                                         {Label9, edCurGate},   {Label10, edCurDNS}, {Label12, edCurDNS2}};
    int row = 0;
    for (const auto& [label, field] : computerRows) {
        computer->addWidget(label, row, 0);
        computer->addWidget(field, row, 1);
        ++row;
    }
    computer->setColumnStretch(1, 1);

    // Device list.
    TeGroupBox2 = Named(new QGroupBox(QStringLiteral("设备列表"), this), "TeGroupBox2");
    ListView = Named(new QTableView(TeGroupBox2), "ListView");
    ListView->setModel(FFilter.get());
    ListView->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView->setShowGrid(false);
    ListView->setWordWrap(false);
    ListView->setSortingEnabled(false); // the list keeps its own order
    ListView->verticalHeader()->hide();
    // Row height is fixed here and set from the font in FitListColumns.
    ListView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ListView->horizontalHeader()->setSectionsClickable(true);
    ListView->horizontalHeader()->setSortIndicatorShown(true);
    // The indicator starts at the order the list already keeps. Header clicks re-sort the list
    // itself (see the handler below).
    ListView->horizontalHeader()->setSortIndicator(FList.SortColumn(),
                                                  FList.SortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
    ListView->horizontalHeader()->setHighlightSections(false);
    ListView->setMinimumHeight(120);
    // The caption comes from IDS_FINDONVIF in ApplyWindowLanguage. The checked state comes from
    // the settings file in FormCreate.
    chkOnvif = Named(new QCheckBox(TeGroupBox2), "chkOnvif");
    lblDevNum = NewLabel(TeGroupBox2, "lblDevNum", "共有设备：");
    spbExport = NewSpeedButton(TeGroupBox2, "spbExport", "导出(&E)");
    auto* listLayout = new QVBoxLayout(TeGroupBox2);
    listLayout->addWidget(chkOnvif);
    listLayout->addWidget(ListView, 1);
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(lblDevNum, 1);
    countRow->addWidget(spbExport);
    listLayout->addLayout(countRow);

    // Device information.
    TeGroupBox3 = Named(new QGroupBox(QStringLiteral("设备信息"), this), "TeGroupBox3");
    PageControl = Named(new QTabWidget(TeGroupBox3), "PageControl");
    tabGeneral = BuildGeneralTab();
    tabOther = BuildOtherTab();
    PageControl->addTab(tabGeneral, QStringLiteral("基本信息"));
    PageControl->addTab(tabOther, QStringLiteral("其他信息"));
    // The language chooser sits in the top-right corner of the tab bar. FormCreate fills it.
    cmbLan = Named(new QComboBox(PageControl), "cmbLan");
    cmbLan->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    PageControl->setCornerWidget(cmbLan, Qt::TopRightCorner);
    auto* infoLayout = new QVBoxLayout(TeGroupBox3);
    infoLayout->addWidget(PageControl);

    // Bottom row.
    img1 = Named(new QLabel(this), "img1");
    // The logo stays hidden, taking no room, until LoadLogo reads a picture.
    img1->setScaledContents(true);
    img1->setFixedHeight(kLogoHeight);
    img1->hide();
    btnFill = NewButton(this, "btnFill", "自动设置");
    btnFill->setFocusPolicy(Qt::ClickFocus); // not a tab stop
    btnFind = NewButton(this, "btnFind", "查找(&F)");
    btnApply = NewButton(this, "btnApply", "应用(&A)");
    btnClose = NewButton(this, "btnClose", "关闭(&C)");

    // One dialog serves every export. btnExportClick resets its filter, suffix and file name each
    // time.
    SaveDialog1 = Named(new QFileDialog(this), "SaveDialog1");
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setFileMode(QFileDialog::AnyFile);
    SaveDialog1->setDefaultSuffix(QStringLiteral("txt"));
    // The file type chooses the export: the text list, CSV or JSON.
    SetDialogFilter(SaveDialog1, QStringLiteral("*.txt|*.txt|*.csv|*.csv|*.json|*.json"));

    auto* left = new QVBoxLayout;
    left->addWidget(TeGroupBox1);
    left->addWidget(TeGroupBox2, 1);
    auto* areas = new QHBoxLayout;
    // The stretch factors 317 and 376 share the spare width between the left column and the
    // details box.
    areas->addLayout(left, 317);
    areas->addWidget(TeGroupBox3, 376);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(img1);
    bottom->addWidget(btnFill);
    bottom->addStretch(1);
    bottom->addWidget(btnFind);
    bottom->addWidget(btnApply);
    bottom->addWidget(btnClose);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->addLayout(areas, 1);
    root->addLayout(bottom);
    // BuildTools runs once every control above exists and before the connections below. It is
    // given the list layout and the root layout.
    BuildTools(listLayout, root);

    // Events.
    connect(btnFind, &QPushButton::clicked, this, &TfrmMain::btnFindClick);
    connect(btnApply, &QPushButton::clicked, this, &TfrmMain::btnApplyClick);
    connect(btnFill, &QPushButton::clicked, this, &TfrmMain::btnFillClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmMain::btnCloseClick);
    connect(btnUpgrade, &QPushButton::clicked, this, &TfrmMain::btnUpgradeClick);
    connect(spbExport, &QToolButton::clicked, this, &TfrmMain::btnExportClick);
    connect(spbOpen, &QToolButton::clicked, this, &TfrmMain::spbOpenClick);
    // Double-clicking a row opens the inner address, as spbOpen does.
    connect(ListView, &QTableView::doubleClicked, this, &TfrmMain::spbOpenClick);
    connect(spbOpenOuterUrl, &QToolButton::clicked, this, &TfrmMain::spbOpenOuterUrlClick);
    connect(spbCheckOuterUrl, &QToolButton::clicked, this, &TfrmMain::spbCheckOuterUrlClick);
    connect(cmbIPAss, &QComboBox::currentIndexChanged, this, &TfrmMain::cmbIPAssChange);
    connect(cmbIPAssBak, &QComboBox::currentIndexChanged, this, &TfrmMain::cmbIPAssChange);
    connect(rbDns_Fix, &QRadioButton::clicked, this, &TfrmMain::rbDns_FixClick);
    connect(rbDns_Auto, &QRadioButton::clicked, this, &TfrmMain::rbDns_FixClick);
    connect(cmbCards, &QComboBox::currentIndexChanged, this, &TfrmMain::cmbCardsChange);
    connect(edCurIP, &QLineEdit::textChanged, this, &TfrmMain::edCurIPChange);
    connect(cmbLan, &QComboBox::currentIndexChanged, this, &TfrmMain::cmbLanChange);
    // Sorting is off in the view, so a header click re-sorts FList. The columns are refitted
    // because the 16-pixel sort mark moves to the new column, and the indicator is set to the
    // list's new state.
    connect(ListView->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        FList.ListViewColumnClick(column);
        FitListColumns();
        ListView->horizontalHeader()->setSortIndicator(FList.SortColumn(), FList.SortAscending() ? Qt::AscendingOrder
                                                                                                 : Qt::DescendingOrder);
    });
    // The view's selection goes into FList. The list's RowSelectionChanged comes back through
    // ListSelectionChanged.
    connect(ListView->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TfrmMain::ViewSelectionChanged);
    connect(FModel.get(), &TDeviceListModel::RowSelectionChanged, this, &TfrmMain::ListSelectionChanged);
    connect(FModel.get(), &TDeviceListModel::SelectedRecordChanged, this, &TfrmMain::ShowDeviceDetails);
    connect(FModel.get(), &TDeviceListModel::CountChanged, this, &TfrmMain::ShowCount);
    // The checkable button shows the DDNS password while it is down and masks it again when
    // released.
    connect(spbShowDdnsPwd, &QToolButton::toggled, this, [this](bool shown) {
        edDDnsPwd->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    });
    // Watching the whole application lets Ctrl+Alt+Shift+D be seen whichever child holds the
    // focus. The destructor removes the filter.
    qApp->installEventFilter(this);
}

QWidget* TfrmMain::BuildGeneralTab()
{
    // The tab is created without a parent. PageControl->addTab takes it over in BuildControls.
    auto* tab = Named(new QWidget, "tabGeneral");
    TeGroupBox4 = Named(new QGroupBox(tab), "TeGroupBox4");
    auto* g = TeGroupBox4;
    Label3 = NewLabel(g, "Label3", "名    称:");
    edName = Named(new QLineEdit(g), "edName");
    edName->setMaxLength(kNameChars);
    Label8 = NewLabel(g, "Label8", "HTTP端口:");
    edPort = Named(new QSpinBox(g), "edPort");
    edPort->setRange(1, 65535);
    // Starts at the spin box's minimum. ShowDeviceDetails writes the device's port.
    edPort->setValue(1);
    lblDataPort = NewLabel(g, "lblDataPort", "数据端口:");
    // The data port row is never shown. ReadPanel sends back the device's own data port rather
    // than this field.
    lblDataPort->hide();
    edDataPort = Named(new QSpinBox(g), "edDataPort");
    edDataPort->setRange(1, 65535);
    edDataPort->hide();
    Label4 = NewLabel(g, "Label4", "连网方式:");
    cmbIPAss = Named(new QComboBox(g), "cmbIPAss");
    // A hidden master list of the address modes, each entry's data being its mode code.
    // ShowDeviceDetails copies it into cmbIPAss for each device, and cmbLanChange retranslates
    // cmbIPAss through it by matching data.
    cmbIPAssBak = Named(new QComboBox(g), "cmbIPAssBak");
    cmbIPAssBak->addItem(QStringLiteral("ADSL虚拟拨号（PPPoE）"), int{kModePppoe});
    cmbIPAssBak->addItem(QStringLiteral("自动获取IP地址（动态IP）"), int{kModeDynamic});
    cmbIPAssBak->addItem(QStringLiteral("固定的IP地址（静态IP）"), int{kModeFixed});
    // No mode is chosen until a device is shown.
    cmbIPAssBak->setCurrentIndex(-1);
    cmbIPAssBak->hide();
    lblIP = NewLabel(g, "lblIP", "IP  地址:");
    edIP = Named(new TIPEdit(g), "edIP");
    lblSubmask = NewLabel(g, "lblSubmask", "子网掩码:");
    edSubMask = Named(new TIPEdit(g), "edSubMask");
    lblGateway = NewLabel(g, "lblGateway", "网    关:");
    edGateway = Named(new TIPEdit(g), "edGateway");
    rbDns_Fix = Named(new QRadioButton(QStringLiteral("指定"), g), "rbDns_Fix");
    rbDns_Auto = Named(new QRadioButton(QStringLiteral("自动获取"), g), "rbDns_Auto");
    lblDnsServer = NewLabel(g, "lblDnsServer", "主DNS服务器:");
    edDNSServer = Named(new TIPEdit(g), "edDNSServer");
    lblDnsServer2 = NewLabel(g, "lblDnsServer2", "备用DNS服务器:");
    edDnsServer2 = Named(new TIPEdit(g), "edDnsServer2");
    Label5 = NewLabel(g, "Label5", "内部访问地址:");
    edUrl = NewReadOnly(g, "edUrl");
    spbOpen = NewSpeedButton(g, "spbOpen", "打开");
    Label6 = NewLabel(g, "Label6", "外部访问地址:");
    edOuterUrl = NewReadOnly(g, "edOuterUrl");
    spbCheckOuterUrl = NewSpeedButton(g, "spbCheckOuterUrl", "检测");
    spbOpenOuterUrl = NewSpeedButton(g, "spbOpenOuterUrl", "打开");
    // This order is the index order of FAddresses: 0 IP, 1 mask, 2 gateway, 3 first DNS, 4 second
    // DNS. WriteAddress, ReadPanel and btnFillClick all rely on it. FAddresses must not have more
    // entries than these five.
    const std::array<TIPEdit*, 5> addressEdits = {edIP, edSubMask, edGateway, edDNSServer, edDnsServer2};
    for (std::size_t i = 0; i < FAddresses.size(); ++i) {
        FAddresses[i].Edit = addressEdits[i];
        FAddresses[i].Edit->SetIPString(QString::fromLatin1(kNoAddressText));
        // A field edit marks only that entry ChangedByUser, so ReadPanel sends the typed value
        // instead of the reported one. `i` is captured by value for each field.
        connect(FAddresses[i].Edit, &TIPEdit::OnFieldChange, this, [this, i] { FAddresses[i].ChangedByUser = true; });
    }

    auto* grid = new QGridLayout(g);
    grid->setVerticalSpacing(4);
    // A null label leaves column 0 of that row empty.
    auto addRow = [grid](int row, QLabel* label, QWidget* field) {
        if (label)
            grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
    };
    addRow(0, Label3, edName);
    auto* ports = new QHBoxLayout;
    ports->addWidget(edPort);
    ports->addWidget(lblDataPort);
    ports->addWidget(edDataPort);
    ports->addStretch(1);
    grid->addWidget(Label8, 1, 0);
    grid->addLayout(ports, 1, 1);
    auto* modes = new QHBoxLayout;
    modes->addWidget(cmbIPAss, 1);
    modes->addWidget(cmbIPAssBak);
    grid->addWidget(Label4, 2, 0);
    grid->addLayout(modes, 2, 1);
    addRow(3, lblIP, edIP);
    addRow(4, lblSubmask, edSubMask);
    addRow(5, lblGateway, edGateway);
    auto* dnsMode = new QHBoxLayout;
    dnsMode->addWidget(rbDns_Fix);
    dnsMode->addWidget(rbDns_Auto);
    dnsMode->addStretch(1);
    grid->addLayout(dnsMode, 6, 1);
    addRow(7, lblDnsServer, edDNSServer);
    addRow(8, lblDnsServer2, edDnsServer2);
    // Row 9 is an empty spacer at least 10 pixels high that takes the spare height. It pushes the
    // two address rows to the bottom of the box.
    grid->setRowMinimumHeight(9, 10);
    grid->setRowStretch(9, 1);
    auto* inner = new QHBoxLayout;
    inner->addWidget(edUrl, 1);
    inner->addWidget(spbOpen);
    grid->addWidget(Label5, 10, 0);
    grid->addLayout(inner, 10, 1);
    auto* outer = new QHBoxLayout;
    outer->addWidget(edOuterUrl, 1);
    outer->addWidget(spbCheckOuterUrl);
    outer->addWidget(spbOpenOuterUrl);
    grid->addWidget(Label6, 11, 0);
    grid->addLayout(outer, 11, 1);
    grid->setColumnStretch(1, 1);

    auto* fill = new QVBoxLayout(tab);
    fill->setContentsMargins(2, 2, 2, 2);
    fill->addWidget(TeGroupBox4);
    return tab;
}

QWidget* TfrmMain::BuildOtherTab()
{
    auto* tab = Named(new QWidget, "tabOther");
    TeGroupBox5 = Named(new QGroupBox(tab), "TeGroupBox5");
    auto* g = TeGroupBox5;
    Label11 = NewLabel(g, "Label11", "版本号:");
    edVersion = NewReadOnly(g, "edVersion");
    lblPreMac = NewLabel(g, "lblPreMac", "MAC   值:");
    lblMac = NewReadOnly(g, "lblMac");
    Label2 = NewLabel(g, "Label2", "DDNS密码:");
    edDDnsPwd = NewReadOnly(g, "edDDnsPwd");
    edDDnsPwd->setEchoMode(QLineEdit::Password); // shown only on request
    // The built-in text is empty. ApplyWindowLanguage sets it from IDS_SHOWPWD.
    spbShowDdnsPwd = NewSpeedButton(g, "spbShowDdnsPwd", "");
    spbShowDdnsPwd->setCheckable(true);
    Label13 = NewLabel(g, "Label13", "UID   值:");
    edtUID = NewReadOnly(g, "edtUID");
    btnUpgrade = NewButton(g, "btnUpgrade", "升级固件");

    auto* grid = new QGridLayout(g);
    grid->addWidget(Label11, 0, 0);
    grid->addWidget(edVersion, 0, 1);
    grid->addWidget(lblPreMac, 1, 0);
    grid->addWidget(lblMac, 1, 1);
    grid->addWidget(Label2, 2, 0);
    auto* password = new QHBoxLayout;
    password->addWidget(edDDnsPwd, 1);
    password->addWidget(spbShowDdnsPwd);
    grid->addLayout(password, 2, 1);
    grid->addWidget(Label13, 3, 0);
    grid->addWidget(edtUID, 3, 1);
    // A 12-pixel gap above the upgrade button.
    grid->setRowMinimumHeight(4, 12);
    auto* upgrade = new QHBoxLayout;
    upgrade->addWidget(btnUpgrade);
    upgrade->addStretch(1);
    // The upgrade row spans both columns.
    grid->addLayout(upgrade, 5, 0, 1, 2);
    grid->setRowStretch(6, 1);
    grid->setColumnStretch(1, 1);

    auto* fill = new QVBoxLayout(tab);
    fill->setContentsMargins(2, 2, 2, 2);
    fill->addWidget(TeGroupBox5);
    return tab;
}

// ---------------------------------------------------------------------------------------------
// Creation, showing, closing

void TfrmMain::FormCreate()
{
    // The language: from the settings file, else the system's, else English (the user is then
    // told where the English pack is).
    {
        // The block ends the settings object before the window's texts are applied.
        const TOptionFile options;
        // A true result shows GetLangFileName() in a box with no caption before any window text is
        // set.
        if (ChooseStartLanguage(options)) {
            QMessageBox box(QMessageBox::Information, QString(), GetLangFileName(), QMessageBox::Ok);
            box.exec();
        }
    }
    // The texts go first so that FillLangCombo can select the entry of the language now current.
    ApplyWindowLanguage();
    FillLangCombo(cmbLan);

    LoadLogo();

    // A card source given in the setup replaces the system's list.
    FNetCards = FSetup.NetCards ? FSetup.NetCards() : GetNetCards();
    {
        // Signals are blocked while filling. cmbCardsChange then runs once, explicitly below,
        // after the first card (or none) is chosen.
        const QSignalBlocker quiet(cmbCards);
        for (const TNET_CARD& card : FNetCards)
            cmbCards->addItem(Text(card.Description));
        cmbCards->setCurrentIndex(FNetCards.empty() ? -1 : 0);
    }
    cmbCardsChange();
    // The model gets the cards and the watch's sightings as sources for its marks.
    FModel->SetMarkSources(FNetCards, &FWatch->Sightings());

    // When the listeners cannot start, Yes goes on without them. Any other answer flags the quit
    // that main.cpp checks and closes the window.
    if (!FEngine->StartListeners()) {
        const auto answer = MsgBox(this, "IDS_ERRCREATE346SOCKET", "IDS_ERROR", QMessageBox::Critical,
                                   QMessageBox::Yes | QMessageBox::No);
        if (answer != QMessageBox::Yes) {
            // The window closes and the program ends without showing it (see main.cpp).
            FQuitRequested = true;
            close();
        }
    }
    // The library starts whatever the answer to the socket question was.
    FEngine->StartLibrary();
    {
        // The saved choice is put in with signals blocked, so it is not written back and sends no
        // probe. The handler is connected only afterwards, so later toggles are saved.
        const QSignalBlocker quiet(chkOnvif);
        chkOnvif->setChecked(TOptionFile().Onvif());
    }
    FEngine->SetOnvif(chkOnvif->isChecked());
    connect(chkOnvif, &QCheckBox::toggled, this, &TfrmMain::chkOnvifClick);
    // Sets the DNS fields' enabled state before any device is selected.
    rbDns_FixClick();
    // No search timer runs for a window that is about to end the program.
    if (!FQuitRequested)
        FEngine->StartTimer();

    // The client area the window was designed for, grown by what was added to it (the status bar
    // below, the filter box and the ONVIF check box above the list, so that the list keeps its
    // rows), or the layout's minimum when that is larger.
    const int spacing = style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing);
    // Two layout spacings are counted for the controls added above and below the list. A negative
    // style metric counts as zero.
    const int added = StatusBar1->sizeHint().height() + edFilter->sizeHint().height() +
                      chkOnvif->sizeHint().height() + 2 * std::max(spacing, 0);
    // The designed size plus the added height, unless the layout's minimum is larger in either
    // direction.
    resize(QSize(kClientWidth, kClientHeight + added).expandedTo(minimumSizeHint()));
}

void TfrmMain::LoadLogo()
{
    const QString dir = FSetup.ProgramDir.isEmpty() ? QCoreApplication::applicationDirPath() : FSetup.ProgramDir;
    QImageReader reader(QDir(dir).filePath(QString::fromLatin1(kLogoFile)));
    const QImage picture = reader.read();
    // A zero height would divide by zero below. Such a picture, like a missing or unreadable file,
    // leaves the logo hidden.
    if (picture.isNull() || picture.height() <= 0)
        return; // no logo, or one that cannot be read: the place stays empty
    img1->setPixmap(QPixmap::fromImage(picture));
    // The width keeps the aspect ratio at 43 pixels high. A 200 × 86 picture gives 43 × 200 / 86 =
    // 100 pixels wide.
    img1->setFixedSize(kLogoHeight * picture.width() / picture.height(), kLogoHeight);
    img1->show();
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Centring and the first search happen only on the first show. A window shown again after
    // hiding skips them.
    if (FShown)
        return;
    FShown = true;
    if (const QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // Fills or clears the panel from whatever the list has selected by now.
    ShowDeviceDetails();
    FEngine->SearchCycle(0, false);
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // FBusy is set only while btnApplyClick waits for TApplyRunner::Send.
    if (FBusy) {
        event->ignore(); // an apply is waiting for its device
        return;
    }
    // The engine shuts down before the window itself closes.
    FEngine->Shutdown();
    QWidget::closeEvent(event);
}

void TfrmMain::btnCloseClick() { close(); }

// ---------------------------------------------------------------------------------------------
// Language

void TfrmMain::ApplyWindowLanguage()
{
    // After the widget texts, the device text code page is switched to the language's encoding.
    // Text() then decodes device bytes with it. A language without an entry keeps the previous
    // code page.
    ApplyLanguage(this);
    if (const TLangInfo* info = FindLanguage(CurLang()))
        SetDeviceTextCodePage(QByteArray(info->Encoding.data(), static_cast<qsizetype>(info->Encoding.size())));
    // These texts are set by key after ApplyLanguage, so they replace whatever it wrote for these
    // controls.
    spbShowDdnsPwd->setText(GetText("IDS_SHOWPWD"));
    ApplyToolsLanguage();
    chkOnvif->setText(GetText("IDS_FINDONVIF"));
    // A new font and new header titles change the widths the columns need.
    FitListColumns();
    // The count label is rebuilt with the new language's texts.
    ShowCount(static_cast<int>(FList.Count()));
}

void TfrmMain::FitListColumns()
{
    const QFontMetrics metrics(ListView->font());
    QHeaderView* header = ListView->horizontalHeader();
    // Room for the widest value and for the title (with the sort mark on the sorted column).
    const auto width = [&](int column, const QString& sample) {
        const QString title = FModel->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        const int mark = column == FList.SortColumn() ? 16 : 0;
        return std::max(metrics.horizontalAdvance(sample), metrics.horizontalAdvance(title) + mark) + 12;
    };
    // The name column takes whatever width the fixed columns leave.
    header->setSectionResizeMode(kColumnName, QHeaderView::Stretch);
    // The family column also holds the icon of a device in another subnet.
    header->resizeSection(kColumnFamily, width(kColumnFamily, QStringLiteral("ONVIF")) + ListView->iconSize().width() + 4);
    header->resizeSection(kColumnIP, width(kColumnIP, QStringLiteral("255.255.255.255")));
    header->resizeSection(kColumnPort, width(kColumnPort, QStringLiteral("65535")));
    // Rows are the font's height plus 4 pixels.
    ListView->verticalHeader()->setDefaultSectionSize(metrics.height() + 4);
}

void TfrmMain::cmbLanChange()
{
    // With no entry chosen (an empty chooser, for example), nothing is switched, but the current
    // language is still saved below.
    if (cmbLan->currentIndex() >= 0) {
        // The chosen card is put back below, with signals blocked, once the texts and the chooser
        // have been rewritten, so the computer panel is not refilled.
        const int card = cmbCards->currentIndex();
        SetLanguage(cmbLan->currentData().toString().toStdString());
        ApplyWindowLanguage();
        // Other open windows take the new language too.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window != this && window->isVisible() && window->objectName().startsWith(QLatin1String("frm")))
                ApplyLanguage(window);
        FillLangCombo(cmbLan);
        const QSignalBlocker quiet(cmbCards);
        cmbCards->setCurrentIndex(card);
        // The shown address modes take the new language at once, the chosen one staying chosen.
        for (int i = 0; i < cmbIPAss->count(); ++i) {
            // Entries are matched by data, not by position, because ShowDeviceDetails may have
            // removed PPPoE from cmbIPAss. With PPPoE removed, entry 0 of cmbIPAss is the dynamic
            // mode, which is found at entry 1 of the master list.
            const int master = cmbIPAssBak->findData(cmbIPAss->itemData(i));
            if (master >= 0)
                cmbIPAss->setItemText(i, cmbIPAssBak->itemText(master));
        }
        // Once the new font has laid the list out, the selected row is shown again.
        QTimer::singleShot(0, this, [this] {
            if (const std::optional<std::size_t> row = FList.SelectedIndex())
                ListView->scrollTo(ViewIndexOfRow(*row));
        });
    }
    // The language is written to the settings file on every call, including when no entry was
    // chosen.
    TOptionFile options;
    options.WriteString("Global", "lan", QString::fromStdString(CurLang()));
}

// ---------------------------------------------------------------------------------------------
// The current computer

void TfrmMain::cmbCardsChange()
{
    const int index = cmbCards->currentIndex();
    // No card (index -1) or an index past the card list clears every field of the computer panel.
    if (index < 0 || static_cast<std::size_t>(index) >= FNetCards.size()) {
        for (QLineEdit* edit : {edCurIP, edCurSubmask, edCurGate, edCurDNS, edCurDNS2})
            edit->clear();
    } else {
        const TNET_CARD& card = FNetCards[static_cast<std::size_t>(index)];
        edCurIP->setText(Text(card.IPAddr));
        edCurSubmask->setText(Text(card.SubnetMask));
        edCurGate->setText(Text(card.GatewayAddr));
        edCurDNS->setText(Text(card.DnsAddr1));
        edCurDNS2->setText(Text(card.DnsAddr2));
    }
    // The one-key button needs a computer address to derive from.
    btnFill->setEnabled(!edCurIP->text().isEmpty());
}

void TfrmMain::edCurIPChange() { btnFill->setEnabled(!edCurIP->text().isEmpty()); }

// ---------------------------------------------------------------------------------------------
// The device list

void TfrmMain::ShowCount(int count)
{
    // For example, with 12 devices the label reads the IDS_DEVCOUNT text followed by "12". While a
    // filter text is set, the IDS_SHOWNCOUNT text is added with the filter's row count as its
    // argument.
    QString text = GetText("IDS_DEVCOUNT") + QString::number(count);
    if (!FFilter->FilterText().isEmpty())
        text += QLatin1Char(' ') + GetText("IDS_SHOWNCOUNT").arg(FFilter->rowCount());
    lblDevNum->setText(text);
}

QModelIndex TfrmMain::ViewIndexOfRow(std::size_t row) const
{
    // An FList row is the same row in FModel. The result is invalid when the filter hides that
    // row.
    return FFilter->mapFromSource(FModel->index(static_cast<int>(row), 0));
}

void TfrmMain::ViewSelectionChanged()
{
    // Ignores the selection changes that ListSelectionChanged itself makes in the view.
    if (FSyncingSelection)
        return;
    const QModelIndexList rows = ListView->selectionModel()->selectedRows();
    const QModelIndex listed = rows.isEmpty() ? QModelIndex() : FFilter->mapToSource(rows.first());
    // The filter's row is mapped back to the list's row before FList selects it. No selection in
    // the view selects nothing in the list.
    FList.Select(listed.isValid() ? std::optional<std::size_t>(static_cast<std::size_t>(listed.row())) : std::nullopt);
}

void TfrmMain::ListSelectionChanged()
{
    const std::optional<std::size_t> row = FList.SelectedIndex();
    // When the list chose a row the filter hides, a new selection is made and this method runs
    // again through the list's signal. If the filter shows no row, that second run clears the
    // view.
    if (row && !ViewIndexOfRow(*row).isValid()) {
        // The list chose a row the filter hides: the first row shown instead, or none. The
        // choice comes back here.
        const QModelIndex first = FFilter->mapToSource(FFilter->index(0, 0));
        FList.Select(first.isValid() ? std::optional<std::size_t>(static_cast<std::size_t>(first.row())) : std::nullopt);
        return;
    }
    FSyncingSelection = true;
    QItemSelectionModel* selection = ListView->selectionModel();
    if (row) {
        const QModelIndex index = ViewIndexOfRow(*row);
        const QModelIndexList current = selection->selectedRows();
        // The view is reselected only when it does not already hold exactly that one row.
        if (current.size() != 1 || current.first().row() != index.row())
            selection->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // NoUpdate moves the current index to the row without touching the selection.
        selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        ListView->scrollTo(index);
    } else {
        selection->clearSelection();
    }
    FSyncingSelection = false;
    ShowDeviceDetails(); // ListViewSelectItem
}

void TfrmMain::btnFindClick()
{
    // Find runs on this thread, so the wait cursor covers the whole search.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FEngine->Find();
    QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------------------------------------
// The details panel

void TfrmMain::EnableTree(QWidget* container, bool enabled)
{
    if (container == nullptr)
        return;
    // The walk recurses through every descendant but skips windows, so a dialog parented inside
    // the tab keeps its own state.
    for (QObject* child : container->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget == nullptr || widget->isWindow())
            continue;
        widget->setEnabled(enabled);
        EnableTree(widget, enabled);
    }
}

void TfrmMain::WriteText(QLineEdit* edit, const QString& text)
{
    // Unchanged text is not rewritten, so the cursor and a selection made by the user survive the
    // frequent refreshes from ShowDeviceDetails.
    if (edit->text() == text)
        return;
    edit->setText(text);
    if (edit->isReadOnly()) {
        edit->setCursorPosition(0); // a long address shows its beginning
        // Read-only fields longer than 20 characters get the whole text as a tooltip. Shorter ones
        // get none.
        edit->setToolTip(text.size() > 20 ? text : QString());
    }
}

// The reported text is always recorded. The field is rewritten only when its shown value differs,
// a blank field counting as empty, and only then is ChangedByUser reset. If the device reports the
// address already shown, a flag set by typing stays.
void TfrmMain::WriteAddress(TAddressField& field, const std::string& deviceText)
{
    field.DeviceText = deviceText;
    const std::optional<TIPv4> address = PanelAddress(deviceText);
    const QString shown = field.Edit->Blank() ? QString() : field.Edit->IPString();
    const QString wanted = address ? Dotted(*address) : QString();
    if (shown == wanted)
        return;
    if (address)
        field.Edit->SetIPString(wanted);
    else
        field.Edit->Clear(); // the device reported no address here
    field.ChangedByUser = false;
}

// Back to the no-device state: no reported text, no typing, the placeholder address shown.
void TfrmMain::ResetAddress(TAddressField& field)
{
    field.DeviceText.reset();
    field.ChangedByUser = false;
    field.Edit->SetIPString(QString::fromLatin1(kNoAddressText));
}

// Like WriteAddress but as if the user had typed. DeviceText is left alone and ChangedByUser is
// set, so ReadPanel sends the new value.
void TfrmMain::TypeAddress(TAddressField& field, const std::string& text)
{
    const std::optional<TIPv4> address = PanelAddress(text);
    const QString wanted = address ? Dotted(*address) : QString();
    const QString shown = field.Edit->Blank() ? QString() : field.Edit->IPString();
    if (wanted == shown)
        return;
    if (address)
        field.Edit->SetIPString(wanted);
    else
        field.Edit->Clear();
    field.ChangedByUser = true;
}

void TfrmMain::ShowDeviceDetails()
{
    const TDevInfo* selected = FList.SelectedDevice();
    const bool shown = selected != nullptr;
    btnApply->setEnabled(shown);
    EnableTree(tabGeneral, shown);
    EnableTree(tabOther, shown);
    btnFill->setEnabled(shown && !edCurIP->text().isEmpty());
    // Writable by default. The family's rule further down may make it read-only again.
    edName->setReadOnly(false);

    if (!shown) {
        for (QLineEdit* edit : {edName, edUrl, edOuterUrl, lblMac, edDDnsPwd, edVersion, edtUID}) {
            edit->clear();
            edit->setToolTip({});
        }
        for (TAddressField& field : FAddresses)
            ResetAddress(field);
        FShownMac.clear();
        return;
    }
    const TDevInfo d = *selected; // the handlers below must not see the row change under them
    const TPanelRules rules = PanelRulesFor(d.DevType);
    // For the same device (same MAC), the typed flags survive a refresh. For another device they
    // are all dropped.
    if (d.Mac != FShownMac) {
        // Another device: every field is written afresh.
        for (TAddressField& field : FAddresses)
            field.ChangedByUser = false;
        FShownMac = d.Mac;
    }

    {
        // The mode list is rebuilt for each device from the master list, with its translated texts
        // and all its modes. The family's rule may remove PPPoE further down.
        const QSignalBlocker quiet(cmbIPAss);
        cmbIPAss->clear();
        for (int i = 0; i < cmbIPAssBak->count(); ++i)
            cmbIPAss->addItem(cmbIPAssBak->itemText(i), cmbIPAssBak->itemData(i));
        // With no mode chosen, the findData below counts as a change whenever the device's mode is
        // in the list, so cmbIPAssChange always sets the address rows for it.
        cmbIPAss->setCurrentIndex(-1);
    }
    edName->setReadOnly(!rules.NameEditable);
    QPalette namePalette = edName->palette();
    // An editable name gets the normal field colour, a fixed one the button colour.
    namePalette.setColor(QPalette::Base, rules.NameEditable ? QApplication::palette(edName).color(QPalette::Base)
                                                            : QApplication::palette(edName).color(QPalette::Button));
    edName->setPalette(namePalette);
    btnUpgrade->setVisible(rules.UpgradeShown);
    // The button stays visible but disabled while FBusy is set.
    btnUpgrade->setEnabled(!FBusy); // it waits while an upgrade's dialogs are open
    // The family is stored in the button's "Tag" property.
    btnUpgrade->setProperty("Tag", static_cast<int>(d.DevType));

    const QString name = Text(d.Name);
    // The limit is raised to a longer reported name, because QLineEdit cuts text to its maximum
    // length. A reported 20-character name sets the limit to 20.
    edName->setMaxLength(std::max<int>(kNameChars, static_cast<int>(name.size()))); // typing stops at 15
    WriteText(edName, name);
    // The port is rewritten only when it differs, or when the spin box shows no text.
    if (edPort->value() != d.HttpPort || edPort->text().isEmpty())
        edPort->setValue(d.HttpPort);
    if (edDataPort->value() != d.DataPort)
        edDataPort->setValue(d.DataPort);

    // A mode that is not in the list gives -1, which equals the cleared choice, so the fields are
    // left as they were.
    const int mode = cmbIPAss->findData(int{d.IPMode});
    if (mode != cmbIPAss->currentIndex()) {
        const QSignalBlocker quiet(cmbIPAss);
        cmbIPAss->setCurrentIndex(mode);
        // Signals are blocked for the change, so the handler is called directly.
        cmbIPAssChange();
    }
    WriteAddress(FAddresses[0], d.IP);
    WriteAddress(FAddresses[1], d.SubMask);
    WriteAddress(FAddresses[2], d.Gateway);
    // ONVIF devices show a MAC built from MacKey by DisplayMac. Each space in the result becomes
    // the digit 0.
    std::string mac = d.DevType == DeviceFamily::dfOnvif ? DisplayMac(d.MacKey) : d.Mac;
    std::replace(mac.begin(), mac.end(), ' ', '0');
    WriteText(lblMac, Text(mac));
    // The dfMOI family has no DDNS password row.
    Label2->setVisible(d.DevType != DeviceFamily::dfMOI);
    edDDnsPwd->setVisible(d.DevType != DeviceFamily::dfMOI);
    spbShowDdnsPwd->setVisible(d.DevType != DeviceFamily::dfMOI);
    WriteText(edDDnsPwd, Text(d.DdnsPassword));
    WriteText(edVersion, Text(d.Version));

    // Each radio button is set only when it differs from the device, so an unchanged state sends
    // no toggle.
    if (rbDns_Auto->isChecked() != d.DnsAuto)
        rbDns_Auto->setChecked(d.DnsAuto);
    if (rbDns_Fix->isChecked() == d.DnsAuto)
        rbDns_Fix->setChecked(!d.DnsAuto);
    // Sets the DNS fields' enabled state for the new DNS mode before their addresses are written.
    rbDns_FixClick();
    WriteAddress(FAddresses[3], d.Dns1);
    WriteAddress(FAddresses[4], d.Dns2);
    edtUID->setText(Text(d.DevId));

    WriteText(edUrl, Text(InnerAddress(d)));
    // The outer address depends on the DDNS domain suffix from the settings file. An empty result
    // is cleared further down.
    const std::string outer = OuterAddress(d, TOptionFile().DdnsDomainSuffix().toStdString());
    if (!outer.empty())
        WriteText(edOuterUrl, Text(outer));

    rbDns_Fix->setVisible(rules.DnsModeShown);
    rbDns_Auto->setVisible(rules.DnsModeShown);
    cmbIPAss->setVisible(rules.ModeShown);
    Label4->setVisible(rules.ModeShown);
    // Families without PPPoE lose that entry. If it was the chosen mode, no mode is chosen.
    if (!rules.PppoeOffered) {
        const int pppoe = cmbIPAss->findData(int{kModePppoe});
        if (pppoe >= 0) {
            const bool wasSelected = cmbIPAss->currentIndex() == pppoe;
            const QSignalBlocker quiet(cmbIPAss);
            cmbIPAss->removeItem(pppoe);
            if (wasSelected)
                cmbIPAss->setCurrentIndex(-1); // a mode the family does not offer: none chosen
        }
    }
    rbDns_FixClick(); // the second DNS server follows the family's rule and the DNS mode
    const bool hasOuter = !outer.empty();
    spbOpenOuterUrl->setEnabled(hasOuter);
    Label6->setEnabled(hasOuter);
    // A second check cannot start while one is running.
    spbCheckOuterUrl->setEnabled(hasOuter && !RemoteCheckRunning()); // one check at a time
    if (!hasOuter) {
        edOuterUrl->clear();
        edOuterUrl->setToolTip({});
    }
    // The ONVIF branch overrides the enabling done above. Only widgets that are one of the kept
    // three, an ancestor of one or a descendant of one stay enabled. For example, TeGroupBox4
    // holds edUrl and stays enabled, while edName holds none of them and is disabled.
    if (d.DevType == DeviceFamily::dfOnvif) {
        // Found by WS-Discovery: shown, never configured from here; its web page still opens.
        btnApply->setEnabled(false);
        btnFill->setEnabled(false);
        // No address mode is known: the address stays in view whatever the mode field held.
        for (QWidget* widget : std::initializer_list<QWidget*>{edIP, edSubMask, edGateway, lblIP, lblSubmask, lblGateway})
            widget->setVisible(true);
        const QList<QWidget*> kept = {Label5, edUrl, spbOpen};
        for (QWidget* tab : {tabGeneral, tabOther})
            for (QWidget* widget : tab->findChildren<QWidget*>()) {
                const bool holdsKept = std::any_of(kept.begin(), kept.end(), [widget](QWidget* k) {
                    return widget == k || widget->isAncestorOf(k) || k->isAncestorOf(widget);
                });
                if (!widget->isWindow())
                    widget->setEnabled(holdsKept);
            }
    }
}

void TfrmMain::cmbIPAssChange()
{
    // With no mode chosen, the rows stay as they were.
    if (cmbIPAss->currentIndex() < 0)
        return;
    const int mode = cmbIPAss->currentData().toInt();
    // PPPoE hides the address rows. Dynamic shows them read-only, and Fixed makes the address
    // fields editable.
    const bool addresses = mode == kModeDynamic || mode == kModeFixed;
    for (QWidget* widget : std::initializer_list<QWidget*>{edIP, edSubMask, edGateway, lblIP, lblSubmask, lblGateway})
        widget->setVisible(addresses);
    for (QWidget* widget : std::initializer_list<QWidget*>{edIP, edSubMask, edGateway})
        widget->setEnabled(mode == kModeFixed);
    // Dynamic leaves both DNS choices open. PPPoE forces automatic DNS. Fixed forces DNS by hand,
    // for example disabling the Auto button and checking Fix.
    if (mode == kModeDynamic) {
        rbDns_Auto->setEnabled(true);
        rbDns_Fix->setEnabled(true);
    } else if (mode == kModePppoe) {
        rbDns_Auto->setChecked(true);
        rbDns_Auto->setEnabled(true);
        rbDns_Fix->setEnabled(false);
    } else if (mode == kModeFixed) {
        rbDns_Auto->setEnabled(false);
        rbDns_Fix->setChecked(true);
    }
    rbDns_FixClick();
}

void TfrmMain::rbDns_FixClick()
{
    const bool byHand = rbDns_Fix->isChecked();
    const TDevInfo* shown = FList.SelectedDevice();
    // With no device, the second DNS server follows the radio buttons alone. With one, the
    // family's rule may keep it disabled.
    const bool secondOffered = !shown || PanelRulesFor(shown->DevType).SecondDnsEnabled;
    lblDnsServer->setEnabled(byHand);
    edDNSServer->setEnabled(byHand);
    lblDnsServer2->setEnabled(byHand && secondOffered);
    edDnsServer2->setEnabled(byHand && secondOffered);
}

void TfrmMain::OpenPage(const QString& text)
{
    if (text.isEmpty())
        return;
    // Only a web address is handed on: the text is made of what the device reported.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host().isEmpty())
        return;
    // A setup hook, when given, opens the address instead of the desktop.
    if (FSetup.OpenUrl)
        FSetup.OpenUrl(url);
    else
        QDesktopServices::openUrl(url);
}

void TfrmMain::spbOpenClick() { OpenPage(edUrl->text()); }

void TfrmMain::chkOnvifClick(bool checked)
{
    FEngine->SetOnvif(checked);
    // The choice is saved to the settings file at once.
    TOptionFile().SetOnvif(checked);
    if (checked)
        FEngine->ProbeOnvif(); // found at once, not after the next tick
}

void TfrmMain::spbOpenOuterUrlClick() { OpenPage(edOuterUrl->text()); }

// ---------------------------------------------------------------------------------------------
// Apply, one key, the hidden command

std::string TfrmMain::PanelText(const QLineEdit* edit) const { return edit->text().toStdString(); }

TEdits TfrmMain::ReadPanel(const TDevInfo& found) const
{
    TEdits e;
    const QString name = edName->text();
    // The name counts as changed when the field's text differs from the decoded reported name.
    e.Name = PanelFieldValue(found.Name, name != Text(found.Name), name.toStdString());
    // cleanText leaves out any prefix and suffix of the spin box.
    e.PortText = edPort->cleanText().toStdString();
    // The data port is never shown, so it cannot have been changed: the device's own value goes
    // back (the hidden spin field would turn a reported 0 into its minimum of 1).
    e.DataPort = found.DataPort;
    // With no mode chosen, e.Mode keeps its default.
    if (cmbIPAss->currentIndex() >= 0)
        e.Mode = static_cast<std::uint8_t>(cmbIPAss->currentData().toInt());
    // The destinations follow FAddresses' index order: IP, mask, gateway, first DNS, second DNS.
    std::array<std::string*, 5> into = {&e.IP, &e.SubMask, &e.Gateway, &e.Dns1, &e.Dns2};
    for (std::size_t i = 0; i < FAddresses.size(); ++i) {
        const TAddressField& field = FAddresses[i];
        *into[i] = PanelFieldValue(field.DeviceText, field.ChangedByUser, field.Edit->IPString().toStdString());
    }
    e.DnsAuto = rbDns_Auto->isChecked();
    return e;
}

void TfrmMain::ShowOutcome(ApplyOutcome outcome)
{
    // One message per outcome. Outcomes about the port or the mode also move the focus to the
    // field to correct.
    switch (outcome) {
    case ApplyOutcome::NoPort:
        MsgBox(this, "IDS_INPUTPORT", "IDS_WARNING", QMessageBox::Warning);
        edPort->setFocus();
        break;
    case ApplyOutcome::BadPort:
        MsgBox(this, "IDS_BADPORT", "IDS_WARNING", QMessageBox::Warning);
        edPort->setFocus();
        break;
    case ApplyOutcome::NoGateway:
        MsgBox(this, "IDS_NOGAGEWAY", "IDS_ERROR", QMessageBox::Critical);
        break;
    case ApplyOutcome::NotFixedMode:
        MsgBox(this, "IDS_NOFIXIP", "IDS_INFORMATION", QMessageBox::Warning);
        break;
    case ApplyOutcome::NoAddressMode:
        MsgBox(this, "IDS_NOADDRMODE", "IDS_WARNING", QMessageBox::Warning);
        cmbIPAss->setFocus();
        break;
    case ApplyOutcome::CommaInText:
        MsgBox(this, "IDS_COMMAINTEXT", "IDS_WARNING", QMessageBox::Warning);
        break;
    case ApplyOutcome::LineBreakInText:
        MsgBox(this, "IDS_LINEBREAKINTEXT", "IDS_WARNING", QMessageBox::Warning);
        break;
    case ApplyOutcome::PortTooLong:
        MsgBox(this, "IDS_SQ610PORT", "IDS_WARNING", QMessageBox::Warning);
        edPort->setFocus();
        break;
    case ApplyOutcome::BadAddress:
        MsgBox(this, "IDS_BADADDRESS", "IDS_WARNING", QMessageBox::Warning);
        break;
    case ApplyOutcome::TextRegionFull:
        MsgBox(this, "IDS_TEXTTOOLONG", "IDS_WARNING", QMessageBox::Warning);
        break;
    case ApplyOutcome::Ok:
    case ApplyOutcome::WrongSubType:    // these end the apply without a word
    case ApplyOutcome::NotConfigurable:
    case ApplyOutcome::Cancelled:
    case ApplyOutcome::NothingChanged:
    case ApplyOutcome::NoSavedAnswer:
        break;
    }
}

void TfrmMain::btnApplyClick()
{
    // A second click is ignored while a send waits.
    if (FBusy)
        return;
    const TDevInfo* selected = FList.SelectedDevice();
    if (!selected)
        return;
    // Own copies: the row may change, move or go while the account is asked.
    const TDevInfo found = *selected;
    // The panel's values are checked first. A failing check shows its message and sends nothing.
    const TCollected collected = CollectEdits(found, ReadPanel(found));
    if (collected.Outcome != ApplyOutcome::Ok) {
        ShowOutcome(collected.Outcome);
        return;
    }
    const TOptionFile options;
    const TAccountDefaults defaults{options.DefaultUser().toStdString(), options.DefaultPassword().toStdString()};
    // The plan uses the account defaults from the settings file and the engine's ports.
    const TApplyPlan plan = PlanApply(found, collected.Edited, defaults, FEngine->Settings().Ports);
    if (plan.Outcome != ApplyOutcome::Ok) {
        ShowOutcome(plan.Outcome);
        return;
    }
    // ConfirmNewAddress may stop the apply here, before any account is asked for.
    if (!ConfirmNewAddress(found, collected.Edited))
        return;
    std::optional<TAccount> account;
    if (plan.AskAccount) {
        // The account dialog opens with the plan's prefilled user and password.
        TfrmAuthInput dialog(this);
        dialog.edUser->setText(QString::fromStdString(plan.PrefillUser));
        dialog.edPwd->setText(QString::fromStdString(plan.PrefillPassword));
        if (dialog.exec() != QDialog::Accepted)
            return; // cancelled: nothing is sent
        account = TAccount{dialog.User().toStdString(), dialog.Password().toStdString()};
    }
    // Calls that wait for the device run off this thread; the cursor shows the wait.
    const bool waits = plan.Route == SettingsRoute::VideoServerLibrary || plan.Route == SettingsRoute::SeriesSetNetwork;
    const bool hourglass = plan.Hourglass || waits;
    if (hourglass)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    // FBusy holds off closing, a second apply, one-key fill and the hidden command until Send
    // returns.
    FBusy = true;
    TApplyResult result;
    try {
        TApplyRunner runner(*FEngine, FList);
        result = runner.Send(plan, found, collected.Edited, account);
    } catch (...) {
        FBusy = false;
        if (hourglass)
            QApplication::restoreOverrideCursor();
        throw;
    }
    FBusy = false;
    if (hourglass)
        QApplication::restoreOverrideCursor();
    if (result.Outcome != ApplyOutcome::Ok)
        ShowOutcome(result.Outcome);
    else if (result.Sent)
        FollowDevice(result.Edited, ChangedSettings(found, result.Edited)); // named as it is now called
}

// One-key fill: derives addresses from the computer's card, types them into the panel, then
// applies as btnApplyClick does.
void TfrmMain::btnFillClick()
{
    if (FBusy)
        return;
    const TDevInfo* selected = FList.SelectedDevice();
    if (!selected)
        return;
    const TDevInfo found = *selected;
    const TEdits current = ReadPanel(found);
    const TPcAdapter pc{PanelText(edCurIP), PanelText(edCurSubmask), PanelText(edCurGate), PanelText(edCurDNS),
                        PanelText(edCurDNS2)};
    // Derived from the computer panel's texts and the values now in the device panel.
    const TOneKey oneKey = DeriveOneKeyEdits(pc, current);
    // A missing mode is reported as NotFixedMode, before the question. Other failures are shown
    // only after the user confirms.
    if (oneKey.Outcome == ApplyOutcome::NotFixedMode || oneKey.Outcome == ApplyOutcome::NoAddressMode) {
        ShowOutcome(ApplyOutcome::NotFixedMode);
        return;
    }
    if (MsgBox(this, "IDS_AUTOCONFIGIPCAM", "IDS_CONFIRM", QMessageBox::Question, QMessageBox::Yes | QMessageBox::No) !=
        QMessageBox::Yes)
        return;
    if (oneKey.Outcome != ApplyOutcome::Ok) {
        ShowOutcome(oneKey.Outcome);
        return;
    }
    // Pairs each derived address with the current one, in FAddresses order. Only fields that
    // differ are typed, so unchanged fields keep their reported state.
    const std::array<std::pair<const std::string*, const std::string*>, 5> values = {{
        {&oneKey.Edits.IP, &current.IP},
        {&oneKey.Edits.SubMask, &current.SubMask},
        {&oneKey.Edits.Gateway, &current.Gateway},
        {&oneKey.Edits.Dns1, &current.Dns1},
        {&oneKey.Edits.Dns2, &current.Dns2},
    }};
    for (std::size_t i = 0; i < values.size(); ++i)
        if (*values[i].first != *values[i].second)
            TypeAddress(FAddresses[i], *values[i].first);
    // The apply runs its usual checks on the typed values.
    btnApplyClick();
}

void TfrmMain::HiddenKeyCommand()
{
    if (FBusy)
        return;
    const TDevInfo* selected = FList.SelectedDevice();
    if (!selected)
        return;
    const TDevInfo found = *selected;
    // Families without a hidden command give no value. Nothing is then sent, but the pause below
    // still runs.
    const std::optional<TBytes> command = ipcam::HiddenKeyCommand(found);
    bool sent = false;
    if (command) {
        // Sent only through the bound IdUDPServer1 socket, to the configured ports, on the
        // interface the device was seen on.
        if (QUdpSocket* socket = FEngine->BoundSocket(TEndpoint::IdUDPServer1))
            sent = FEngine->SendBroadcast(*socket, *command, FEngine->Settings().Ports.CommaText,
                                          QString::fromStdString(found.SeenOn));
    }
    // The pause blocks this thread for kHiddenKeyPauseMs whether or not anything was sent.
    std::this_thread::sleep_for(std::chrono::milliseconds(kHiddenKeyPauseMs));
    if (sent) {
        // After a send, the device leaves the list and a new search runs.
        RemoveConfiguredDevice(FList, found);
        btnFindClick();
    }
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const auto* widget = qobject_cast<QWidget*>(watched);
        // All three of Ctrl, Alt and Shift must be held. Other modifiers are not checked.
        constexpr auto kAll = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;
        // The application filter sees the press once for each object it passes through. Acting
        // only for the focused widget in this window, or for the window itself when nothing has
        // focus, runs the command once per press. Auto-repeats are ignored.
        if (key->key() == Qt::Key_D && (key->modifiers() & kAll) == kAll && widget != nullptr &&
            widget->window() == this && !key->isAutoRepeat() &&
            (QApplication::focusWidget() == widget || (QApplication::focusWidget() == nullptr && widget == this)))
            HiddenKeyCommand(); // the key goes on to the focused control
    }
    // The event is never consumed here.
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Export

void TfrmMain::btnExportClick()
{
    // Each export starts from the first filter, "*.txt", and the name ipcam.txt.
    SaveDialog1->selectNameFilter(SaveDialog1->nameFilters().value(0));
    SaveDialog1->setDefaultSuffix(QStringLiteral("txt"));
    SaveDialog1->selectFile(QStringLiteral("ipcam.txt"));
    if (SaveDialog1->exec() != QDialog::Accepted || SaveDialog1->selectedFiles().isEmpty())
        return;
    const QString path = SaveDialog1->selectedFiles().first();
    // The file's type chooses the form: CSV, JSON, else the tab-separated text list.
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The suffix is compared in lower case. "list.CSV" gives Csv, "list.json" gives Json, and any
    // other suffix gives the tab-separated list.
    const TExportFormat format = suffix == QLatin1String("csv")    ? TExportFormat::Csv
                                 : suffix == QLatin1String("json") ? TExportFormat::Json
                                                                   : TExportFormat::Tsv;
    const QByteArray lines = ExportDevices(FList, format, {FNetCards, &FWatch->Sightings(), false});
    // A temporary file renamed over the chosen name: a failure never leaves half a list.
    QSaveFile file(path);
    // A failed open, a short write or a failed commit counts as not written. Without a commit the
    // file at the chosen path is not replaced.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(lines) == lines.size() && file.commit();
    if (!written)
        MsgBoxText(this, GetText("IDS_CLI_CANNOTWRITE").arg(QDir::toNativeSeparators(path)), "IDS_ERROR",
                   QMessageBox::Critical);
}

} // namespace ipcam
