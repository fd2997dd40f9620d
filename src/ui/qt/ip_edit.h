#pragma once
// The edit field for one IPv4 address in four number fields. It keeps its own copy of the four
// numbers the program last wrote or the user changed, and the address the program last wrote;
// the text rules of IPString are those of ui/ip_text.h.

#include "ui/ip_text.h"

#include <QFrame>
#include <QString>

#include <array>
#include <optional>

class QLineEdit;

namespace ipcam {

class TIPEdit : public QFrame {
    Q_OBJECT
    Q_PROPERTY(bool Blank READ Blank)
    Q_PROPERTY(int Field0 READ Field0 WRITE SetField0)
    Q_PROPERTY(int Field1 READ Field1 WRITE SetField1)
    Q_PROPERTY(int Field2 READ Field2 WRITE SetField2)
    Q_PROPERTY(int Field3 READ Field3 WRITE SetField3)
    Q_PROPERTY(quint32 IP READ IP WRITE SetIP)
    Q_PROPERTY(QString IPString READ IPString WRITE SetIPString)
public:
    explicit TIPEdit(QWidget* parent = nullptr);

    // The program's copy of a field (0 leftmost); 0 for an index outside 0 to 3.
    int Field(int index) const;
    // Stores the value and writes all four fields when it differs from the copy.
    void SetField(int index, int value);
    int Field0() const { return Field(0); }
    int Field1() const { return Field(1); }
    int Field2() const { return Field(2); }
    int Field3() const { return Field(3); }
    void SetField0(int value) { SetField(0, value); }
    void SetField1(int value) { SetField(1, value); }
    void SetField2(int value) { SetField(2, value); }
    void SetField3(int value) { SetField(3, value); }

    // The address the fields hold now; an empty field reads as 0.
    quint32 IP() const;
    // Nothing happens when the value is the one the program last wrote (even when the user
    // has edited the fields since); otherwise all four fields are replaced.
    void SetIP(quint32 address);

    // The address the fields hold now as dotted text.
    QString IPString() const;
    // Nothing happens when the text equals the dotted text shown; otherwise the fields show
    // the address the text denotes, 255.255.255.255 when it denotes none.
    void SetIPString(const QString& text);

    // True when all four fields are empty.
    bool Blank() const;
    // Empties all four fields; the next write of any address shows it.
    void Clear();

    // The number field of an index, for focus and tests.
    QLineEdit* FieldEdit(int index) const { return FEdits[static_cast<std::size_t>(index)]; }

signals:
    // The shown address changed, by the program or by the user.
    void OnChange(ipcam::TIPEdit* sender);
    // The focus came into the fields from outside, or left them.
    void OnEnter(ipcam::TIPEdit* sender);
    void OnExit(ipcam::TIPEdit* sender);
    // The user changed one field: its index (0 to 3) and its new value.
    void OnFieldChange(ipcam::TIPEdit* sender, int OldField, int Value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void WriteWindow();
    void FieldEdited(int index, const QString& text);
    int IndexOf(const QObject* object) const;
    void FocusField(int index, bool selectAll);

    std::array<QLineEdit*, 4> FEdits{};
    std::array<quint8, 4> FFields{};
    std::optional<quint32> FLastAddress = 0u;
    bool FCreating = true;
    bool FWriting = false;
    bool FHasFocus = false;
};

} // namespace ipcam
