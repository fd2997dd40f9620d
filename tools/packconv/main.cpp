// ipcam-packconv CODE INPUT OUTPUT
//
// Writes the language pack INPUT (UTF-8) as OUTPUT in the code page of the language CODE, with
// CR LF line ends. The language names of "[Lans]" are each written in the code page of the
// language they name. Fails (exit 1, reason on stderr) on input that is not UTF-8, on a text
// that its code page cannot hold, and on a "[Lans]" entry that names no known language.

#include "ui/lang/ini_doc.h"
#include "ui/lang/lang_table.h"
#include "ui/lang/pack_keys.h"
#include "util/text.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cstdio>
#include <optional>
#include <string>

namespace ipcam {
namespace {

// The text in the code page named `encoding`, or the reason it cannot be written there.
std::optional<QByteArray> Encode(const QString& text, const TLangInfo& language, std::string* reason)
{
    QStringEncoder encoder(std::string(language.Encoding).c_str(), QStringConverter::Flag::Stateless);
    if (!encoder.isValid()) {
        *reason = "no converter for " + std::string(language.Encoding);
        return std::nullopt;
    }
    QByteArray bytes = encoder.encode(text);
    if (!encoder.hasError())
        return bytes;
    // Name the first character that does not fit.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype width = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString one = text.mid(i, width);
        QStringEncoder single(std::string(language.Encoding).c_str(), QStringConverter::Flag::Stateless);
        const QByteArray tried = single.encode(one); // encoding happens on conversion
        if (single.hasError()) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(one.toUcs4().value(0)));
            *reason = "\"" + one.toStdString() + "\" (" + code + ") cannot be written in code page " +
                      std::to_string(language.CodePage);
            return std::nullopt;
        }
        i += width - 1;
    }
    *reason = "text cannot be written in code page " + std::to_string(language.CodePage);
    return std::nullopt;
}

int Convert(const QString& code, const QString& inputPath, const QString& outputPath)
{
    const TLangInfo* pack = FindLanguage(code.toStdString());
    if (pack == nullptr) {
        std::fprintf(stderr, "ipcam-packconv: \"%s\" names no language\n", qPrintable(code));
        return 1;
    }
    QFile input(inputPath);
    if (!input.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "ipcam-packconv: cannot read %s\n", qPrintable(inputPath));
        return 1;
    }
    const QByteArray source = input.readAll();
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(source);
    if (utf8.hasError()) {
        std::fprintf(stderr, "%s: not UTF-8\n", qPrintable(inputPath));
        return 1;
    }

    QByteArray out;
    bool inLans = false;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (n == lines.size() - 1 && line.isEmpty())
            break; // the text's own last line end
        const std::string lineUtf8 = line.toStdString();
        const std::string_view trimmed = TrimBlanks(lineUtf8);
        if (!trimmed.empty() && trimmed.front() == '[') {
            const std::string_view name = TrimBlanks(trimmed.substr(1, trimmed.find(']') - 1));
            inLans = CompareTextNoCase(name, kLansSection) == 0;
        }
        std::string reason;
        std::optional<QByteArray> bytes;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (inLans && eq >= 0) {
            const QString named = line.mid(eq + 1).trimmed();
            const TLangInfo* language = FindLanguage(named.toStdString());
            if (language == nullptr) {
                std::fprintf(stderr, "%s:%lld: \"%s\" names no language\n", qPrintable(inputPath),
                             static_cast<long long>(n + 1), qPrintable(named));
                return 1;
            }
            // The name in its own language's code page, the rest in the pack's.
            const auto name = Encode(line.left(eq), *language, &reason);
            const auto rest = name ? Encode(line.mid(eq), *pack, &reason) : std::nullopt;
            if (name && rest)
                bytes = *name + *rest;
        } else {
            bytes = Encode(line, *pack, &reason);
        }
        if (!bytes) {
            std::fprintf(stderr, "%s:%lld: %s\n", qPrintable(inputPath), static_cast<long long>(n + 1),
                         reason.c_str());
            return 1;
        }
        out += *bytes;
        out += "\r\n";
    }

    QSaveFile output(outputPath);
    if (!output.open(QIODevice::WriteOnly) || output.write(out) != out.size() || !output.commit()) {
        std::fprintf(stderr, "ipcam-packconv: cannot write %s\n", qPrintable(outputPath));
        return 1;
    }
    return 0;
}

} // namespace
} // namespace ipcam

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: ipcam-packconv CODE INPUT OUTPUT\n");
        return 2;
    }
    return ipcam::Convert(args[1], args[2], args[3]);
}
