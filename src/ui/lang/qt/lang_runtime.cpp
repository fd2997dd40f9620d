/*
 * Keeps the current language and the pack folder as process-wide state, and serves pack texts from
 * them. TLangState holds the code, the folder and a cached window-text pack under one mutex, and
 * TTextCache holds message texts under another. Every change of language or folder first runs
 * ForgetLanguage, so later reads load the new pack. GetText and WindowTextPack read pack files
 * outside the locks and keep the result only if no change came in between. ChooseStartLanguage
 * tries the stored setting, then the system language, then English.
 */
#include "ui/lang/qt/lang_runtime.h"

#include "ui/lang/lang_table.h"
#include "ui/lang/option_rules.h"
#include "ui/lang/pack_keys.h"
#include "ui/lang/qt/option_file.h"
#include "ui/lang/qt/pack_codec.h"
#include "ui/lang/qt/pack_store.h"
#include "util/text.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cstdint>
#include <map>

namespace ipcam {

namespace {

// The current language, the run-time folder and the window-text pack.
struct TLangState {
    std::mutex Lock;
    std::string CurLang{kEnglishCode};
    // Joined to the pack name with no separator added, so it must end in one. While it is empty,
    // every pack path is empty and no pack is read.
    QString LangDir;
    std::shared_ptr<const TLangPack> WindowPack;
};

// The message-text cache. `Generation` grows with every change of language, so that a text
// read for the previous language is not stored after the change.
struct TTextCache {
    std::mutex Lock;
    std::map<std::string, QString> Texts; // keys folded to upper case
    std::uint64_t Generation = 0;
};

TLangState& State()
{
    static TLangState state;
    return state;
}

TTextCache& Cache()
{
    static TTextCache cache;
    return cache;
}

// Handed out by LockWindowTexts; nothing else in this file takes it.
std::mutex& WindowTextLock()
{
    static std::mutex lock;
    return lock;
}

// Only ASCII letters change: "ids_Error" becomes "IDS_ERROR", so keys that differ only in case
// share one cache entry.
std::string FoldedKey(std::string_view key)
{
    std::string out(key);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

void ForgetLanguage()
{
    {
        std::lock_guard lock(State().Lock);
        State().WindowPack.reset();
    }
    std::lock_guard lock(Cache().Lock);
    Cache().Texts.clear();
    ++Cache().Generation;
}

} // namespace

std::string CurLang()
{
    std::lock_guard lock(State().Lock);
    return State().CurLang;
}

void SetLanguageUnchecked(std::string_view code)
{
    ForgetLanguage();
    std::lock_guard lock(State().Lock);
    State().CurLang = std::string(code);
}

// A code with no pack file, or one that PackFileName rejects, ends as English: "de" without
// "X.lde" gives "en".
void SetLanguage(std::string_view code)
{
    SetLanguageUnchecked(code);
    const QString path = GetLangFileName();
    if (path.isEmpty() || !QFileInfo::exists(path))
        SetLanguageUnchecked(kEnglishCode);
}

QString LangDir()
{
    std::lock_guard lock(State().Lock);
    return State().LangDir;
}

void SetLangDir(const QString& folder)
{
    ForgetLanguage();
    std::lock_guard lock(State().Lock);
    State().LangDir = folder;
}

QString LangFileNameFor(std::string_view code)
{
    const QString dir = LangDir();
    const std::string name = PackFileName(ProgramFileName().toStdString(), code);
    if (dir.isEmpty() || name.empty())
        return {};
    return dir + QString::fromStdString(name);
}

QString GetLangFileName() { return LangFileNameFor(CurLang()); }

std::shared_ptr<const TLangPack> LoadPackFile(const QString& path, std::string_view code)
{
    if (path.isEmpty())
        return nullptr;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    return std::make_shared<const TLangPack>(DecodePackFile(file.readAll(), code));
}

// A null pack is read through an empty TLangPack, so the fallback takes the same UTF-8 round trip
// as text from a loaded pack.
QString ReadText(const TLangPack* pack, std::string_view section, std::string_view key, const QString& fallback)
{
    const std::string fallbackUtf8 = fallback.toStdString();
    if (pack == nullptr)
        return QString::fromStdString(TLangPack().ReadText(section, key, fallbackUtf8));
    return QString::fromStdString(pack->ReadText(section, key, fallbackUtf8));
}

QString GetText(std::string_view key)
{
    const std::string folded = FoldedKey(key);
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(Cache().Lock);
        const auto found = Cache().Texts.find(folded);
        // An empty cached text is not returned, so a key missing from the pack makes every call
        // read the pack file again.
        if (found != Cache().Texts.end() && !found->second.isEmpty())
            return found->second;
        generation = Cache().Generation;
    }
    // Read outside the lock: two threads may read the same key at once and store the same text.
    QString text;
    if (!key.empty()) {
        const std::string code = CurLang();
        const auto pack = LoadPackFile(LangFileNameFor(code), code);
        text = ReadText(pack.get(), kMessageSection, key, {});
    }
    std::lock_guard lock(Cache().Lock);
    // Stores the text only if no change of language or folder happened since the cache was
    // checked.
    if (Cache().Generation == generation)
        Cache().Texts[folded] = text;
    return text;
}

std::shared_ptr<const TLangPack> WindowTextPack()
{
    {
        std::lock_guard lock(State().Lock);
        if (State().WindowPack)
            return State().WindowPack;
    }
    const std::string code = CurLang();
    auto pack = LoadPackFile(LangFileNameFor(code), code);
    std::lock_guard lock(State().Lock);
    // A pack loaded for a language that has since changed goes back to this caller but is not
    // kept. A null pack leaves nothing cached, so the next call tries the file again.
    if (!State().WindowPack && State().CurLang == code)
        State().WindowPack = pack;
    return pack;
}

std::unique_lock<std::mutex> LockWindowTexts() { return std::unique_lock(WindowTextLock()); }

std::vector<TLangName> CurrentPackLanguages()
{
    const std::string code = CurLang();
    // Reads the pack file on every call; the list is empty when the current language has no pack.
    const auto pack = LoadPackFile(LangFileNameFor(code), code);
    return pack ? pack->Languages() : std::vector<TLangName>{};
}

std::string GetSystemLang() { return std::string(LangCodeForLocale(QLocale::system().name().toStdString())); }

bool ChooseStartLanguage(const TOptionFile& options) { return ChooseStartLanguage(options, GetSystemLang()); }

bool ChooseStartLanguage(const TOptionFile& options, std::string_view systemLang)
{
    // A non-empty stored code is taken without checking its file.
    SetLanguageUnchecked(options.ReadString(kGlobalSection, kLanKey, {}).toStdString());
    if (!CurLang().empty())
        return false;
    SetLanguageUnchecked(systemLang);
    const QString path = GetLangFileName();
    // Returns true only when English is chosen because the system code gave no existing pack, for
    // example an empty system code, or "jp" without "X.ljp".
    if (!path.isEmpty() && QFileInfo::exists(path))
        return false;
    SetLanguageUnchecked(kEnglishCode);
    return true;
}

} // namespace ipcam
