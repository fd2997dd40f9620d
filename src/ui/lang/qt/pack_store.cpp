/*
 * Extracts the embedded language packs into a fresh per-copy folder and removes it when the copy
 * ends. Each TPackFolder makes a randomly named folder below the base, takes a lock file in it and
 * writes one file per table language. TfrmStrRes ties this to the language runtime in a fixed
 * order. It clears LangDir, sets English, sweeps stale folders, builds its own folder and then
 * publishes that folder's path. RemoveStalePackFolders deletes only folders whose lock file exists
 * and can be taken.
 */
#include "ui/lang/qt/pack_store.h"

#include "hostnet/qt/platform.h"
#include "ui/lang/lang_table.h"
#include "ui/lang/qt/lang_runtime.h"
#include "util/qt/native_path.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>

namespace ipcam {

namespace {

constexpr auto kLockFileName = ".lock";
constexpr auto kBaseName = "ipcamfinder";

// "/tmp" becomes "/tmp/", and an empty path stays empty, so callers can still test for emptiness.
QString WithSlash(QString path)
{
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

} // namespace

QByteArray EmbeddedPack(std::string_view code)
{
    const TLangInfo* language = FindLanguage(code);
    if (language == nullptr)
        return {};
    // The resource is named by the table's spelling of the code, not the caller's.
    QFile resource(QStringLiteral(":/langpacks/") + QString::fromUtf8(language->Code.data(), language->Code.size()));
    if (!resource.open(QIODevice::ReadOnly))
        return {};
    return resource.readAll();
}

QString PackBaseDir() { return FromNativePath(platform::PrivateRuntimeBase(kBaseName)); }

QString ProgramFileName()
{
    const QString path = QCoreApplication::applicationFilePath();
    return path.isEmpty() ? QStringLiteral("ipcamfinder") : QFileInfo(path).fileName();
}

TPackFolder::TPackFolder(const QString& base, const QString& programFileName)
{
    // With an empty base the folder goes straight into the temporary folder.
    // RemoveStalePackFolders never scans that location, because it skips an empty base.
    const QString parent = base.isEmpty() ? QDir::tempPath() : base;
    // QTemporaryDir replaces the trailing XXXXXX with random characters. If creation fails, FPath
    // stays empty and no pack is written.
    QTemporaryDir folder(WithSlash(parent) + programFileName + QStringLiteral("-XXXXXX"));
    if (!folder.isValid())
        return;
    // Without this the folder would vanish when the local QTemporaryDir goes out of scope. The
    // destructor removes it instead.
    folder.setAutoRemove(false);
    FPath = WithSlash(folder.path());
    FLock = std::make_unique<QLockFile>(FPath + QLatin1String(kLockFileName));
    FLock->setStaleLockTime(0);
    // The lock is taken before any pack is written. A sweeping copy therefore sees either no lock
    // file or a held lock while this folder fills.
    FLock->tryLock(0);
    // A language with no embedded pack, or whose file cannot be opened, is skipped. A pack counts
    // only when every byte was written.
    for (const TLangInfo& language : kLanguages) {
        const QByteArray bytes = EmbeddedPack(language.Code);
        const std::string name = PackFileName(programFileName.toStdString(), language.Code);
        QFile file(FPath + QString::fromStdString(name));
        if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            continue;
        if (file.write(bytes) == bytes.size())
            ++FPacksWritten;
    }
}

TPackFolder::~TPackFolder()
{
    if (FPath.isEmpty())
        return;
    // The lock is released first, so its file is deleted with the rest of the folder.
    if (FLock)
        FLock->unlock();
    FLock.reset();
    QDir(FPath).removeRecursively();
}

void RemoveStalePackFolders(const QString& base, const QString& programFileName)
{
    if (base.isEmpty())
        return;
    const QDir dir(base);
    // The pattern "<program file>-*" matches this program's folders. Symbolic links are excluded,
    // so removal never follows a link out of the base.
    const QStringList folders = dir.entryList({programFileName + QStringLiteral("-*")},
                                              QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden);
    for (const QString& name : folders) {
        const QString lockPath = dir.filePath(name) + QLatin1Char('/') + QLatin1String(kLockFileName);
        if (!QFileInfo::exists(lockPath))
            continue; // a copy that is still filling its folder
        QLockFile lock(lockPath);
        lock.setStaleLockTime(0);
        // tryLock fails while a running copy holds the lock, and that folder is then left.
        if (!lock.tryLock(0))
            continue; // held by a live copy
        lock.unlock();
        QDir(dir.filePath(name)).removeRecursively();
    }
}

TfrmStrRes::TfrmStrRes() : TfrmStrRes(PackBaseDir()) {}

TfrmStrRes::TfrmStrRes(const QString& base)
{
    // Starting with no folder means nothing reads pack files while the folder is being built.
    SetLangDir({});
    SetLanguageUnchecked(kEnglishCode);
    // The sweep runs before this copy's folder exists, so its own folder is never a candidate.
    RemoveStalePackFolders(base, ProgramFileName());
    FFolder = std::make_unique<TPackFolder>(base, ProgramFileName());
    SetLangDir(FFolder->Path());
}

TfrmStrRes::~TfrmStrRes()
{
    // LangDir is cleared before the folder is deleted, so no lookup is pointed at removed files.
    SetLangDir({});
    FFolder.reset();
}

QString TfrmStrRes::LangDir() const { return FFolder ? FFolder->Path() : QString(); }

} // namespace ipcam
