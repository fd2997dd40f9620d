#pragma once
// Output helpers shared by the commands of ipcamfinder-cli.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace ipcam {

// Writes bytes to standard output as they are.
void Print(const QByteArray& bytes);
// "ipcamfinder-cli COMMAND: TEXT" on standard error.
void PrintError(const char* command, const QString& text);
// A JSON string literal, escaped as QJsonDocument escapes it.
QByteArray JsonString(const QString& text);
// A text for a terminal: control characters (a device could send escape sequences) become "?".
QString ForTerminal(QString text);
// Rows of cells in columns two blanks apart; the first row is the header.
QByteArray AlignedTable(const QList<QStringList>& rows);

} // namespace ipcam
