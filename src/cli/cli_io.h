#pragma once
// Output helpers shared by the commands of ipcamfinder-cli.

#include <QByteArray>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ipcam {

// Adds the options every command takes (--help, --lang) and parses `arguments`. Returns the exit
// code when the command is done already: help printed (0), a usage error (2). `positionals` is
// the number of arguments the command takes besides its options.
std::optional<int> ParseCommandLine(QCommandLineParser& parser, const QStringList& arguments, const char* command,
                                    qsizetype positionals);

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
