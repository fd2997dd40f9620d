/*
 * Reads and writes the settings file as two copies, one beside the program and one in the per-user
 * folder. The constructors fix both paths once. The program copy is recorded only if it exists at
 * that moment. Each ReadString parses both copies again and passes them, with the fallback, to
 * ResolveOption. WriteString touches only the per-user copy, rewriting its whole text through
 * WriteIniValue and committing it with QSaveFile. The typed getters are thin wrappers over these
 * two calls, each with its built-in default.
 */
#include "ui/lang/qt/option_file.h"

#include "hostnet/qt/platform.h"
#include "ui/lang/ini_doc.h"
#include "ui/lang/option_rules.h"
#include "util/qt/native_path.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>

namespace ipcam {

namespace {

constexpr auto kConfigFolderName = "ipcamfinder";

// An empty path or an unopenable file gives none, so ResolveOption receives a null pointer for
// that copy. Otherwise the whole file is parsed from its raw bytes.
std::optional<TIniDoc> ReadIni(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    return TIniDoc::Parse(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// An empty folder gives an empty path. The constructor then records no program copy, and
// WriteString refuses to write.
QString Joined(const QString& dir, const QString& fileName)
{
    return dir.isEmpty() ? QString() : QDir(dir).filePath(fileName);
}

// When the application path is empty, the working folder serves instead.
QString ProgramDir()
{
    const QString dir = QCoreApplication::applicationDirPath();
    return dir.isEmpty() ? QDir::currentPath() : dir;
}

} // namespace

// Creates the folder when it is missing. The result is empty when there is no configuration home
// or the folder cannot be made, and the constructor then puts the per-user copy in the program
// folder.
QString TOptionFile::UserConfigDir()
{
    const QString base = FromNativePath(platform::UserConfigHome());
    if (base.isEmpty())
        return {};
    const QString dir = QDir(base).filePath(QLatin1String(kConfigFolderName));
    return QDir().mkpath(dir) ? dir : QString();
}

TOptionFile::TOptionFile() : TOptionFile(QString::fromUtf8(kOptionFileName.data(), kOptionFileName.size())) {}

TOptionFile::TOptionFile(const QString& fileName) : TOptionFile(fileName, ProgramDir(), UserConfigDir()) {}

TOptionFile::TOptionFile(const QString& fileName, const QString& programDir, const QString& userDir)
{
    const QString beside = Joined(programDir, fileName);
    // The program copy counts only if it is a regular file now. A file created later is never read
    // by this object.
    if (!beside.isEmpty() && QFileInfo(beside).isFile())
        FDefaultIni = beside;
    // With no user folder and programDir "/opt/x", FUserIni becomes "/opt/x/option.ini", the same
    // file as the program copy. Writes then go beside the program.
    FUserIni = Joined(userDir.isEmpty() ? programDir : userDir, fileName);
}

QString TOptionFile::ReadString(std::string_view section, std::string_view key, const QString& fallback) const
{
    // Both copies are reread on every call with no caching, so a value written by WriteString or
    // edited outside shows at once.
    const std::optional<TIniDoc> programCopy = ReadIni(FDefaultIni);
    const std::optional<TIniDoc> userCopy = ReadIni(FUserIni);
    return QString::fromStdString(ResolveOption(programCopy ? &*programCopy : nullptr, userCopy ? &*userCopy : nullptr,
                                                section, key, fallback.toStdString()));
}

bool TOptionFile::WriteString(std::string_view section, std::string_view key, const QString& value)
{
    if (FUserIni.isEmpty())
        return false;
    // A missing or unreadable per-user copy leaves old empty, so WriteIniValue builds the new text
    // from empty input.
    QByteArray old;
    if (QFile file(FUserIni); file.open(QIODevice::ReadOnly))
        old = file.readAll();
    const std::string text = WriteIniValue(std::string_view(old.constData(), static_cast<std::size_t>(old.size())),
                                           section, key, value.toStdString());
    // QSaveFile replaces the file only on commit. If the write fails, the previous copy stays as
    // it was.
    QSaveFile out(FUserIni);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(text.data(), static_cast<qint64>(text.size()));
    return out.commit();
}

// An empty result means no language is set.
QString TOptionFile::Lan() const { return ReadString(kGlobalSection, kLanKey, {}); }

QString TOptionFile::DefaultUser() const
{
    return ReadString(kGlobalSection, kDefaultUserKey, QString::fromUtf8(kDefaultUserValue));
}

QString TOptionFile::DefaultPassword() const
{
    return ReadString(kGlobalSection, kDefaultPasswordKey, QString::fromUtf8(kDefaultPasswordValue));
}

QString TOptionFile::DdnsHostLabel() const
{
    return ReadString(kGlobalSection, kDdnsHostLabelKey, QString::fromUtf8(kDdnsHostLabelValue));
}

QString TOptionFile::DdnsDomainSuffix() const
{
    return ReadString(kGlobalSection, kDdnsDomainSuffixKey, QString::fromUtf8(kDdnsDomainSuffixValue));
}

bool TOptionFile::Onvif() const
{
    // OptionOn judges the text, which falls back to kOnvifValue when neither copy has the key.
    return OptionOn(ReadString(kGlobalSection, kOnvifKey, QString::fromUtf8(kOnvifValue)).toStdString());
}

bool TOptionFile::SetOnvif(bool on)
{
    // Stored as "1" or "0", so Onvif reads the value back through OptionOn.
    return WriteString(kGlobalSection, kOnvifKey, on ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace ipcam
