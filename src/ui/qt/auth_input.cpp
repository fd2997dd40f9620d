/*
 * Builds the modal account dialog by hand and lays out two labelled line editors above OK and
 * Cancel. Each field is capped at kMaxChars, and the password is masked. The built-in captions are
 * replaced by ApplyLanguage each time the dialog is shown. Enter and Escape are swallowed both at
 * the buttons and in keyPressEvent, so only the buttons and the close box end the dialog. The
 * caller reads User and Password after OK, and both come back trimmed by TrimmedAccountText.
 */
#include "ui/qt/auth_input.h"

#include "ui/qt/lang_widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ipcam {

namespace {

// This covers space and the C0 control characters. DEL and non-breaking space are kept.
bool IsTrimmedChar(QChar c) { return c.unicode() <= 0x20; }

} // namespace

// For example, "  adm in\t" becomes "adm in", because inner characters are kept. A text made only
// of such characters gives the empty text.
QString TrimmedAccountText(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsTrimmedChar(text[begin]))
        ++begin;
    while (end > begin && IsTrimmedChar(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

TfrmAuthInput::TfrmAuthInput(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmAuthInput"));
    setWindowTitle(QStringLiteral("权限"));
    // With CustomizeWindowHint, only the listed hints apply, so the title bar has a system menu
    // and close button but no minimize or maximize buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);

    Label1 = new QLabel(QStringLiteral("帐号："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    edUser = new QLineEdit(this);
    edUser->setObjectName(QStringLiteral("edUser"));
    edUser->setMaxLength(kMaxChars);
    Label2 = new QLabel(QStringLiteral("密码："), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    edPwd = new QLineEdit(this);
    edPwd->setObjectName(QStringLiteral("edPwd"));
    edPwd->setMaxLength(kMaxChars);
    edPwd->setEchoMode(QLineEdit::Password);
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Neither button answers Enter.
    for (QPushButton* button : {btnOK, btnCancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    // The exec() result tells the caller whether to read User and Password.
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* fields = new QGridLayout;
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(edUser, 0, 1);
    fields->addWidget(Label2, 1, 0);
    fields->addWidget(edPwd, 1, 1);
    fields->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addLayout(buttons);
    // This is the starting size only. The layouts still govern placement when the user resizes.
    resize(244, 130);
}

// Trimming happens when the text is read, so the editor still shows exactly what was typed.
QString TfrmAuthInput::User() const { return TrimmedAccountText(edUser->text()); }
QString TfrmAuthInput::Password() const { return TrimmedAccountText(edPwd->text()); }

void TfrmAuthInput::showEvent(QShowEvent* event)
{
    // Texts are applied before the base class shows the dialog, so the first paint is already in
    // the current language, and a language change takes effect the next time it opens.
    ApplyLanguage(this);
    QDialog::showEvent(event);
}

void TfrmAuthInput::keyPressEvent(QKeyEvent* event)
{
    // Neither button is a cancel button for Escape, nor a default one for Enter.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The base class never sees these keys, so Escape cannot reject and Enter cannot trigger
        // OK.
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace ipcam
