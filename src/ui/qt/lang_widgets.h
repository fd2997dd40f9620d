#pragma once
// The parts of the language system that touch widgets: window texts and fonts from the
// current pack, message boxes by text key, and the language chooser.

#include <QMessageBox>
#include <QString>

#include <string_view>

class QComboBox;
class QFileDialog;
class QFont;
class QWidget;

namespace ipcam {

// Applies the current pack to a window: its title from key "Caption" of section "Form_" +
// `sectionName` (the window's object name when empty) and its font by `SetLangFont`, then, for
// every object the window holds, matched by object name:
//   label: caption (a label showing a picture: hint); push and tool button: caption and hint;
//   radio button: caption and hint; check box: caption; group box: caption; tab page of a tab
//   widget: caption; combo box and list widget: "Items<i>.Caption" of each entry, keeping the
//   entry's data and the current selection; item view (list or tree view, table): header
//   "Columns<i>.Caption"; tree widget: also "Items<i>.Text" of each node, counted over the
//   whole tree; action (menu item): caption; file dialog: "Filter".
// A missing key keeps the current text. Widgets with a font of their own get `SetLangFont`;
// the others follow the window's font.
void ApplyLanguage(QWidget* window, const QString& sectionName = {});

// Sets face and size of a font for a language (see LangFontFor). A face the system lacks is
// replaced by one that has the language's script.
void SetLangFont(std::string_view code, QFont& font);

// A modal message box whose text and caption are the pack texts of `textKey` and `captionKey`.
// Returns the button pressed.
QMessageBox::StandardButton MsgBox(QWidget* parent, std::string_view textKey, std::string_view captionKey,
                                   QMessageBox::Icon icon,
                                   QMessageBox::StandardButtons buttons = QMessageBox::Ok);
// The same with a text already built (a pack text followed by a code from a server).
QMessageBox::StandardButton MsgBoxText(QWidget* parent, const QString& text, std::string_view captionKey,
                                       QMessageBox::Icon icon,
                                       QMessageBox::StandardButtons buttons = QMessageBox::Ok);

// Fills the language chooser with the names of the current pack's "[Lans]" (each entry's data
// is its code) and selects the entry of the current language; none when no entry has it.
void FillLangCombo(QComboBox* chooser);

// Sets a file dialog's filter from a filter as the packs write it ("Firmware(*.bin)|*.bin");
// the text is kept in the dialog's "Filter" property.
void SetDialogFilter(QFileDialog* dialog, const QString& filter);

// The name of the dialog property that holds the filter as the packs write it.
inline constexpr char kDialogFilterProperty[] = "Filter";

} // namespace ipcam
