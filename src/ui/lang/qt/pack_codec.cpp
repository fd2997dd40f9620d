/*
 * Converts language-pack bytes from the code page of a language to UTF-8. FindLanguage's table
 * supplies the encoding name, and a code it lacks falls back to UTF-8. The one-shot functions
 * build a fresh decoder on each call. MakePackDecoder instead returns a function that keeps one
 * decoder per code in a map shared by all copies of that function. DecodePackFile uses that
 * function for a whole pack.
 */
#include "ui/lang/qt/pack_codec.h"

#include "ui/lang/lang_table.h"

#include <QStringDecoder>

#include <map>
#include <memory>

namespace ipcam {

namespace {

// Encoding names come from the language table. A name Qt does not know yields an invalid decoder,
// which only the strict variant checks.
std::unique_ptr<QStringDecoder> DecoderFor(std::string_view code)
{
    const TLangInfo* language = FindLanguage(code);
    if (language == nullptr)
        return std::make_unique<QStringDecoder>(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // The name is copied into a std::string because c_str needs the terminating null that a
    // string_view need not have.
    return std::make_unique<QStringDecoder>(std::string(language->Encoding).c_str(),
                                            QStringConverter::Flag::Stateless);
}

QByteArrayView View(std::string_view bytes) { return QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())); }

} // namespace

std::string DecodePackText(std::string_view bytes, std::string_view code)
{
    auto decoder = DecoderFor(code);
    return QString(decoder->decode(View(bytes))).toStdString();
}

std::optional<QString> DecodePackTextStrict(QByteArrayView bytes, std::string_view code)
{
    auto decoder = DecoderFor(code);
    // An unsupported encoding gives none rather than an empty text.
    if (!decoder->isValid())
        return std::nullopt;
    QString text = decoder->decode(bytes);
    // The decoder is new, so its error flag reflects only these bytes.
    if (decoder->hasError())
        return std::nullopt;
    return text;
}

TPackDecoder MakePackDecoder()
{
    // std::less<> lets find take a string_view without building a string. The shared_ptr keeps one
    // cache across copies of the lambda.
    auto decoders = std::make_shared<std::map<std::string, std::unique_ptr<QStringDecoder>, std::less<>>>();
    return [decoders](std::string_view bytes, std::string_view code) -> std::string {
        auto found = decoders->find(code);
        if (found == decoders->end())
            found = decoders->emplace(std::string(code), DecoderFor(code)).first;
        return QString(found->second->decode(View(bytes))).toStdString();
    };
}

TLangPack DecodePackFile(const QByteArray& bytes, std::string_view code)
{
    return TLangPack::Decode(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), code,
                             MakePackDecoder());
}

} // namespace ipcam
