#pragma once
// The account dialog: asks for a device's account and password before settings or firmware
// go to it. It only collects the two texts; the device judges them.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ipcam {

class TfrmAuthInput : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxChars = 13; // a 14th character cannot be typed

    explicit TfrmAuthInput(QWidget* owner);

    QLineEdit* edUser = nullptr;
    QLineEdit* edPwd = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // The texts the caller takes after OK: trimmed of blanks and control characters.
    QString User() const;
    QString Password() const;
    // The device family handed over by the upgrade, kept unused.
    int DevType = -1;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
};

// Trims blanks and control characters from both ends, as the account is taken.
QString TrimmedAccountText(const QString& text);

} // namespace ipcam
