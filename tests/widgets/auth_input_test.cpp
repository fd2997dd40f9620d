// The account dialog: its limits, the trimming of what it gives back, how it closes, its texts.
#include "ui/lang/qt/lang_runtime.h"
#include "ui/lang/qt/pack_store.h"
#include "ui/qt/auth_input.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace ipcam;

namespace {

// Runs `act` on the dialog once it is shown modally, then returns exec()'s result.
int ExecWith(TfrmAuthInput& dialog, const std::function<void()>& act)
{
    // The callback is queued with a zero delay, so it runs inside the event loop that exec()
    // starts, once the dialog is shown. exec() then returns whatever result the callback's actions
    // closed the dialog with, and the reference captures stay valid because exec() blocks until
    // then.
    QTimer::singleShot(0, &dialog, [&] {
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        act();
    });
    return dialog.exec();
}

} // namespace

class TAuthInputTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(FBase.isValid());
        FStore = std::make_unique<TfrmStrRes>(FBase.path());
        SetLanguage("en");
    }
    void cleanupTestCase() { FStore.reset(); }

    void AFourteenthCharacterCannotBeTyped();
    void OkGivesTheTrimmedTexts_data();
    void OkGivesTheTrimmedTexts();
    void ClosingIsCancelAndEnterOrEscapeDoNothing();
    void ShowingAppliesTheCurrentLanguage();

private:
    // Declared before FStore, so on destruction the store goes first and the directory it was
    // built on goes after; cleanupTestCase resets the store even earlier.
    QTemporaryDir FBase;
    std::unique_ptr<TfrmStrRes> FStore;
};

void TAuthInputTest::AFourteenthCharacterCannotBeTyped()
{
    TfrmAuthInput dialog(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    for (QLineEdit* edit : {dialog.edUser, dialog.edPwd}) {
        edit->setFocus();
        // Seventeen letters are typed, and only the first thirteen, a to m, stay in each field.
        QTest::keyClicks(edit, QStringLiteral("abcdefghijklmnopq"));
        QCOMPARE(edit->text(), QStringLiteral("abcdefghijklm"));
    }
    QCOMPARE(dialog.edPwd->echoMode(), QLineEdit::Password);
}

void TAuthInputTest::OkGivesTheTrimmedTexts_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("givenUser");
    QTest::addColumn<QString>("givenPassword");
    // User() and Password() drop outer blanks and tabs but keep inner blanks, and empty fields
    // give empty texts.
    QTest::newRow("both empty") << "" << "" << "" << "";
    QTest::newRow("blanks around") << "  admin " << "\tkepru  " << "admin" << "kepru";
    QTest::newRow("blank inside") << "my user" << "a b" << "my user" << "a b";
}

void TAuthInputTest::OkGivesTheTrimmedTexts()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, givenUser);
    QFETCH(QString, givenPassword);
    TfrmAuthInput dialog(nullptr);
    // The prefill is cleared before typing, so the result comes only from the keys typed.
    dialog.edUser->setText(QStringLiteral("prefill"));
    const int result = ExecWith(dialog, [&] {
        dialog.edUser->setFocus();
        dialog.edUser->clear();
        QTest::keyClicks(dialog.edUser, user);
        dialog.edPwd->setFocus();
        QTest::keyClicks(dialog.edPwd, password);
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(dialog.User(), givenUser);
    QCOMPARE(dialog.Password(), givenPassword);
}

void TAuthInputTest::ClosingIsCancelAndEnterOrEscapeDoNothing()
{
    TfrmAuthInput dialog(nullptr);
    bool stillOpen = false;
    const int result = ExecWith(dialog, [&] {
        // Neither Return nor Escape may close the dialog, so it must still be visible here; only
        // close() ends exec(), and it does so with Rejected.
        QTest::keyClick(dialog.edUser, Qt::Key_Return);
        QTest::keyClick(dialog.edUser, Qt::Key_Escape);
        stillOpen = dialog.isVisible();
        dialog.close(); // the title bar's close button
    });
    QVERIFY(stillOpen);
    QCOMPARE(result, int(QDialog::Rejected));
    // No button is the default one, which is why Return triggers nothing.
    QVERIFY(!dialog.btnOK->isDefault());
    QVERIFY(!dialog.btnCancel->isDefault());

    TfrmAuthInput second(nullptr);
    QCOMPARE(ExecWith(second, [&] { QTest::mouseClick(second.btnCancel, Qt::LeftButton); }), int(QDialog::Rejected));
}

void TAuthInputTest::ShowingAppliesTheCurrentLanguage()
{
    TfrmAuthInput dialog(nullptr);
    // The language set in initTestCase has not been applied yet: the texts change only when the
    // dialog is shown.
    QCOMPARE(dialog.windowTitle(), QStringLiteral("权限")); // built in
    SetLanguage("en");
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Validate Authentication"));
    QCOMPARE(dialog.btnOK->text(), QStringLiteral("&OK"));
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("Password:"));
    dialog.hide();
    SetLanguage("fr");
    dialog.show(); // each showing takes the current language
    // Only a change away from the English title is checked, not any French text.
    QVERIFY(dialog.windowTitle() != QStringLiteral("Validate Authentication"));
    // Back to English, the language the other tests expect.
    SetLanguage("en");
}

QTEST_MAIN(TAuthInputTest)
#include "auth_input_test.moc"
