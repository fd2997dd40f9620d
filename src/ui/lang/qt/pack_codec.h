#pragma once
// Code-page conversion of pack texts. Each language's packs are in its own code page; a code
// without a pack is read as UTF-8, the system code page here.

#include "ui/lang/lang_pack.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace ipcam {

// The bytes, in the code page of the language `code`, as UTF-8. Bytes that do not form a
// character of that code page become U+FFFD.
std::string DecodePackText(std::string_view bytes, std::string_view code);

// The same, or none when any byte sequence is not a character of that code page.
std::optional<QString> DecodePackTextStrict(QByteArrayView bytes, std::string_view code);

// A decoder for TLangPack::Decode that keeps one converter per code page.
TPackDecoder MakePackDecoder();

// A pack file's bytes read into a pack of the language `code`.
TLangPack DecodePackFile(const QByteArray& bytes, std::string_view code);

} // namespace ipcam
