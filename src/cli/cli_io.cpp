#include "cli/cli_io.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cstdio>

namespace ipcam {

std::optional<int> ParseCommandLine(QCommandLineParser& parser, const QStringList& arguments, const char* command,
                                    qsizetype positionals)
{
    parser.addHelpOption();
    parser.addOption({QStringLiteral("lang"), QStringLiteral("Language of messages."), QStringLiteral("CODE")});
    if (!parser.parse(arguments)) {
        PrintError(command, parser.errorText());
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        // The usage line names the program as it was started; name the command instead.
        QString help = parser.helpText();
        const QString program = QCoreApplication::arguments().value(0);
        if (!program.isEmpty())
            help.replace(help.indexOf(program), program.size(), QStringLiteral("ipcamfinder-cli ") + QLatin1String(command));
        Print(help.toUtf8());
        return 0;
    }
    if (parser.positionalArguments().size() != positionals) {
        PrintError(command, positionals == 0
                                ? QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first())
                                : QStringLiteral("give exactly %1 argument(s); see --help").arg(positionals));
        return 2;
    }
    return std::nullopt;
}

void Print(const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void PrintError(const char* command, const QString& text)
{
    std::fprintf(stderr, "ipcamfinder-cli %s: %s\n", command, qPrintable(text));
}

QByteArray JsonString(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QString ForTerminal(QString text)
{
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
    if (rows.isEmpty())
        return {};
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
        out += line.trimmed() + QLatin1Char('\n');
    }
    return out.toUtf8();
}

} // namespace ipcam
