/*
 * Applies the current language to Qt windows. ApplyLanguage opens one pack section per window,
 * sets the window's caption and font, and then hands each named child object in that window to
 * TTexter::Apply. Apply picks by type which texts are looked up: captions, hints, items, column
 * headers, tree nodes, tab titles or file filters. Their keys are built from the object's name
 * and, for lists, from positions. Fonts go through SetLangFont, which takes the face and size from
 * the language's rule and swaps the face for an installed one that covers the language's script.
 * The message box, language combo and file-filter helpers use the same text and font sources.
 */
#include "ui/qt/lang_widgets.h"

#include "ui/lang/lang_pack.h"
#include "ui/lang/lang_table.h"
#include "ui/lang/pack_keys.h"
#include "ui/lang/qt/lang_runtime.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFont>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <array>

namespace ipcam {

namespace {

// Every script not named below, Latin included, reaches the final return and maps to Qt's Latin
// writing system.
QFontDatabase::WritingSystem WritingSystemFor(TScript script)
{
    switch (script) {
    case TScript::Cyrillic:
        return QFontDatabase::Cyrillic;
    case TScript::SimplifiedChinese:
        return QFontDatabase::SimplifiedChinese;
    case TScript::TraditionalChinese:
        return QFontDatabase::TraditionalChinese;
    case TScript::Japanese:
        return QFontDatabase::Japanese;
    case TScript::Korean:
        return QFontDatabase::Korean;
    case TScript::Latin:
        break;
    }
    return QFontDatabase::Latin;
}

// The faces tried first, in order, when a language's own face is missing.
QStringList PreferredFaces(TScript script)
{
    switch (script) {
    case TScript::SimplifiedChinese:
        return {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC"), QStringLiteral("WenQuanYi Zen Hei")};
    case TScript::TraditionalChinese:
        return {QStringLiteral("Noto Sans CJK TC"), QStringLiteral("Noto Serif CJK TC"), QStringLiteral("AR PL UMing TW")};
    case TScript::Japanese:
        return {QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Serif CJK JP"), QStringLiteral("IPAGothic")};
    case TScript::Korean:
        return {QStringLiteral("Noto Sans CJK KR"), QStringLiteral("Noto Serif CJK KR"), QStringLiteral("NanumGothic")};
    case TScript::Cyrillic:
    case TScript::Latin:
        break;
    }
    // Cyrillic and Latin share this list of general faces.
    return {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans"), QStringLiteral("Liberation Sans")};
}

// The face to use: the language's own when the system has it, else one with its script.
QString AvailableFace(const QString& face, TScript script)
{
    // Names are matched without regard to case, while the writing-system check queries the name as
    // given. A Japanese rule whose face is missing gives IPAGothic when neither Noto JP face is
    // installed with Japanese but IPAGothic is.
    const QStringList families = QFontDatabase::families();
    const auto has = [&families](const QString& name) { return families.contains(name, Qt::CaseInsensitive); };
    const QFontDatabase::WritingSystem system = WritingSystemFor(script);
    if (has(face) && QFontDatabase::writingSystems(face).contains(system))
        return face;
    for (const QString& preferred : PreferredFaces(script))
        if (has(preferred) && QFontDatabase::writingSystems(preferred).contains(system))
            return preferred;
    // The last resort is whatever family Qt lists first for the script.
    const QStringList withScript = QFontDatabase::families(system);
    if (!withScript.isEmpty())
        return withScript.first();
    return face; // no font has the script; the system's fallback draws what it can
}

QString Name(const QObject* object) { return object->objectName(); }

// toStdString converts to UTF-8.
std::string Utf8(const QString& text) { return text.toStdString(); }

// The texts of one window, read from one pack section.
class TTexter {
public:
    TTexter(const TLangPack* pack, std::string section, std::string code)
        : FPack(pack), FSection(std::move(section)), FCode(std::move(code))
    {
    }

    QString Text(const std::string& key, const QString& current) const
    {
        // The control's current text goes along with the key. Callers compare the result with that
        // text to skip needless writes.
        return ReadText(FPack, FSection, key, current);
    }

    void Font(QWidget* widget) const
    {
        // WA_SetFont is set only on widgets whose font was set on them directly. Setting a font on
        // an inheriting widget would pin it, so it would stop following the window.
        if (!widget->testAttribute(Qt::WA_SetFont))
            return; // follows its parent's font
        QFont font = widget->font();
        SetLangFont(FCode, font);
        widget->setFont(font);
    }

    void Apply(QObject* object) const;

private:
    // The setter pointer lets one helper serve labels, check boxes, radio buttons, push buttons
    // and group boxes, which set their text through different members. The lambdas passed here
    // capture nothing, so they convert to this pointer.
    void Caption(QWidget* widget, const QString& current, void (*set)(QWidget*, const QString&)) const
    {
        set(widget, Text(CaptionKey(Utf8(Name(widget))), current));
    }
    void Hint(QWidget* widget) const
    {
        widget->setToolTip(Text(HintKey(Utf8(Name(widget))), widget->toolTip()));
    }
    void Items(QComboBox* combo) const;
    void Items(QListWidget* list) const;
    void Columns(QAbstractItemView* view) const;
    void Nodes(QTreeWidget* tree) const;
    void Tabs(QTabWidget* tabs) const;

    const TLangPack* FPack;
    std::string FSection;
    std::string FCode;
};

void TTexter::Items(QComboBox* combo) const
{
    const std::string name = Utf8(Name(combo));
    // Items are keyed by position, so reordering a combo's items changes which text each receives.
    for (int i = 0; i < combo->count(); ++i)
        combo->setItemText(i, Text(ItemKey(name, static_cast<std::size_t>(i)), combo->itemText(i)));
}

void TTexter::Items(QListWidget* list) const
{
    const std::string name = Utf8(Name(list));
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        item->setText(Text(ItemKey(name, static_cast<std::size_t>(i)), item->text()));
    }
}

void TTexter::Columns(QAbstractItemView* view) const
{
    QAbstractItemModel* model = view->model();
    if (model == nullptr)
        return;
    const std::string name = Utf8(Name(view));
    // setHeaderData is called only for a column whose text changed, so models with unchanged
    // headers are left alone.
    for (int column = 0; column < model->columnCount(); ++column) {
        const QString current = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        const QString text = Text(ColumnKey(name, static_cast<std::size_t>(column)), current);
        if (text != current)
            model->setHeaderData(column, Qt::Horizontal, text, Qt::DisplayRole);
    }
}

void TTexter::Nodes(QTreeWidget* tree) const
{
    const std::string name = Utf8(Name(tree));
    std::size_t index = 0;
    // The iterator walks the whole tree depth-first, so the index numbers nodes across all levels,
    // not per parent.
    for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it, ++index)
        (*it)->setText(0, Text(NodeKey(name, index), (*it)->text(0)));
}

void TTexter::Tabs(QTabWidget* tabs) const
{
    for (int i = 0; i < tabs->count(); ++i) {
        QWidget* page = tabs->widget(i);
        // Pages without a name have no key. Each named page takes its tab text from its own
        // caption key, and its font is updated.
        if (page == nullptr || Name(page).isEmpty())
            continue;
        tabs->setTabText(i, Text(CaptionKey(Utf8(Name(page))), tabs->tabText(i)));
        Font(page);
    }
}

void TTexter::Apply(QObject* object) const
{
    // Actions and file dialogs are handled before the widget cast; actions are not widgets, and
    // file dialogs get only their filter.
    if (auto* action = qobject_cast<QAction*>(object)) {
        action->setText(Text(CaptionKey(Utf8(Name(action))), action->text()));
        return;
    }
    if (auto* dialog = qobject_cast<QFileDialog*>(object)) {
        // The joined filter text is read from the property that SetDialogFilter stores on the
        // dialog.
        const QString current = dialog->property(kDialogFilterProperty).toString();
        const QString filter = Text(FilterKey(Utf8(Name(dialog))), current);
        if (filter != current)
            SetDialogFilter(dialog, filter);
        return;
    }
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr)
        return;
    // Status bars and tool bars only take the font. Their children are visited on their own by the
    // walk in ApplyLanguage.
    if (qobject_cast<QStatusBar*>(widget) || qobject_cast<QToolBar*>(widget)) {
        Font(widget);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        // A label that shows a picture has no caption to replace, so only its tooltip is looked
        // up, and its font is left alone.
        if (!label->pixmap().isNull()) {
            Hint(label); // a picture
        } else {
            Font(label);
            Caption(label, label->text(), [](QWidget* w, const QString& t) { static_cast<QLabel*>(w)->setText(t); });
        }
    } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
        Font(check);
        Caption(check, check->text(), [](QWidget* w, const QString& t) { static_cast<QCheckBox*>(w)->setText(t); });
    } else if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
        Font(radio);
        Caption(radio, radio->text(), [](QWidget* w, const QString& t) { static_cast<QRadioButton*>(w)->setText(t); });
        Hint(radio);
    } else if (qobject_cast<QPushButton*>(widget) || qobject_cast<QToolButton*>(widget)) {
        auto* button = static_cast<QAbstractButton*>(widget);
        Font(button);
        Caption(button, button->text(),
                [](QWidget* w, const QString& t) { static_cast<QAbstractButton*>(w)->setText(t); });
        Hint(button);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        Font(group);
        Caption(group, group->title(), [](QWidget* w, const QString& t) { static_cast<QGroupBox*>(w)->setTitle(t); });
    } else if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
        Tabs(tabs);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        Font(combo);
        Items(combo);
    } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
        Font(list);
        Items(list);
    } else if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
        Font(view);
        Columns(view);
        // A tree widget gets both its header columns and its nodes.
        if (auto* tree = qobject_cast<QTreeWidget*>(view))
            Nodes(tree);
    }
}

// Objects that Qt makes inside its own widgets carry no name or a "qt_" name.
bool IsOwnControl(const QObject* object)
{
    // An unnamed object would also yield no usable key.
    const QString name = object->objectName();
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

} // namespace

void SetLangFont(std::string_view code, QFont& font)
{
    // pointSize is -1 for a font sized in pixels. In that case only the face changes, because the
    // size branch below needs a positive size.
    const int size = font.pointSize();
    const TLangFont rule = LangFontFor(code, size);
    font.setFamilies({AvailableFace(QString::fromUtf8(rule.Face.data(), static_cast<qsizetype>(rule.Face.size())),
                                    ScriptFor(code))});
    // A 9-point font under a rule of 10 becomes 10 points; at 10 points nothing changes.
    if (size > 0 && rule.Size != size)
        font.setPointSize(rule.Size);
}

void ApplyLanguage(QWidget* window, const QString& sectionName)
{
    if (window == nullptr)
        return;
    // The lock is held until return, across both the pack read and the whole walk.
    auto lock = LockWindowTexts();
    const auto pack = WindowTextPack();
    const std::string code = CurLang();
    // An empty sectionName falls back to the window's object name, as the diagnostics dialog's own
    // name shows.
    const TTexter texter(pack.get(), FormSection(Utf8(sectionName.isEmpty() ? Name(window) : sectionName)), code);

    window->setWindowTitle(texter.Text("Caption", window->windowTitle()));
    QFont font = window->font();
    SetLangFont(code, font);
    window->setFont(font);

    // findChildren is recursive, so every descendant comes up, including controls of other windows
    // parented here; the check below drops those.
    for (QObject* object : window->findChildren<QObject*>()) {
        if (!IsOwnControl(object))
            continue;
        // Controls of another window (a dialog made with this one as its parent) are that
        // window's own; a file dialog is applied as a whole, never its parts.
        const auto* widget = qobject_cast<const QWidget*>(object);
        // A file dialog passes even though it is its own window, so its filter is translated here.
        if (widget != nullptr && !qobject_cast<const QFileDialog*>(widget) && widget->window() != window)
            continue;
        texter.Apply(object);
    }
}

QMessageBox::StandardButton MsgBoxText(QWidget* parent, const QString& text, std::string_view captionKey,
                                       QMessageBox::Icon icon, QMessageBox::StandardButtons buttons)
{
    // The caption comes from its key and the font follows the current language. exec returns the
    // button that was clicked.
    QMessageBox box(icon, GetText(captionKey), text, buttons, parent);
    QFont font = box.font();
    SetLangFont(CurLang(), font);
    box.setFont(font);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QMessageBox::StandardButton MsgBox(QWidget* parent, std::string_view textKey, std::string_view captionKey,
                                   QMessageBox::Icon icon, QMessageBox::StandardButtons buttons)
{
    return MsgBoxText(parent, GetText(textKey), captionKey, icon, buttons);
}

void FillLangCombo(QComboBox* chooser)
{
    if (chooser == nullptr)
        return;
    // Blocks the combo's signals while it is emptied and refilled, so handlers do not react to the
    // interim indexes. The block ends when the blocker goes out of scope.
    const QSignalBlocker quiet(chooser);
    chooser->clear();
    const std::vector<TLangName> languages = CurrentPackLanguages();
    for (const TLangName& language : languages)
        chooser->addItem(QString::fromStdString(language.Name), QString::fromStdString(language.Code));
    chooser->setCurrentIndex(LangIndexFor(languages, CurLang()));
}

void SetDialogFilter(QFileDialog* dialog, const QString& filter)
{
    if (dialog == nullptr)
        return;
    // Stored first, so TTexter::Apply can read the joined text back when the language changes.
    dialog->setProperty(kDialogFilterProperty, filter);
    QStringList names;
    // DialogNameFilters splits the joined text into the separate filters that setNameFilters
    // takes.
    for (const std::string& name : DialogNameFilters(filter.toStdString()))
        names << QString::fromStdString(name);
    dialog->setNameFilters(names);
}

} // namespace ipcam
