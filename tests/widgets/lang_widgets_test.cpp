// Window texts, fonts, message boxes and the language chooser, on small forms.
#include "ui/lang/lang_table.h"
#include "ui/lang/qt/lang_runtime.h"
#include "ui/lang/qt/pack_store.h"
#include "ui/qt/lang_widgets.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

using namespace ipcam;

namespace {

// A pack with one key of each kind for the test form, and one for a second window. Its code
// has no code page of its own, so it is read as UTF-8.
const char kTestPack[] = "[Form_frmTest]\r\n"
                         "Caption=Test window\r\n"
                         "lblName.Caption=Label text\r\n"
                         "lblName.Hint=not for labels\r\n"
                         "imgLogo.Caption=not for pictures\r\n"
                         "imgLogo.Hint=Logo hint\r\n"
                         "btnGo.Caption=&Go\r\n"
                         "btnGo.Hint=Starts it\r\n"
                         "spbOpen.Caption=Open it\r\n"
                         "spbOpen.Hint=Opens it\r\n"
                         "rbOne.Caption=Radio one\r\n"
                         "rbOne.Hint=Radio hint\r\n"
                         "chkAll.Caption=Check all\r\n"
                         "chkAll.Hint=not for check boxes\r\n"
                         "grpBox.Caption=Group title\r\n"
                         "tabFirst.Caption=First tab\r\n"
                         "TABSECOND.CAPTION=Second tab\r\n"
                         "cmbMode.Items0.Caption=Mode zero\r\n"
                         "cmbMode.Items2.Caption=Mode two\r\n"
                         "lstItems.Items1.Caption=List one\r\n"
                         "ListView.Columns0.Caption=Column zero\r\n"
                         "ListView.Columns1.Caption=Column one\r\n"
                         "treeNodes.Items0.Text=Root\r\n"
                         "treeNodes.Items1.Text=Child\r\n"
                         "treeNodes.Items2.Text=Second root\r\n"
                         "gridTable.Columns1.Caption=Grid one\r\n"
                         "actExport.Caption=Export action\r\n"
                         "OpenDialog1.Filter=Pack files(*.pk2)|*.pk2\r\n"
                         "lblEscapes.Caption=a$bb$cc\r\n"
                         "[Form_frmChild]\r\n"
                         "btnGo.Caption=Child text\r\n";

// Makes a widget under the parent and names it, since the object name is what the pack's keys are
// matched to. Tab pages are made with no parent, and addTab then takes them.
template <typename T>
T* Make(QWidget* parent, const char* name)
{
    auto* widget = new T(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

class TLangWidgetsTest : public QObject {
    Q_OBJECT

private slots:
    // The store is made on the temporary directory first, and then the test pack is written into
    // LangDir() under the file name PackFileName gives for the program and code zz, which is what
    // SetLanguage("zz") uses. The QFile closes when it leaves scope, so the pack is complete
    // before any test runs.
    void initTestCase()
    {
        QVERIFY(FBase.isValid());
        FStore = std::make_unique<TfrmStrRes>(FBase.path());
        QFile pack(LangDir() + QString::fromStdString(PackFileName(ProgramFileName().toStdString(), "zz")));
        QVERIFY(pack.open(QIODevice::WriteOnly));
        pack.write(kTestPack);
    }
    void cleanupTestCase() { FStore.reset(); }
    // Runs before each test function, so each one starts in English whatever the previous one left
    // behind.
    void init() { SetLanguage("en"); }

    void AppliesEachControlClassByObjectName();
    void LeavesTextsWithoutKeysAndOtherWindowsAlone();
    void AppliesThePacksToTheMainWindowsControls();
    void SetsEachLanguagesFont_data();
    void SetsEachLanguagesFont();
    void MsgBoxTakesTextAndCaptionFromThePack_data();
    void MsgBoxTakesTextAndCaptionFromThePack();
    void FillsTheLanguageChooser();

private:
    QTemporaryDir FBase;
    std::unique_ptr<TfrmStrRes> FStore;
};

void TLangWidgetsTest::AppliesEachControlClassByObjectName()
{
    QWidget form;
    // The object name picks the [Form_frmTest] section of the pack.
    form.setObjectName(QStringLiteral("frmTest"));
    form.setWindowTitle(QStringLiteral("内置"));
    QFont formFont = form.font();
    formFont.setPointSize(9);
    form.setFont(formFont);

    auto* label = Make<QLabel>(&form, "lblName");
    label->setText(QStringLiteral("名称"));
    QFont ownFont = label->font();
    ownFont.setPointSize(9);
    // Given its own font at size 9, so the font rule checked at the end must set this label as
    // well as the window.
    label->setFont(ownFont); // a font of its own
    // A label that shows a picture takes the Hint key as its tooltip and ignores Caption, while a
    // text label does the opposite.
    auto* image = Make<QLabel>(&form, "imgLogo");
    QPixmap logo(4, 4);
    logo.fill(Qt::red);
    image->setPixmap(logo);
    auto* button = Make<QPushButton>(&form, "btnGo");
    auto* speed = Make<QToolButton>(&form, "spbOpen");
    auto* radio = Make<QRadioButton>(&form, "rbOne");
    auto* check = Make<QCheckBox>(&form, "chkAll");
    auto* group = Make<QGroupBox>(&form, "grpBox");
    // Tabs are found by their pages' names, and the key TABSECOND.CAPTION shows that keys match
    // regardless of case.
    auto* tabs = Make<QTabWidget>(&form, "PageControl");
    tabs->addTab(Make<QWidget>(nullptr, "tabFirst"), QStringLiteral("基本信息"));
    tabs->addTab(Make<QWidget>(nullptr, "tabSecond"), QStringLiteral("其他信息"));
    // Nested inside the group box, so the walk must reach children of children. Only items 0 and 2
    // have keys, so item 1 keeps b, and each item's data and the current index stay as they were.
    auto* combo = Make<QComboBox>(group, "cmbMode"); // nested in a group box
    combo->addItem(QStringLiteral("a"), 10);
    combo->addItem(QStringLiteral("b"), 11);
    combo->addItem(QStringLiteral("c"), 12);
    combo->setCurrentIndex(2);
    auto* list = Make<QListWidget>(&form, "lstItems");
    list->addItems({QStringLiteral("x"), QStringLiteral("y")});
    // The column keys rename header sections 0 and 1; the third header keeps its text.
    auto* listView = Make<QTreeWidget>(&form, "ListView");
    listView->setHeaderLabels({QStringLiteral("类型"), QStringLiteral("名称"), QStringLiteral("端口")});
    // Tree items are counted through the whole tree, parents before children: Root is 0, its child
    // is 1 and the second top-level item is 2.
    auto* tree = Make<QTreeWidget>(&form, "treeNodes");
    auto* root = new QTreeWidgetItem(tree, {QStringLiteral("r")});
    new QTreeWidgetItem(root, {QStringLiteral("c")});
    new QTreeWidgetItem(tree, {QStringLiteral("s")});
    // For a table view the column key renames the model's horizontal header, so only section 1
    // changes.
    auto* grid = Make<QTableView>(&form, "gridTable");
    QStandardItemModel model(1, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("g0"), QStringLiteral("g1")});
    grid->setModel(&model);
    // An action is found among the window's children by its object name, just like a widget.
    auto* action = new QAction(QStringLiteral("导出"), &form);
    action->setObjectName(QStringLiteral("actExport"));
    auto* dialog = Make<QFileDialog>(&form, "OpenDialog1");
    // SetDialogFilter keeps the text in the kDialogFilterProperty property. After the language is
    // applied, that property holds the pack's filter and the dialog's name filters hold the part
    // before the bar.
    SetDialogFilter(dialog, QStringLiteral("升级包文件(*.bin)|*.bin"));
    // The pack text a$bb$cc shows as a b=c, because $b turns into a blank and $c into an equals
    // sign.
    auto* escapes = Make<QLabel>(&form, "lblEscapes");

    SetLanguage("zz");
    QCOMPARE(CurLang(), std::string("zz"));
    // CurLang() is checked first, so a failed switch is reported separately from the texts.
    ApplyLanguage(&form);

    QCOMPARE(form.windowTitle(), QStringLiteral("Test window"));
    QCOMPARE(label->text(), QStringLiteral("Label text"));
    QCOMPARE(label->toolTip(), QString()); // labels have no hint
    QCOMPARE(image->toolTip(), QStringLiteral("Logo hint"));
    QCOMPARE(image->text(), QString());
    QCOMPARE(button->text(), QStringLiteral("&Go"));
    QCOMPARE(button->toolTip(), QStringLiteral("Starts it"));
    QCOMPARE(speed->text(), QStringLiteral("Open it"));
    QCOMPARE(speed->toolTip(), QStringLiteral("Opens it"));
    QCOMPARE(radio->text(), QStringLiteral("Radio one"));
    QCOMPARE(radio->toolTip(), QStringLiteral("Radio hint"));
    QCOMPARE(check->text(), QStringLiteral("Check all"));
    QCOMPARE(check->toolTip(), QString()); // check boxes have no hint
    QCOMPARE(group->title(), QStringLiteral("Group title"));
    QCOMPARE(tabs->tabText(0), QStringLiteral("First tab"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Second tab"));
    QCOMPARE(combo->itemText(0), QStringLiteral("Mode zero"));
    QCOMPARE(combo->itemText(1), QStringLiteral("b"));
    QCOMPARE(combo->itemText(2), QStringLiteral("Mode two"));
    QCOMPARE(combo->itemData(0).toInt(), 10); // each entry keeps its data
    QCOMPARE(combo->itemData(2).toInt(), 12);
    QCOMPARE(combo->currentIndex(), 2);        // and the selection stays
    QCOMPARE(list->item(0)->text(), QStringLiteral("x"));
    QCOMPARE(list->item(1)->text(), QStringLiteral("List one"));
    QCOMPARE(listView->headerItem()->text(0), QStringLiteral("Column zero"));
    QCOMPARE(listView->headerItem()->text(1), QStringLiteral("Column one"));
    QCOMPARE(listView->headerItem()->text(2), QStringLiteral("端口"));
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Root"));
    QCOMPARE(tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("Child"));
    QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("Second root"));
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("g0"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Grid one"));
    QCOMPARE(action->text(), QStringLiteral("Export action"));
    QCOMPARE(dialog->property(kDialogFilterProperty).toString(), QStringLiteral("Pack files(*.pk2)|*.pk2"));
    QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("Pack files(*.pk2)")});
    QCOMPARE(escapes->text(), QStringLiteral("a b=c"));

    // A code without its own font rule gets size 8 from size 9: the window and a control with
    // its own font are set, the others follow the window.
    QCOMPARE(form.font().pointSize(), 8);
    // The label had its own size 9 and is set to 8 as well.
    QCOMPARE(label->font().pointSize(), 8);
    // The button never got a font of its own, yet it still shows 8, inherited from the window.
    QVERIFY(!button->testAttribute(Qt::WA_SetFont));
    QCOMPARE(button->font().pointSize(), 8);
}

void TLangWidgetsTest::LeavesTextsWithoutKeysAndOtherWindowsAlone()
{
    QWidget form;
    form.setObjectName(QStringLiteral("frmTest"));
    // A label with no object name matches no key, and lblOther has no key in the pack, so both
    // keep their texts.
    auto* unnamed = new QLabel(QStringLiteral("keep"), &form);
    auto* other = Make<QLabel>(&form, "lblOther");
    other->setText(QStringLiteral("also kept"));
    // frmChild is a dialog of its own under the form. Applying the form's texts leaves it alone
    // even though both sections have a btnGo key, and applying to the child uses [Form_frmChild].
    auto* child = new QDialog(&form);
    child->setObjectName(QStringLiteral("frmChild"));
    auto* childButton = Make<QPushButton>(child, "btnGo");
    childButton->setText(QStringLiteral("child's own"));

    SetLanguage("zz");
    ApplyLanguage(&form);
    QCOMPARE(unnamed->text(), QStringLiteral("keep"));
    QCOMPARE(other->text(), QStringLiteral("also kept"));
    QCOMPARE(childButton->text(), QStringLiteral("child's own")); // not frmTest's btnGo
    ApplyLanguage(child);
    QCOMPARE(childButton->text(), QStringLiteral("Child text"));

    // With no pack at all every text stays.
    SetLanguageUnchecked("nopack");
    // The title is set after the switch, so if it stays unchanged, ApplyLanguage with no pack has
    // changed nothing.
    form.setWindowTitle(QStringLiteral("title"));
    ApplyLanguage(&form);
    QCOMPARE(form.windowTitle(), QStringLiteral("title"));
    QCOMPARE(other->text(), QStringLiteral("also kept"));
}

void TLangWidgetsTest::AppliesThePacksToTheMainWindowsControls()
{
    // This test uses the en, kr and cn packs rather than the test pack, and starts in English from
    // init().
    QWidget form;
    form.setObjectName(QStringLiteral("frmMain"));
    form.setWindowTitle(QStringLiteral("网络摄像机查找器"));
    auto* upgrade = Make<QPushButton>(&form, "btnUpgrade");
    upgrade->setText(QStringLiteral("升级固件"));
    auto* modes = Make<QComboBox>(&form, "cmbIPAssBak");
    modes->addItem(QStringLiteral("ADSL虚拟拨号（PPPoE）"), 0);
    modes->addItem(QStringLiteral("自动获取IP地址（动态IP）"), 1);
    modes->addItem(QStringLiteral("固定的IP地址（静态IP）"), 2);
    auto* uid = Make<QLabel>(&form, "Label13");
    uid->setText(QStringLiteral("UID   值:"));
    auto* list = Make<QTreeWidget>(&form, "ListView");
    list->setHeaderLabels({QStringLiteral("类型"), QStringLiteral("名称"), QStringLiteral("IP地址"), QStringLiteral("端口")});

    ApplyLanguage(&form); // English
    QCOMPARE(form.windowTitle(), QStringLiteral("IP Camera Finder"));
    QCOMPARE(upgrade->text(), QStringLiteral("Upgrade")); // the pack writes "btnUpgrade.caption"
    QCOMPARE(modes->itemText(0), QStringLiteral("PPPoE"));
    QCOMPARE(modes->itemText(1), QStringLiteral("Dynamic IP"));
    QCOMPARE(modes->itemText(2), QStringLiteral("Fixed IP"));
    QCOMPARE(modes->itemData(2).toInt(), 2);
    // Label13 keeps its Chinese text under English.
    QCOMPARE(uid->text(), QStringLiteral("UID   值:"));
    QStringList headers;
    for (int i = 0; i < 4; ++i)
        headers << list->headerItem()->text(i);
    // Only the first three headers are renamed; the fourth keeps its text.
    QCOMPARE(headers, (QStringList{QStringLiteral("Mode"), QStringLiteral("Name"), QStringLiteral("IP"), QStringLiteral("端口")}));

    SetLanguage("kr");
    ApplyLanguage(&form);
    QCOMPARE(upgrade->text(), QStringLiteral("업그레이드"));
    QCOMPARE(modes->itemText(2), QStringLiteral("고정 IP"));
    // Switching to cn brings back the built-in Chinese texts.
    SetLanguage("cn");
    ApplyLanguage(&form);
    QCOMPARE(form.windowTitle(), QStringLiteral("网络摄像机查找器"));
    QCOMPARE(modes->itemText(0), QStringLiteral("ADSL虚拟拨号（PPPoE）"));
}

void TLangWidgetsTest::SetsEachLanguagesFont_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("writingSystem");
    const auto row = [](const char* name, const char* code, int size, int expected, const char* face,
                        QFontDatabase::WritingSystem system) {
        QTest::newRow(name) << QString::fromLatin1(code) << size << expected << QString::fromUtf8(face)
                            << static_cast<int>(system);
    };
    // Worked sizes from these rows: cn, b5 and jp raise 8 to 9 and keep 9; kr, ru, en and spa
    // lower 9 to 8; and fr leaves 12 at 12.
    row("cn 8", "cn", 8, 9, "宋体", QFontDatabase::SimplifiedChinese);
    row("b5 8", "b5", 8, 9, "PMingLiU", QFontDatabase::TraditionalChinese);
    row("jp 8", "jp", 8, 9, "Tahoma", QFontDatabase::Japanese);
    row("jp 9", "jp", 9, 9, "Tahoma", QFontDatabase::Japanese);
    row("kr 9", "kr", 9, 8, "Tahoma", QFontDatabase::Korean);
    row("ru 9", "ru", 9, 8, "Tahoma", QFontDatabase::Cyrillic);
    row("en 9", "en", 9, 8, "Tahoma", QFontDatabase::Latin);
    row("fr 12", "fr", 12, 12, "Tahoma", QFontDatabase::Latin);
    row("spa 9", "spa", 9, 8, "Tahoma", QFontDatabase::Latin);
}

// The language's own face when the system has it; otherwise a face that has its script.
void TLangWidgetsTest::SetsEachLanguagesFont()
{
    QFETCH(QString, code);
    QFETCH(int, size);
    QFETCH(int, expected);
    QFETCH(QString, face);
    QFETCH(int, writingSystem);
    // The starting family is replaced, so the first family after SetLangFont is the one chosen.
    QFont font(QStringLiteral("Sans"), size);
    SetLangFont(code.toStdString(), font);
    QCOMPARE(font.pointSize(), expected);
    QVERIFY(!font.families().isEmpty());
    const QString chosen = font.families().first();
    const auto system = static_cast<QFontDatabase::WritingSystem>(writingSystem);
    // If the named face is installed and covers the script, it must be the one chosen. Otherwise
    // any face that covers the script passes, and a system with no such face skips the row.
    if (QFontDatabase::families().contains(face) && QFontDatabase::writingSystems(face).contains(system))
        QCOMPARE(chosen, face);
    else if (!QFontDatabase::families(system).isEmpty())
        QVERIFY2(QFontDatabase::writingSystems(chosen).contains(system), qPrintable(chosen));
    else
        QSKIP("no font on this system has the script");
}

void TLangWidgetsTest::MsgBoxTakesTextAndCaptionFromThePack_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::newRow("en") << "en" << "Error"
                        << "Could not create the socket port, please check whether the program is already running. "
                           "Continue?";
    QTest::newRow("ru") << "ru" << QString::fromUtf8("Ошибка")
                        << QString::fromUtf8("Не удалось открыть сетевой порт. Проверьте, не запущена ли программа "
                                             "уже. Продолжить?");
}

void TLangWidgetsTest::MsgBoxTakesTextAndCaptionFromThePack()
{
    QFETCH(QString, code);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    SetLanguage(code.toStdString());
    QString shownCaption;
    QString shownText;
    // MsgBox runs a modal box and blocks, so a 10 ms timer looks for the active modal QMessageBox,
    // records its title and text, and clicks No.
    int tries = 0;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            // After 500 ticks, about five seconds, the timer stops looking.
            if (++tries > 500)
                poll.stop();
            return;
        }
        poll.stop();
        shownCaption = box->windowTitle();
        shownText = box->text();
        box->button(QMessageBox::No)->click();
    });
    poll.start();
    // The text and caption are passed as pack keys, the current language's pack supplies both, and
    // the button pressed is returned.
    const auto pressed = MsgBox(nullptr, "IDS_ERRCREATE346SOCKET", "ids_error", QMessageBox::Critical,
                                QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(pressed, QMessageBox::No);
    QCOMPARE(shownCaption, caption);
    QCOMPARE(shownText, text);
}

void TLangWidgetsTest::FillsTheLanguageChooser()
{
    QComboBox chooser;
    QSignalSpy changed(&chooser, &QComboBox::currentIndexChanged);
    SetLanguage("ru");
    // Eight languages are listed in a fixed order, each with its code as item data. Names come
    // from the current pack, so under ru item 5 shows Russian in its own script, and the current
    // item is the current language.
    FillLangCombo(&chooser);
    QCOMPARE(chooser.count(), 8);
    QCOMPARE(chooser.itemText(0), QStringLiteral("English"));
    QCOMPARE(chooser.itemText(1), QStringLiteral("简体中文"));
    QCOMPARE(chooser.itemText(4), QStringLiteral("日本語"));
    QCOMPARE(chooser.itemText(7), QStringLiteral("한국어"));
    QCOMPARE(chooser.currentIndex(), 5);
    QCOMPARE(chooser.currentText(), QStringLiteral("Русский"));
    QCOMPARE(chooser.itemData(6).toString(), QStringLiteral("spa"));

    SetLanguage("en");
    // Refilling replaces the entries: under en, item 5 reads Russian and item 0, English, is
    // current.
    FillLangCombo(&chooser);
    QCOMPARE(chooser.itemText(5), QStringLiteral("Russian"));
    QCOMPARE(chooser.currentIndex(), 0);

    // A pack without "[Lans]" leaves the chooser empty, with nothing selected.
    SetLanguage("zz");
    // Refilling clears the old entries first, so none remain.
    FillLangCombo(&chooser);
    QCOMPARE(chooser.count(), 0);
    QCOMPARE(chooser.currentIndex(), -1);
    // The current index went from 5 to 0 to -1 across the fills with no signal, so filling does
    // not emit currentIndexChanged.
    QCOMPARE(changed.count(), 0); // filling is not a choice of the user's
}

QTEST_MAIN(TLangWidgetsTest)
#include "lang_widgets_test.moc"
