#pragma once
// What the search did, for the installer and for support: per family the probes sent and the
// answers received, per listener its port and what it could not read, failed sends, the
// multicast joins, the firewall hint, then the bound sockets and adapters. Read again every
// second while it is open.

#include <QDialog>
#include <QTimer>

class QPlainTextEdit;
class QPushButton;

namespace ipcam {

class TDiscoveryEngine;

class TfrmDiagnostics final : public QDialog {
    Q_OBJECT
public:
    TfrmDiagnostics(TDiscoveryEngine& engine, QWidget* parent = nullptr);

    // The report as shown.
    QString Report() const;
    void Refresh();

    QPlainTextEdit* memReport = nullptr;
    QPushButton* btnCopy = nullptr;
    QPushButton* btnClose = nullptr;

private:
    TDiscoveryEngine& FEngine;
    QTimer FRefresh;
};

} // namespace ipcam
