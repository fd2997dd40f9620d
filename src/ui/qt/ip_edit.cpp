/*
 * Builds the address editor from four line edits with dot labels between them, inside one frame.
 * FFields is the program's copy of the four numbers: WriteWindow copies it into the edits and
 * emits OnChange, and FieldEdited copies the user's typing back into it. IP and IPString read the
 * edits' texts, not FFields. The frame filters the edits' events to move focus on dot, space,
 * backspace and arrow keys, and to report focus entering or leaving the group as a whole.
 */
#include "ui/qt/ip_edit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace ipcam {

namespace {

constexpr int kFieldMax = 255;

// Text that is not a number, including empty text, gives 0, and larger numbers are capped: "300"
// gives 255.
int FieldValue(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::min(value, kFieldMax) : 0;
}

} // namespace

TIPEdit::TIPEdit(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setFocusPolicy(Qt::StrongFocus);
    // The fields keep the system's font whatever font the window takes.
    QFont system = QApplication::font();
    // Marking every property as set keeps a parent's font from filling in any of them.
    system.setResolveMask(QFont::AllPropertiesResolved);
    setFont(system);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(0);
    // One validator is shared by all four edits and parented to the frame. It admits up to three
    // digits, so values from 256 to 999 still reach FieldEdited.
    const auto* validator = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), this);
    for (int i = 0; i < 4; ++i) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("field%1").arg(i));
        edit->setFrame(false);
        edit->setAlignment(Qt::AlignCenter);
        edit->setValidator(validator);
        edit->setMaxLength(3);
        // Room for four zeros, so three digits fit with a margin.
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000")));
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textEdited, this, [this, i](const QString& text) { FieldEdited(i, text); });
        FEdits[static_cast<std::size_t>(i)] = edit;
        layout->addWidget(edit, 1);
        if (i < 3) {
            auto* dot = new QLabel(QStringLiteral("."), this);
            dot->setObjectName(QStringLiteral("dot%1").arg(i));
            dot->setBackgroundRole(QPalette::Base);
            layout->addWidget(dot);
        }
    }
    // Focus given to the frame goes to the leftmost field.
    setFocusProxy(FEdits[0]);
    // Shows "0" in each field. FCreating is still true here, so no OnChange is emitted during
    // construction.
    WriteWindow();
    FCreating = false;
}

int TIPEdit::Field(int index) const
{
    if (index < 0 || index > 3)
        return 0;
    return FFields[static_cast<std::size_t>(index)];
}

void TIPEdit::SetField(int index, int value)
{
    if (index < 0 || index > 3)
        return;
    // The cast keeps the low 8 bits: 256 becomes 0, and 300 becomes 44.
    const auto byte = static_cast<quint8>(value);
    // The copy is also updated by FieldEdited, so a value equal to what the user typed writes
    // nothing.
    if (FFields[static_cast<std::size_t>(index)] == byte)
        return;
    FFields[static_cast<std::size_t>(index)] = byte;
    WriteWindow();
}

quint32 TIPEdit::IP() const
{
    // WithField places each field's byte by its index, starting from 0.
    TIPv4 address = 0;
    for (int i = 0; i < 4; ++i)
        address = WithField(address, i, static_cast<std::uint8_t>(FieldValue(FieldEdit(i)->text())));
    return address;
}

void TIPEdit::SetIP(quint32 address)
{
    // FLastAddress starts at 0, so SetIP(0) on a new editor does nothing; the fields already show
    // 0 from the constructor.
    if (FLastAddress && *FLastAddress == address)
        return;
    for (int i = 0; i < 4; ++i)
        FFields[static_cast<std::size_t>(i)] = FieldOf(address, i);
    WriteWindow();
    FLastAddress = address;
}

QString TIPEdit::IPString() const { return QString::fromStdString(DottedQuad(IP())); }

void TIPEdit::SetIPString(const QString& text)
{
    if (!Blank() && text == IPString())
        return;
    const TIPv4 address = IPStringAddress(text.toStdString());
    for (int i = 0; i < 4; ++i)
        FFields[static_cast<std::size_t>(i)] = FieldOf(address, i);
    WriteWindow();
    // Recorded so a later SetIP of the same address is skipped.
    FLastAddress = address;
}

bool TIPEdit::Blank() const
{
    for (const QLineEdit* edit : FEdits)
        if (!edit->text().isEmpty())
            return false;
    return true;
}

void TIPEdit::Clear()
{
    // Resetting FLastAddress lets the next SetIP write even the address it last wrote.
    FFields = {};
    FLastAddress.reset();
    // Read before the edits are emptied, so OnChange fires only when something was shown.
    const bool wasBlank = Blank();
    FWriting = true;
    for (QLineEdit* edit : FEdits)
        edit->clear();
    FWriting = false;
    if (!wasBlank && !FCreating)
        emit OnChange(this);
}

void TIPEdit::WriteWindow()
{
    // Collects whether any edit changed, so OnChange is emitted once per write, and not at all
    // when all four texts already match.
    bool changed = false;
    FWriting = true;
    for (int i = 0; i < 4; ++i) {
        const QString text = QString::number(FFields[static_cast<std::size_t>(i)]);
        if (FieldEdit(i)->text() != text) {
            FieldEdit(i)->setText(text);
            changed = true;
        }
    }
    FWriting = false;
    if (changed && !FCreating)
        emit OnChange(this);
}

void TIPEdit::FieldEdited(int index, const QString& text)
{
    // Edits made while the program writes are not taken into the copy and raise no signals.
    if (FWriting)
        return;
    QLineEdit* edit = FieldEdit(index);
    int value = FieldValue(text);
    // Three digits above 255 get past the validator; the text is replaced and the value capped.
    // Typing "300" shows 255 and emits 255.
    if (!text.isEmpty() && text.toInt() > kFieldMax) {
        edit->setText(QString::number(kFieldMax)); // a field holds at most 255
        value = kFieldMax;
    }
    FFields[static_cast<std::size_t>(index)] = static_cast<quint8>(value);
    // Emitted on each user edit, even when the number stays the same, as in "7" becoming "07".
    emit OnChange(this);
    emit OnFieldChange(this, index, value & 0xFF);
    // After a third digit typed at the end, focus moves to the next field with its text selected,
    // so typing replaces it. The last field keeps focus.
    if (edit->text().size() == 3 && edit->cursorPosition() == 3 && index < 3)
        FocusField(index + 1, true);
}

int TIPEdit::IndexOf(const QObject* object) const
{
    for (int i = 0; i < 4; ++i)
        if (FEdits[static_cast<std::size_t>(i)] == object)
            return i;
    return -1;
}

void TIPEdit::FocusField(int index, bool selectAll)
{
    QLineEdit* edit = FieldEdit(index);
    edit->setFocus(Qt::OtherFocusReason);
    if (selectAll)
        edit->selectAll();
}

bool TIPEdit::eventFilter(QObject* watched, QEvent* event)
{
    const int index = IndexOf(watched);
    // Events of objects other than the four edits pass through untouched.
    if (index < 0)
        return QFrame::eventFilter(watched, event);
    QLineEdit* edit = FieldEdit(index);
    switch (event->type()) {
    case QEvent::FocusIn:
        // FHasFocus spans the whole group, so moving between fields raises neither OnEnter nor
        // OnExit.
        if (!FHasFocus) {
            FHasFocus = true;
            emit OnEnter(this);
        }
        break;
    case QEvent::FocusOut: {
        // The focus widget is already the new one here.
        if (FHasFocus && IndexOf(QApplication::focusWidget()) < 0) {
            FHasFocus = false;
            emit OnExit(this);
        }
        break;
    }
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool atStart = edit->cursorPosition() == 0 && !edit->hasSelectedText();
        const bool atEnd = edit->cursorPosition() == edit->text().size() && !edit->hasSelectedText();
        // A dot or space never reaches the edit. It moves to the next field only from a non-empty
        // one, so typing "1..2" cannot skip a field.
        if ((key->text() == QStringLiteral(".") || key->key() == Qt::Key_Space) && key->modifiers() == Qt::NoModifier) {
            if (index < 3 && !edit->text().isEmpty())
                FocusField(index + 1, true);
            return true;
        }
        // At the start of a field, Backspace and Left both move to the end of the previous field.
        // Backspace there deletes nothing, because the key is consumed.
        if (key->key() == Qt::Key_Backspace && atStart && index > 0) {
            FocusField(index - 1, false);
            FieldEdit(index - 1)->end(false);
            return true;
        }
        if (key->key() == Qt::Key_Left && atStart && index > 0) {
            FocusField(index - 1, false);
            FieldEdit(index - 1)->end(false);
            return true;
        }
        // Right at the end of a field moves to the start of the next one.
        if (key->key() == Qt::Key_Right && atEnd && index < 3) {
            FocusField(index + 1, false);
            FieldEdit(index + 1)->home(false);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace ipcam
