/*
 * Builds a dialog with a read-only text box above Copy and Close buttons, filled from the engine's
 * statistics and diagnostic lines. A one-second timer calls Refresh, which rebuilds the text
 * through Report and replaces the box only when the text differs, keeping the reader's scroll
 * position. Copy also calls Report, so the clipboard gets a report built at the moment of the
 * click, not the text last shown in the box.
 */
#include "ui/qt/diagnostics_dialog.h"

#include "discovery/qt/discovery_engine.h"
#include "discovery/qt/report_texts.h"
#include "ui/lang/qt/lang_runtime.h"
#include "ui/qt/lang_widgets.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace ipcam {

namespace {

// Period of the refresh timer, in milliseconds; the timer starts at the end of the constructor.
constexpr int kRefreshMs = 1000;

} // namespace

TfrmDiagnostics::TfrmDiagnostics(TDiscoveryEngine& engine, QWidget* parent) : QDialog(parent), FEngine(engine)
{
    setObjectName(QStringLiteral("frmDiagnostics"));
    setWindowTitle(GetText("IDS_DIAGNOSTICS"));
    memReport = new QPlainTextEdit(this);
    memReport->setObjectName(QStringLiteral("memReport"));
    memReport->setReadOnly(true);
    memReport->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    btnCopy = new QPushButton(GetText("IDS_COPY"), this);
    btnCopy->setObjectName(QStringLiteral("btnCopy"));
    btnCopy->setAutoDefault(false);
    btnClose = new QPushButton(GetText("IDS_CLOSE"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnCopy);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memReport, 1);
    layout->addLayout(buttons);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCopy, &QPushButton::clicked, this, [this] { QGuiApplication::clipboard()->setText(Report()); });
    connect(&FRefresh, &QTimer::timeout, this, &TfrmDiagnostics::Refresh);
    // Runs after every child exists and carries its object name, because ApplyLanguage finds
    // controls by those names.
    ApplyLanguage(this, QStringLiteral("frmDiagnostics")); // the language's font
    resize(560, 380);
    // One refresh before the timer starts, so the report is there at once rather than a second
    // later.
    Refresh();
    FRefresh.start(kRefreshMs);
}

QString TfrmDiagnostics::Report() const
{
    // Statistics lines, one empty line as a separator, then the engine's diagnostic lines, joined
    // with newlines.
    return (DiagnosticsLines(FEngine.Stats()) + QStringList{QString()} + FEngine.Diagnostics()).join(QLatin1Char('\n'));
}

void TfrmDiagnostics::Refresh()
{
    const QString report = Report();
    // Skipping an unchanged report keeps the once-a-second refresh from resetting the text and
    // dropping the user's selection.
    if (report == memReport->toPlainText())
        return;
    // setPlainText moves the view back to the top, so the scrollbar value is saved and then set
    // again; a value beyond a shorter text's range is clamped by the scrollbar.
    const int scrolled = memReport->verticalScrollBar()->value();
    memReport->setPlainText(report);
    memReport->verticalScrollBar()->setValue(scrolled);
}

} // namespace ipcam
