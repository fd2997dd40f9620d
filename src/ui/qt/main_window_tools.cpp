// The main window's tools around the list: the filter box, the context menu and its keys, the
// question before an address is sent that someone already has, and the status bar with the
// follow-up after a send and the diagnostics link.

#include "ui/qt/main_window.h"

#include "config/outer_address.h"
#include "discovery/address_marks.h"
#include "discovery/qt/device_watch.h"
#include "discovery/qt/discovery_engine.h"
#include "discovery/qt/report_texts.h"
#include "ui/export.h"
#include "ui/lang/qt/lang_runtime.h"
#include "ui/qt/device_filter_model.h"
#include "ui/qt/device_list_model.h"
#include "ui/qt/diagnostics_dialog.h"
#include "ui/qt/lang_widgets.h"
#include "util/qt/device_text.h"
#include "util/text.h"

#include <QAction>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

namespace ipcam {

namespace {

constexpr int kFollowUpTickMs = 1000;

QString Caption(const TDevInfo& d)
{
    const std::string_view caption = FamilyCaption(d.DevType);
    return QString::fromLatin1(caption.data(), static_cast<qsizetype>(caption.size()));
}

} // namespace

void TfrmMain::BuildTools(QVBoxLayout* listLayout, QVBoxLayout* root)
{
    // The filter box, at the top of the device list.
    edFilter = new QLineEdit(TeGroupBox2);
    edFilter->setObjectName(QStringLiteral("edFilter"));
    edFilter->setClearButtonEnabled(true);
    listLayout->insertWidget(0, edFilter);
    connect(edFilter, &QLineEdit::textChanged, this, &TfrmMain::FilterChanged);
    connect(FFilter.get(), &QAbstractItemModel::rowsInserted, this, [this] { ShowCount(static_cast<int>(FList.Count())); });
    connect(FFilter.get(), &QAbstractItemModel::rowsRemoved, this, [this] {
        ShowCount(static_cast<int>(FList.Count()));
        // A merge can make the selected device stop matching the filter: it is deselected once
        // the merge is over.
        QMetaObject::invokeMethod(
            this,
            [this] {
                const std::optional<std::size_t> row = FList.SelectedIndex();
                if (row && !ViewIndexOfRow(*row).isValid())
                    FList.Select(std::nullopt);
            },
            Qt::QueuedConnection);
    });
    connect(FFilter.get(), &QAbstractItemModel::modelReset, this, [this] { ShowCount(static_cast<int>(FList.Count())); });

    // The context menu of a row.
    ListMenu = new QMenu(ListView);
    ListMenu->setObjectName(QStringLiteral("ListMenu"));
    const auto action = [this](const char* name, void (TfrmMain::*run)()) {
        QAction* a = ListMenu->addAction(QString());
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, run);
        return a;
    };
    actCopyIP = action("actCopyIP", &TfrmMain::CopySelectedIP);
    actCopyUrl = action("actCopyUrl", &TfrmMain::CopySelectedUrl);
    actCopyRow = action("actCopyRow", &TfrmMain::CopySelectedRow);
    ListMenu->addSeparator();
    actOpenPage = action("actOpenPage", &TfrmMain::OpenSelectedPage);
    ListView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListView, &QWidget::customContextMenuRequested, this, &TfrmMain::ShowListMenu);

    // Keys: Ctrl+F to the filter, Enter in the list opens the page, F5 searches afresh.
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        edFilter->setFocus(Qt::ShortcutFocusReason);
        edFilter->selectAll();
    });
    auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(refresh, &QShortcut::activated, this, &TfrmMain::btnFindClick);
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* open = new QShortcut(QKeySequence(key), ListView);
        open->setContext(Qt::WidgetShortcut);
        connect(open, &QShortcut::activated, this, &TfrmMain::OpenSelectedPage);
    }

    // The status bar under the buttons: the follow-up line and the diagnostics link.
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    lblFollowUp = new QLabel(StatusBar1);
    lblFollowUp->setObjectName(QStringLiteral("lblFollowUp"));
    lblFollowUp->setTextFormat(Qt::PlainText);
    lblDiagnostics = new QLabel(StatusBar1);
    lblDiagnostics->setObjectName(QStringLiteral("lblDiagnostics"));
    lblDiagnostics->setTextFormat(Qt::RichText);
    lblDiagnostics->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    StatusBar1->addWidget(lblFollowUp, 1);
    StatusBar1->addPermanentWidget(lblDiagnostics);
    root->addWidget(StatusBar1);
    connect(lblDiagnostics, &QLabel::linkActivated, this, &TfrmMain::ShowDiagnostics);

    // Answers and time drive the follow-up.
    FFollowTimer.setInterval(kFollowUpTickMs);
    connect(&FFollowTimer, &QTimer::timeout, this, &TfrmMain::UpdateFollowUp);
    connect(FEngine.get(), &TDiscoveryEngine::RecordMerged, this, [this](const TDevInfo& record) {
        if (!FFollowUp || FFollowUp->Done())
            return;
        const bool answered = FFollowUp->Answered();
        FFollowUp->Seen(record, FFollowClock.elapsed());
        if (FFollowUp->Done() || FFollowUp->Answered() != answered)
            UpdateFollowUp();
    });
    connect(FWatch.get(), &TDeviceWatch::Changed, FModel.get(), &TDeviceListModel::ScheduleMarks);

    // The save dialog's file type is the suffix a name typed without one gets (the dialog itself
    // gives a typed name the chosen type's suffix).
    connect(SaveDialog1, &QFileDialog::filterSelected, this, [this](const QString& filter) {
        const qsizetype dot = filter.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0)
            SaveDialog1->setDefaultSuffix(filter.mid(dot + 1).remove(QLatin1Char(')')));
    });
}

void TfrmMain::ApplyToolsLanguage()
{
    edFilter->setPlaceholderText(GetText("IDS_FILTER"));
    edFilter->setToolTip(GetText("IDS_FILTERHINT"));
    actCopyIP->setText(GetText("IDS_COPYIP"));
    actCopyUrl->setText(GetText("IDS_COPYURL"));
    actCopyRow->setText(GetText("IDS_COPYROW"));
    actOpenPage->setText(GetText("IDS_OPENPAGE"));
    lblDiagnostics->setText(QStringLiteral("<a href=\"diagnostics\">%1</a>").arg(GetText("IDS_DIAGNOSTICS").toHtmlEscaped()));
    UpdateFollowUp();
    FModel->ScheduleMarks(); // the tooltips take the new language as they are read
}

// ---------------------------------------------------------------------------------------------
// The filter and the context menu

void TfrmMain::FilterChanged()
{
    FFilter->SetFilterText(edFilter->text());
    // The selected row stays selected while it shows; one the filter hides is no longer selected.
    if (const std::optional<std::size_t> row = FList.SelectedIndex()) {
        const QModelIndex index = ViewIndexOfRow(*row);
        if (index.isValid())
            ListView->scrollTo(index);
        else
            FList.Select(std::nullopt);
    }
    ShowCount(static_cast<int>(FList.Count()));
}

void TfrmMain::ShowListMenu(const QPoint& at)
{
    const QModelIndex index = ListView->indexAt(at);
    if (index.isValid())
        ListView->selectRow(index.row());
    const bool shown = FList.SelectedDevice() != nullptr;
    for (QAction* action : {actCopyIP, actCopyUrl, actCopyRow, actOpenPage})
        action->setEnabled(shown);
    ListMenu->popup(ListView->viewport()->mapToGlobal(at));
}

void TfrmMain::CopySelectedIP()
{
    if (const TDevInfo* d = FList.SelectedDevice())
        QGuiApplication::clipboard()->setText(DeviceText(d->IP));
}

void TfrmMain::CopySelectedUrl()
{
    if (const TDevInfo* d = FList.SelectedDevice())
        QGuiApplication::clipboard()->setText(DeviceText(InnerAddress(*d)));
}

// The row as the export writes it, without its number: caption, name, IP, port and MAC.
void TfrmMain::CopySelectedRow()
{
    if (const TDevInfo* d = FList.SelectedDevice())
        QGuiApplication::clipboard()->setText(QStringList{Caption(*d), DeviceText(d->Name), DeviceText(d->IP),
                                                          QString::number(d->HttpPort),
                                                          DeviceText(ExportMac(d->Mac))}
                                                  .join(QLatin1Char('\t')));
}

void TfrmMain::OpenSelectedPage()
{
    if (const TDevInfo* d = FList.SelectedDevice())
        OpenPage(DeviceText(InnerAddress(*d)));
}

// ---------------------------------------------------------------------------------------------
// A new address someone already has

bool TfrmMain::ConfirmNewAddress(const TDevInfo& found, const TDevInfo& edited)
{
    if (edited.IP == found.IP)
        return true;
    const TAddressClash clash = FindAddressClash(edited.IP, found.Mac, ListedAddresses(FList), FNetCards);
    if (!clash.Any())
        return true;
    const QString text = GetText("IDS_ADDRINUSE").arg(DeviceText(edited.IP), ClashOwner(clash));
    return MsgBoxText(this, text, "IDS_CONFIRM", QMessageBox::Question, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

// ---------------------------------------------------------------------------------------------
// The status bar

void TfrmMain::FollowDevice(const TDevInfo& device, const TSetRequest& expected)
{
    FFollowUp.emplace(NormalizeMac(TrimView(device.Mac)), expected, FSetup.FollowUpMs);
    FFollowName = ReadableMac(device.Mac);
    if (!device.Name.empty())
        FFollowName += QStringLiteral(" (") + DeviceText(device.Name) + QLatin1Char(')');
    FFollowClock.start();
    FFollowTimer.start();
    UpdateFollowUp();
}

void TfrmMain::UpdateFollowUp()
{
    if (!FFollowUp) {
        lblFollowUp->clear();
        return;
    }
    const qint64 elapsed = FFollowClock.isValid() ? FFollowClock.elapsed() : 0;
    FFollowUp->Elapsed(elapsed);
    if (FFollowUp->Done())
        FFollowTimer.stop();
    lblFollowUp->setText(FollowUpText(*FFollowUp, FFollowName, elapsed));
}

void TfrmMain::ShowDiagnostics()
{
    TfrmDiagnostics dialog(*FEngine, this);
    dialog.exec();
}

} // namespace ipcam
