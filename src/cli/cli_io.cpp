/*
 * Implements the helpers every ipcamfinder-cli command shares. ParseCommandLine adds the common
 * options, answers a help request before anything is parsed, then checks the options, the language
 * and the number of arguments, and returns an exit code only when the command must stop. Print
 * writes to standard output and flushes at once, while PrintError and PrintNote write to standard
 * error. ForTerminal and JsonString prepare device text for a terminal or for JSON, and
 * AlignedTable uses DisplayWidth so that columns line up even with wide East Asian characters.
 */
#include "cli/cli_io.h"

#include "cli/console.h"
#include "ui/lang/lang_table.h"
#include "ui/lang/qt/lang_runtime.h"
#include "ui/lang/qt/option_file.h"
#include "util/qt/device_text.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cstdio>

namespace ipcam {

bool HelpRequested(const QStringList& arguments)
{
    // Index 0 is the command's name. After "--" the remaining items are arguments, so a later
    // "--help" does not count.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--"))
            return false;
        if (a == QLatin1String("--help") || a == QLatin1String("-h") || a == QLatin1String("--help-all"))
            return true;
    }
    return false;
}

std::optional<int> ParseCommandLine(QCommandLineParser& parser, const QStringList& arguments, const char* command,
                                    qsizetype positionals)
{
    // A fixed count is the range whose fewest and most are equal.
    return ParseCommandLine(parser, arguments, command, positionals, positionals);
}

std::optional<int> ParseCommandLine(QCommandLineParser& parser, const QStringList& arguments, const char* command,
                                    qsizetype fewest, qsizetype most)
{
    // The options are added here so no command declares them; "h", "help" and "help-all" are three
    // names of one option.
    parser.addOption({{QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("help-all")},
                      QStringLiteral("Print this help and exit; nothing is sent.")});
    parser.addOption({QStringLiteral("lang"),
                      QStringLiteral("Language of messages: %1.").arg(LanguageCodes()), QStringLiteral("CODE")});
    // Help is checked before parse(), so a line with help and otherwise bad options still prints
    // help and returns 0.
    if (HelpRequested(arguments)) {
        // The usage line names the program as it was started; name the command instead.
        QString help = parser.helpText();
        const QString program = QCoreApplication::arguments().value(0);
        // An empty program name is skipped so nothing is replaced; only the first match in the
        // help text is renamed.
        if (const qsizetype at = program.isEmpty() ? -1 : help.indexOf(program); at >= 0)
            help.replace(at, program.size(), QStringLiteral("ipcamfinder-cli ") + QLatin1String(command));
        Print(help.toUtf8());
        return 0;
    }
    if (!parser.parse(arguments)) {
        QString error = parser.errorText();
        // The parser's final period is dropped so the hint can follow: "Unknown option 'x'."
        // becomes "Unknown option 'x'; see --help".
        if (error.endsWith(QLatin1Char('.')))
            error.chop(1);
        PrintError(command, error + QStringLiteral("; see --help"));
        return 2;
    }
    // The language is chosen only after a successful parse; with no --lang the saved language is
    // used.
    if (!ChooseLanguage(parser.value(QStringLiteral("lang")))) {
        PrintError(command, QStringLiteral("unknown language \"%1\"; give %2")
                                .arg(parser.value(QStringLiteral("lang")), LanguageCodes()));
        return 2;
    }
    const qsizetype given = parser.positionalArguments().size();
    // Too many arguments are checked before too few; value(most) names the first extra one, e.g.
    // most 1 with "a b" names "b".
    if (given > most) {
        PrintError(command, QStringLiteral("unexpected argument \"%1\"; see --help")
                                .arg(parser.positionalArguments().value(most)));
        return 2;
    }
    if (given < fewest) {
        PrintError(command, fewest == most ? QStringLiteral("give exactly %1 argument(s); see --help").arg(fewest)
                                           : QStringLiteral("give at least %1 argument(s); see --help").arg(fewest));
        return 2;
    }
    return std::nullopt;
}

bool ChooseLanguage(const QString& lang)
{
    if (!lang.isEmpty()) {
        // A code that PackCodeFor maps to an empty string names no pack, and the language stays
        // unchanged.
        const std::string_view code = PackCodeFor(lang.toStdString());
        if (code.empty())
            return false;
        SetLanguage(code);
    } else {
        ChooseStartLanguage(TOptionFile());
    }
    // Device texts that are not UTF-8 are read in the language's code page.
    if (const TLangInfo* info = FindLanguage(CurLang()))
        SetDeviceTextCodePage(QByteArray(info->Encoding.data(), static_cast<qsizetype>(info->Encoding.size())));
    return true;
}

QString LanguageCodes()
{
    QStringList codes;
    for (const std::string_view code : kLansOrder)
        codes << QString::fromLatin1(code.data(), static_cast<qsizetype>(code.size()));
    // The pack codes in kLansOrder come first, followed by examples of the usual codes also
    // accepted.
    return codes.join(QStringLiteral(", ")) + QStringLiteral(", or a language code such as ja, zh, zh-TW, es or ko");
}

void Print(const QByteArray& bytes)
{
    // The byte count is given, so the bytes go out exactly as passed; the flush writes them now
    // instead of at exit.
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void PrintError(const char* command, const QString& text)
{
    std::fprintf(stderr, "ipcamfinder-cli %s: %s\n", command, text.toUtf8().constData());
}

void PrintNote(const QString& text) { std::fprintf(stderr, "%s\n", text.toUtf8().constData()); }

// Both streams must be terminals; redirecting either one turns progress lines off.
bool OnTerminal() { return IsTerminal(stdout) && IsTerminal(stderr); }

QByteArray JsonString(const QString& text)
{
    // Serializes a one-element array and strips the brackets: the text a"b becomes ["a\"b"] and
    // then "a\"b".
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QString ForTerminal(QString text)
{
    // Tabs and line breaks are control characters too, so a cell stays on one line; an ESC from a
    // device also becomes "?".
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    return text;
}

namespace {

// Columns a text takes in a terminal: East Asian wide characters take two.
qsizetype DisplayWidth(const QString& text)
{
    qsizetype width = 0;
    // toUcs4 counts a character outside the BMP once, which the 0x20000–0x3FFFD range needs; any
    // other character counts one column.
    for (const char32_t c : text.toUcs4()) {
        const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3)
            || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60)
            || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
        width += wide ? 2 : 1;
    }
    return width;
}

} // namespace

QByteArray AlignedTable(const QList<QStringList>& rows)
{
    // No rows, not even a header, give empty output.
    if (rows.isEmpty())
        return {};
    // The header's cell count sets the number of columns; each width is the widest cell in that
    // column, the header included.
    QList<qsizetype> widths(rows.first().size(), 0);
    for (const QStringList& row : rows)
        for (qsizetype i = 0; i < row.size() && i < widths.size(); ++i)
            widths[i] = std::max(widths[i], DisplayWidth(row[i]));
    QString out;
    for (const QStringList& row : rows) {
        QString line;
        for (qsizetype i = 0; i < row.size(); ++i)
            line += i + 1 < row.size() ? row[i] + QString(widths[i] + 2 - DisplayWidth(row[i]), QLatin1Char(' '))
                                       : row[i];
        // trimmed() drops blanks at both ends, so a row ending in empty cells leaves no trailing
        // padding.
        out += line.trimmed() + QLatin1Char('\n');
    }
    return out.toUtf8();
}

} // namespace ipcam
