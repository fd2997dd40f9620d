// The address field: its properties, its text rules as the field shows them, and its signals.
#include "ui/qt/ip_edit.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace ipcam;

class TIPEditTest : public QObject {
    Q_OBJECT

private slots:
    void WritingIPStringShowsTheAddressItDenotes_data();
    void WritingIPStringShowsTheAddressItDenotes();
    void WritingTheShownTextDoesNothing();
    void WritingTheLastWrittenIPDoesNothing();
    void FieldsAreTheProgramsCopy();
    void TypedLastFieldIsReported();
    void TypingMovesBetweenFieldsAndStopsAt255();
    void ClearEmptiesEveryField();
    void FocusEntersAndLeavesOnce();
};

void TIPEditTest::WritingIPStringShowsTheAddressItDenotes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<quint32>("ip");
    // 10 × 16777216 puts 10 in the top byte, giving 0x0A000001 for 10.0.0.1.
    QTest::newRow("dotted") << "10.0.0.1" << "10.0.0.1" << quint32(10u * 16777216u + 1u);
    QTest::newRow("short form") << "127.1" << "127.0.0.1" << quint32(0x7F000001u);
    QTest::newRow("octal part") << "192.168.010.1" << "192.168.8.1" << quint32(0xC0A80801u);
    QTest::newRow("empty") << "" << "255.255.255.255" << quint32(0xFFFFFFFFu);
    QTest::newRow("not an address") << "camera" << "255.255.255.255" << quint32(0xFFFFFFFFu);
}

void TIPEditTest::WritingIPStringShowsTheAddressItDenotes()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(quint32, ip);
    TIPEdit edit;
    QCOMPARE(edit.IPString(), QStringLiteral("0.0.0.0")); // the design value
    edit.SetIPString(text);
    QCOMPARE(edit.IPString(), shown);
    QCOMPARE(edit.IP(), ip);
    // Each of the four field edits must show its part, Field(i) must give the same number, and the
    // Qt property must read the same text as IPString().
    const QStringList parts = shown.split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(edit.FieldEdit(i)->text(), parts[i]);
        QCOMPARE(edit.Field(i), parts[i].toInt());
    }
    QCOMPARE(edit.property("IPString").toString(), shown);
}

void TIPEditTest::WritingTheShownTextDoesNothing()
{
    TIPEdit edit;
    edit.SetIPString(QStringLiteral("10.1.2.3"));
    // The spy is made after the first write, so only the later writes are counted.
    QSignalSpy changed(&edit, &TIPEdit::OnChange);
    edit.SetIPString(QStringLiteral("10.1.2.3"));
    QCOMPARE(changed.count(), 0);
    edit.SetIPString(QStringLiteral("10.1.2.4"));
    QCOMPARE(changed.count(), 1); // one change for one address, not one per field
}

void TIPEditTest::WritingTheLastWrittenIPDoesNothing()
{
    TIPEdit edit;
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    edit.SetIP(0x0A000001u);
    QLineEdit* last = edit.FieldEdit(3);
    last->setFocus();
    last->selectAll();
    QTest::keyClicks(last, QStringLiteral("9"));
    QCOMPARE(edit.IPString(), QStringLiteral("10.0.0.9"));
    edit.SetIP(0x0A000001u); // the value last written: the user's edit stays
    QCOMPARE(edit.IPString(), QStringLiteral("10.0.0.9"));
    edit.SetIP(0xC0A80102u); // another value replaces all four fields
    QCOMPARE(edit.IPString(), QStringLiteral("192.168.1.2"));
}

void TIPEditTest::FieldsAreTheProgramsCopy()
{
    TIPEdit edit;
    QSignalSpy changed(&edit, &TIPEdit::OnChange);
    QSignalSpy fieldChanged(&edit, &TIPEdit::OnFieldChange);
    edit.SetField2(7);
    QCOMPARE(edit.IPString(), QStringLiteral("0.0.7.0"));
    QCOMPARE(edit.Field2(), 7);
    QCOMPARE(changed.count(), 1);
    edit.SetField(2, 7); // the same value: nothing is written
    QCOMPARE(changed.count(), 1);
    // Indexes outside 0 to 3 read as 0, and writes to them are ignored.
    QCOMPARE(edit.Field(4), 0);
    QCOMPARE(edit.Field(-1), 0);
    edit.SetField(4, 9); // no such field
    QCOMPARE(edit.IPString(), QStringLiteral("0.0.7.0"));
    QCOMPARE(fieldChanged.count(), 0); // the program's writes are not the user's changes
}

void TIPEditTest::TypedLastFieldIsReported()
{
    TIPEdit edit;
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QSignalSpy changed(&edit, &TIPEdit::OnFieldChange);
    QLineEdit* last = edit.FieldEdit(3);
    QCOMPARE(last->objectName(), QStringLiteral("field3"));
    last->setFocus();
    last->selectAll();
    QTest::keyClicks(last, QStringLiteral("42"));
    // Tab leaves the field before Field3() is read.
    QTest::keyClick(last, Qt::Key_Tab);
    QCOMPARE(edit.Field3(), 42);
    QVERIFY(!changed.isEmpty());
    // The signal's arguments are the edit, the field index and the new value.
    const QList<QVariant> lastSignal = changed.last();
    QCOMPARE(lastSignal.at(0).value<TIPEdit*>(), &edit);
    QCOMPARE(lastSignal.at(1).toInt(), 3);
    QCOMPARE(lastSignal.at(2).toInt(), 42);
}

void TIPEditTest::TypingMovesBetweenFieldsAndStopsAt255()
{
    TIPEdit edit;
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QLineEdit* first = edit.FieldEdit(0);
    first->setFocus();
    first->selectAll();
    QTest::keyClicks(first, QStringLiteral("10."));
    QVERIFY(edit.FieldEdit(1)->hasFocus()); // a dot moves on
    // The digits 3, 0, 0 would make 300, more than a field holds, so the field shows 255 and the
    // third digit sends focus to the third field.
    QTest::keyClicks(edit.FieldEdit(1), QStringLiteral("300")); // more than a field holds
    QCOMPARE(edit.FieldEdit(1)->text(), QStringLiteral("255"));
    QVERIFY(edit.FieldEdit(2)->hasFocus()); // the third digit moves on
    // The letter is dropped and 7 goes into the third field; the fourth field keeps 0.
    QTest::keyClicks(edit.FieldEdit(2), QStringLiteral("x7"));
    QCOMPARE(edit.IPString(), QStringLiteral("10.255.7.0"));
}

void TIPEditTest::ClearEmptiesEveryField()
{
    TIPEdit edit;
    edit.SetIPString(QStringLiteral("10.0.0.5"));
    QVERIFY(!edit.Blank());
    edit.Clear();
    QVERIFY(edit.Blank());
    QCOMPARE(edit.IP(), 0u);
    QCOMPARE(edit.IPString(), QStringLiteral("0.0.0.0"));
    edit.SetIPString(QStringLiteral("0.0.0.0")); // a cleared field shows the next address written
    QVERIFY(!edit.Blank());
    edit.Clear();
    // SetIP(0) after Clear writes the fields again, so the first field shows 0, even though 0 is
    // what IP() already gave while the edit was blank.
    edit.SetIP(0);
    QCOMPARE(edit.FieldEdit(0)->text(), QStringLiteral("0"));
}

void TIPEditTest::FocusEntersAndLeavesOnce()
{
    QWidget form;
    auto* edit = new TIPEdit(&form);
    auto* other = new QLineEdit(&form);
    auto* layout = new QVBoxLayout(&form);
    layout->addWidget(edit);
    layout->addWidget(other);
    form.show();
    // The form must be active for setFocus to produce focus events that the spies can see.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    other->setFocus();
    // The spies are made after the other field holds focus, so only the moves below count.
    QSignalSpy entered(edit, &TIPEdit::OnEnter);
    QSignalSpy left(edit, &TIPEdit::OnExit);
    edit->FieldEdit(0)->setFocus();
    edit->FieldEdit(2)->setFocus(); // moving between the fields stays inside
    // Entering the first field and then moving to the third gives one OnEnter and no OnExit.
    QCOMPARE(entered.count(), 1);
    QCOMPARE(left.count(), 0);
    other->setFocus();
    QCOMPARE(left.count(), 1);
}

QTEST_MAIN(TIPEditTest)
#include "ip_edit_test.moc"
