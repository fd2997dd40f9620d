#pragma once
// Parsing and output helpers shared by the commands of ipcamfinder-cli.

#include <QByteArray>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ipcam {

// True when the arguments (the command's name first) ask for help: one of them, before a "--",
// is --help, -h or --help-all. Help wins over everything else on the line.
bool HelpRequested(const QStringList& arguments);

// The first thing every command does. Adds the options every command takes (--help, -h,
// --help-all and --lang), then: on a help request prints the command's help and returns 0,
// before anything is parsed, bound or sent; on a usage error (an unknown option, a wrong
// number of arguments, an unknown language) says so and returns 2; otherwise chooses the
// language of messages (--lang, else the saved one) and returns nothing. `positionals` is the
// number of arguments the command takes besides its options.
std::optional<int> ParseCommandLine(QCommandLineParser& parser, const QStringList& arguments, const char* command,
                                    qsizetype positionals);
// The same for a command that takes from `fewest` to `most` arguments besides its options.
std::optional<int> ParseCommandLine(QCommandLineParser& parser, const QStringList& arguments, const char* command,
                                    qsizetype fewest, qsizetype most);

// Chooses the language of messages from a --lang value (a pack code or a usual language code
// such as ja, zh-TW or es); empty: the saved language, as the window chooses it. False for a
// value that names no pack.
bool ChooseLanguage(const QString& lang);
// The --lang values understood, for a usage error.
QString LanguageCodes();

// Writes bytes to standard output as they are.
void Print(const QByteArray& bytes);
// "ipcamfinder-cli COMMAND: TEXT" on standard error.
void PrintError(const char* command, const QString& text);
// A line on standard error, as it is.
void PrintNote(const QString& text);
// True when both standard output and standard error are terminals (progress lines are shown).
bool OnTerminal();
// A JSON string literal, escaped as QJsonDocument escapes it.
QByteArray JsonString(const QString& text);
// A text for a terminal: control characters (a device could send escape sequences) become "?".
QString ForTerminal(QString text);
// Rows of cells in columns two blanks apart; the first row is the header.
QByteArray AlignedTable(const QList<QStringList>& rows);

} // namespace ipcam
