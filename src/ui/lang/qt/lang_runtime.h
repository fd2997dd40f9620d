#pragma once
// The current language and the lookups every part of the program uses: message texts by key
// (`GetText`, with its cache), the pack kept open for window texts, and the choice of the
// language at start. The run-time pack folder is made by TfrmStrRes (pack_store.h).
//
// `GetText` and the window-text pack may be used from any thread; changing the language
// (`SetLanguage`, `ChooseStartLanguage`) belongs to the user-interface thread.

#include "ui/lang/lang_pack.h"

#include <QString>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace ipcam {

class TOptionFile;

// The code of the current language; "en" until something else is chosen.
std::string CurLang();

// Makes `code` the current language: closes the window-text pack, empties the `GetText` cache
// and falls back to "en" when the code names no pack file in the run-time folder. Whether the
// English pack itself is there is not checked.
void SetLanguage(std::string_view code);

// Makes `code` the current language as it is, pack file or not (a code read from the settings
// file is used unchanged).
void SetLanguageUnchecked(std::string_view code);

// The run-time pack folder ("/"-terminated), or empty before the packs are written.
QString LangDir();
void SetLangDir(const QString& folder);

// The full path of the current language's pack file; empty when there is no run-time folder
// or the code cannot name a file.
QString GetLangFileName();
// The same for any code.
QString LangFileNameFor(std::string_view code);

// A pack file read into memory; null when it cannot be read.
std::shared_ptr<const TLangPack> LoadPackFile(const QString& path, std::string_view code);

// The text of a key of a pack with the escapes expanded; `fallback` (expanded too) when the
// key is missing or there is no pack.
QString ReadText(const TLangPack* pack, std::string_view section, std::string_view key, const QString& fallback);

// The message text of `key` from "[StrRes]" of the current pack, or the empty text. Texts are
// read from the pack file once per language and then served from a cache whose keys match
// regardless of letter case; an empty text is looked up again next time.
QString GetText(std::string_view key);

// The current pack, kept open for applying window texts until the next change of language;
// null when it cannot be read.
std::shared_ptr<const TLangPack> WindowTextPack();
// Held for a whole pass of applying texts to a window.
std::unique_lock<std::mutex> LockWindowTexts();

// The languages that the current pack's "[Lans]" lists, in file order, each name decoded with
// its own language's code page; empty when the pack cannot be read.
std::vector<TLangName> CurrentPackLanguages();

// The pack code of the system's language, empty when there is none.
std::string GetSystemLang();

// Chooses the language at start: the "lan" setting of `options` when it has one (used
// unchanged), else the system's language when its pack exists, else English. Returns true in
// that last case, when the window tells the user where the English pack is.
bool ChooseStartLanguage(const TOptionFile& options);
// The same with the system's language given as its pack code.
bool ChooseStartLanguage(const TOptionFile& options, std::string_view systemLang);

} // namespace ipcam
