// The packs at run time: extraction to a private per-copy folder, the current language,
// message texts with their cache, and the choice of language at start.
#include "ui/lang/lang_table.h"
#include "ui/lang/qt/lang_runtime.h"
#include "ui/lang/qt/option_file.h"
#include "ui/lang/qt/pack_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <optional>

namespace ipcam {
namespace {

// `dir` must end in '/', as LangDir() does, because the file name is appended directly.
QString PackPath(const QString& dir, std::string_view code)
{
    return dir + QString::fromStdString(PackFileName(ProgramFileName().toStdString(), code));
}

// A failing ASSERT ends only this void helper; the calling test goes on.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Permission bits without following a symlink, so a link reports its own mode and not its
// target's; -1 when lstat fails.
int Mode(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? static_cast<int>(info.st_mode & 0777) : -1;
}

// Sets an environment variable for the life of the object.
class TEnvVar {
public:
    // FOld is optional so a variable that is set to empty is restored as set; a nullopt `value`
    // leaves the variable unset for the object's life.
    TEnvVar(const char* name, const std::optional<QByteArray>& value) : FName(name)
    {
        if (qEnvironmentVariableIsSet(name))
            FOld = qgetenv(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~TEnvVar()
    {
        if (FOld)
            qputenv(FName, *FOld);
        else
            qunsetenv(FName);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; string literals are used.
    const char* FName;
    std::optional<QByteArray> FOld;
};

// Building TfrmStrRes on a fresh base folder is what extracts the packs and sets LangDir(), so
// SetUp checks that LangDir() is set; TearDown ends the store while the folder still exists.
class LangRuntime : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FBase.isValid());
        FStore = std::make_unique<TfrmStrRes>(FBase.path());
        ASSERT_FALSE(LangDir().isEmpty());
    }
    void TearDown() override { FStore.reset(); }

    QTemporaryDir FBase;
    std::unique_ptr<TfrmStrRes> FStore;
};

TEST_F(LangRuntime, ExtractsEveryPackIntoAPrivateFolderAndStartsInEnglish)
{
    const QString dir = LangDir();
    EXPECT_TRUE(dir.startsWith(FBase.path() + QLatin1Char('/')));
    EXPECT_TRUE(dir.endsWith(QLatin1Char('/')));
    // The per-copy folder sits inside the base and only its owner may use it.
    EXPECT_EQ(Mode(dir), 0700);
    for (const TLangInfo& language : kLanguages) {
        QFile file(PackPath(dir, language.Code));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        EXPECT_EQ(file.readAll(), EmbeddedPack(language.Code));
    }
    EXPECT_EQ(CurLang(), "en");
    EXPECT_EQ(GetLangFileName(), PackPath(dir, "en"));
    // Ending the store removes its folder and clears LangDir().
    FStore.reset();
    EXPECT_FALSE(QFileInfo::exists(dir));
    EXPECT_TRUE(LangDir().isEmpty());
}

TEST_F(LangRuntime, GetTextFindsKeysInAnyCaseAndExpandsEscapes)
{
    // Keys are found whatever their letter case; an unknown or empty key gives an empty string.
    EXPECT_EQ(GetText("IDS_ERROR"), QStringLiteral("Error"));
    EXPECT_EQ(GetText("ids_error"), QStringLiteral("Error"));
    EXPECT_EQ(GetText("Ids_NoGageWay"), QStringLiteral("Please fill Gateway."));
    // The expected text holds CR LF pairs, so escapes written in the pack have to be expanded.
    EXPECT_EQ(GetText("IDS_NOID"),
              QStringLiteral("Error: no DDNS account setting.\r\n\r\nPlease check the DDNS setting in IP camera."));
    EXPECT_EQ(GetText("IDS_NOT_A_KEY"), QString());
    EXPECT_EQ(GetText(""), QString());
}

TEST_F(LangRuntime, SetLanguageSwitchesTextsAndFallsBackToEnglish)
{
    EXPECT_EQ(GetText("IDS_ERROR"), QStringLiteral("Error"));
    SetLanguage("ru");
    EXPECT_EQ(CurLang(), "ru");
    EXPECT_EQ(GetText("IDS_ERROR"), QString::fromUtf8("Ошибка"));
    SetLanguage("jp");
    EXPECT_EQ(GetText("IDS_SERVER_OFFLINE"), QString::fromUtf8("オフライン"));
    struct Case { const char* code; const char* expected; };
    // An unknown code, an empty code and a path-like code fall back to "en"; a known code in other
    // letter case is kept as it was given.
    for (const Case& c : {Case{"xx", "en"}, Case{"", "en"}, Case{"../en", "en"}, Case{"kr", "kr"}, Case{"RU", "RU"}}) {
        SCOPED_TRACE(c.code);
        SetLanguage(c.code);
        EXPECT_EQ(CurLang(), c.expected);
    }
    // A code in other letter case names the same pack, read in its own code page.
    EXPECT_EQ(GetText("IDS_ERROR"), QString::fromUtf8("Ошибка"));
}

TEST_F(LangRuntime, ServesReadTextsFromTheCacheAndRereadsEmptyOnes)
{
    const QString path = PackPath(LangDir(), "zz");
    // A pack written by hand under a code that is not in the table, to check the cache.
    WriteFile(path, "[StrRes]\r\nIDS_ERROR=first\r\n");
    SetLanguage("zz");
    ASSERT_EQ(CurLang(), "zz");
    EXPECT_EQ(GetText("IDS_ERROR"), QStringLiteral("first"));
    // An empty result is not cached: after the file is rewritten, IDS_ERROR still gives the cached
    // "first" while IDS_LATER is read again and is now found.
    EXPECT_EQ(GetText("IDS_LATER"), QString());
    WriteFile(path, "[StrRes]\r\nIDS_ERROR=second\r\nIDS_LATER=now there\r\n");
    EXPECT_EQ(GetText("IDS_ERROR"), QStringLiteral("first"));
    EXPECT_EQ(GetText("IDS_LATER"), QStringLiteral("now there"));
    // A change of language empties the cache.
    SetLanguage("zz");
    EXPECT_EQ(GetText("IDS_ERROR"), QStringLiteral("second"));
    // A pack deleted from under the program: read texts stay, unread ones are empty.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(GetText("ids_error"), QStringLiteral("second"));
    EXPECT_EQ(GetText("IDS_WARNING"), QString());
}

// The names of "[Lans]" are each in the code page of the language they name.
TEST_F(LangRuntime, ShowsEveryLanguageNameUngarbledUnderEveryPack)
{
    // Each name is written in its own script, and must come out the same under every non-English
    // pack.
    const std::vector<TLangName> native{{"English", "en"}, {"简体中文", "cn"}, {"繁體中文", "b5"}, {"Français", "fr"},
                                        {"日本語", "jp"},  {"Русский", "ru"}, {"Español", "spa"}, {"한국어", "kr"}};
    for (const char* code : {"cn", "b5", "fr", "jp", "ru", "spa", "kr"}) {
        SCOPED_TRACE(code);
        SetLanguage(code);
        EXPECT_EQ(CurrentPackLanguages(), native);
    }
    SetLanguage("en");
    // The English pack names languages in English; index 1 is "cn" in kLansOrder.
    EXPECT_EQ(CurrentPackLanguages().at(1), (TLangName{"Simplified Chinese", "cn"}));
}

TEST_F(LangRuntime, ASecondCopyKeepsItsTextsWhenTheOtherEnds)
{
    const QString mine = LangDir();
    {
        // A second copy on the same base gets a folder of its own with all eight packs written.
        TPackFolder other(FBase.path(), ProgramFileName());
        EXPECT_EQ(other.PacksWritten(), 8);
        EXPECT_NE(other.Path(), mine);
    } // the other copy ends
    EXPECT_TRUE(QFileInfo::exists(PackPath(mine, "en")));
    EXPECT_EQ(GetText("IDS_UPGRADEFAIL"), QStringLiteral("Upgrade failed!"));

    auto later = std::make_unique<TPackFolder>(FBase.path(), ProgramFileName());
    // Now the first copy ends while the later one is running: only the first copy's folder goes.
    FStore.reset(); // this copy ends first
    EXPECT_FALSE(QFileInfo::exists(mine));
    EXPECT_TRUE(QFileInfo::exists(PackPath(later->Path(), "ru")));
}

// A folder left by a copy that died is removed at the next start; live copies' folders and
// folders still being filled (no lock yet) are not.
TEST_F(LangRuntime, RemovesFoldersOfCopiesThatDied)
{
    const QString base = FBase.path();
    // Three cases: a folder with this program's name prefix whose lock holder has died, one with
    // that prefix and no lock, and one under another program's name.
    const QString dead = base + QLatin1Char('/') + ProgramFileName() + QStringLiteral("-dead01");
    const QString filling = base + QLatin1Char('/') + ProgramFileName() + QStringLiteral("-fill01");
    const QString foreign = base + QStringLiteral("/otherprogram-dead02");
    for (const QString& dir : {dead, filling, foreign})
        ASSERT_TRUE(QDir().mkpath(dir));
    // The dead folder holds a file, so its removal has to take its contents too.
    WriteFile(dead + QStringLiteral("/x.len"), "[StrRes]\r\n");

    // A child process takes the dead folder's lock and ends without releasing it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QLockFile lock(dead + QStringLiteral("/.lock"));
        ::_exit(lock.tryLock(0) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFileInfo::exists(dead + QStringLiteral("/.lock")));
    // The other program's folder is locked once and unlocked; its name lacks this program's
    // prefix, so it must be kept either way.
    QLockFile foreignLock(foreign + QStringLiteral("/.lock"));
    ASSERT_TRUE(foreignLock.tryLock(0));
    foreignLock.unlock();

    RemoveStalePackFolders(base, ProgramFileName());
    EXPECT_FALSE(QFileInfo::exists(dead));
    EXPECT_TRUE(QFileInfo::exists(filling));
    EXPECT_TRUE(QFileInfo::exists(foreign));
    // The running copy's own folder holds a live lock and must not be removed.
    EXPECT_TRUE(QFileInfo::exists(PackPath(LangDir(), "en"))); // this live copy's own
}

TEST(PackBaseDir, UsesThePrivateRuntimeFolder)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    // When XDG_RUNTIME_DIR names a private folder, the base is "ipcamfinder" inside it, with mode
    // 0700.
    const TEnvVar env("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QString base = PackBaseDir();
    EXPECT_EQ(base, runtime.path() + QStringLiteral("/ipcamfinder"));
    EXPECT_EQ(Mode(base), 0700);
}

TEST(PackBaseDir, FallsBackToAPrivateFolderInTheTemporaryFolder)
{
    QTemporaryDir temp;
    QTemporaryDir shared;
    ASSERT_TRUE(temp.isValid() && shared.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 0777), 0);
    const TEnvVar tmp("TMPDIR", QFile::encodeName(temp.path()));
    const QString expected = temp.path() + QStringLiteral("/ipcamfinder-") + QString::number(::geteuid());
    // Unset, world-writable (0777) and relative values of XDG_RUNTIME_DIR are each rejected, and
    // the base becomes "ipcamfinder-" plus the effective user id under TMPDIR, made 0700.
    for (const std::optional<QByteArray>& runtime :
         {std::optional<QByteArray>{}, std::optional<QByteArray>{QFile::encodeName(shared.path())},
          std::optional<QByteArray>{"relative/path"}}) {
        const TEnvVar env("XDG_RUNTIME_DIR", runtime);
        EXPECT_EQ(PackBaseDir(), expected);
        EXPECT_EQ(Mode(expected), 0700);
    }
}

// Someone else made the folder first (open to all, or a link elsewhere): it is not used, and
// the packs go to a fresh private folder with a random name instead.
TEST(PackBaseDir, RefusesATemporaryFolderThatIsNotPrivate)
{
    const TEnvVar env("XDG_RUNTIME_DIR", std::nullopt);
    for (const char* kind : {"openToAll", "symlink"}) {
        SCOPED_TRACE(kind);
        QTemporaryDir temp;
        QTemporaryDir elsewhere;
        ASSERT_TRUE(temp.isValid() && elsewhere.isValid());
        const TEnvVar tmp("TMPDIR", QFile::encodeName(temp.path()));
        const QString taken = temp.path() + QStringLiteral("/ipcamfinder-") + QString::number(::geteuid());
        // The fallback name is taken in advance, either as a link to another folder or as a
        // directory with mode 0777; PackBaseDir() then returns empty.
        if (std::string_view(kind) == "symlink") {
            ASSERT_TRUE(QFile::link(elsewhere.path(), taken));
        } else {
            ASSERT_TRUE(QDir().mkdir(taken));
            ASSERT_EQ(::chmod(QFile::encodeName(taken).constData(), 0777), 0);
        }
        EXPECT_EQ(PackBaseDir(), QString());

        // With an empty base the store still works, from a randomly named private folder directly
        // in TMPDIR; nothing may be written through the link.
        TfrmStrRes store(PackBaseDir());
        EXPECT_TRUE(LangDir().startsWith(temp.path() + QLatin1Char('/')));
        EXPECT_FALSE(LangDir().startsWith(taken));
        EXPECT_EQ(Mode(LangDir()), 0700);
        EXPECT_EQ(GetText("IDS_ERROR"), QStringLiteral("Error"));
        EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    }
}

// Two more temporary folders stand for the program's folder and the user's folder, each able to
// hold option.ini.
class StartLanguage : public LangRuntime {
protected:
    void SetUp() override
    {
        LangRuntime::SetUp();
        ASSERT_TRUE(FProgram.isValid() && FUser.isValid());
    }
    // An empty argument writes no file to that folder; TOptionFile reads "option.ini" from both.
    TOptionFile Options(const QByteArray& programCopy, const QByteArray& userCopy)
    {
        if (!programCopy.isEmpty())
            WriteFile(FProgram.filePath("option.ini"), programCopy);
        if (!userCopy.isEmpty())
            WriteFile(FUser.filePath("option.ini"), userCopy);
        return TOptionFile(QStringLiteral("option.ini"), FProgram.path(), FUser.path());
    }
    QTemporaryDir FProgram;
    QTemporaryDir FUser;
};

TEST_F(StartLanguage, UsesTheSavedLanguageUnchanged)
{
    // In each case shown, ChooseStartLanguage returns false when a saved or system language is
    // used and true when it falls back to English; here the saved "jp" beats the system's "fr".
    EXPECT_FALSE(ChooseStartLanguage(Options("", "[Global]\r\nlan=jp\r\n"), "fr"));
    EXPECT_EQ(CurLang(), "jp");
    EXPECT_EQ(GetText("IDS_ERROR"), QString::fromUtf8("エラー"));

    // A code that names no pack is kept: messages are empty and the chooser is empty.
    EXPECT_FALSE(ChooseStartLanguage(Options("", "[global]\r\nLAN = zz\r\n"), "fr"));
    EXPECT_EQ(CurLang(), "zz");
    EXPECT_EQ(GetText("IDS_ERROR"), QString());
    EXPECT_TRUE(CurrentPackLanguages().empty());

    // Even a code that could reach outside the pack folder is kept, but names no file.
    EXPECT_FALSE(ChooseStartLanguage(Options("", "[Global]\r\nlan=../../en\r\n"), "fr"));
    EXPECT_EQ(CurLang(), "../../en");
    EXPECT_EQ(GetLangFileName(), QString());
    EXPECT_EQ(GetText("IDS_ERROR"), QString());
}

TEST_F(StartLanguage, APerUserChoiceOverridesTheProgramFolders)
{
    EXPECT_FALSE(ChooseStartLanguage(Options("[Global]\r\nlan=ru\r\n", ""), ""));
    EXPECT_EQ(CurLang(), "ru");
    // The user's file is read in preference to the program folder's file.
    EXPECT_FALSE(ChooseStartLanguage(Options("[Global]\r\nlan=ru\r\n", "[Global]\r\nlan=kr\r\n"), ""));
    EXPECT_EQ(CurLang(), "kr");
}

TEST_F(StartLanguage, FollowsTheSystemLanguageThenEnglish)
{
    EXPECT_FALSE(ChooseStartLanguage(Options("", ""), "spa"));
    EXPECT_EQ(CurLang(), "spa");
    // An empty saved value counts as unset, and with no system language the choice falls back to
    // English.
    EXPECT_TRUE(ChooseStartLanguage(Options("", "[Global]\r\nlan=\r\n"), ""));
    EXPECT_EQ(CurLang(), "en");
    // The system language's pack is deleted, so the choice falls back to English and the English
    // pack's file is reported.
    ASSERT_TRUE(QFile::remove(PackPath(LangDir(), "fr")));
    EXPECT_TRUE(ChooseStartLanguage(Options("", ""), "fr"));
    EXPECT_EQ(CurLang(), "en");
    EXPECT_EQ(GetLangFileName(), PackPath(LangDir(), "en"));
}

} // namespace
} // namespace ipcam
