/*
 * Checks TOptionFile, which reads an ini file from a per-user folder over a program folder over
 * built-in defaults and writes only the per-user copy. The fixture owns two temporary folders, and
 * Make builds a new object each time, because an object fixes at creation which program-folder
 * copy it reads. Files are written raw with CRLF lines, so exact byte comparisons show how writes
 * keep and change the layout.
 */
#include "ui/lang/qt/option_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ipcam {
namespace {

class OptionFile : public ::testing::Test {
protected:
    // Both temporary folders must exist, or the paths below would point nowhere.
    void SetUp() override { ASSERT_TRUE(FProgram.isValid() && FUser.isValid()); }

    // Truncates before writing, so each call replaces the whole file; a failed open stops only
    // this helper.
    static void Write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        // A missing or unreadable file reads as an empty array.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString ProgramCopy() const { return FProgram.filePath("option.ini"); }
    QString UserCopy() const { return FUser.filePath("option.ini"); }
    TOptionFile Make() const { return TOptionFile(QStringLiteral("option.ini"), FProgram.path(), FUser.path()); }

    QTemporaryDir FProgram;
    QTemporaryDir FUser;
};

// "global"/"LAN" still finds "Global"/"lan", so section and key match without regard to case; a
// user copy without the key falls back to the program copy, and " lan = ru " reads as "ru" with
// the spaces trimmed.
TEST_F(OptionFile, PerUserValueBeatsProgramFolderValueBeatsDefault)
{
    EXPECT_EQ(Make().ReadString("Global", "lan", QStringLiteral("def")), QStringLiteral("def"));
    Write(ProgramCopy(), "[Global]\r\nlan=fr\r\n");
    EXPECT_EQ(Make().ReadString("global", "LAN", QStringLiteral("def")), QStringLiteral("fr"));
    Write(UserCopy(), "[Global]\r\nother=1\r\n");
    EXPECT_EQ(Make().ReadString("Global", "lan", QStringLiteral("def")), QStringLiteral("fr"));
    Write(UserCopy(), "[GLOBAL]\r\n lan = ru \r\n");
    EXPECT_EQ(Make().ReadString("Global", "lan", QStringLiteral("def")), QStringLiteral("ru"));
}

// The program copy written after `options` was created stays unseen by it; only a new object reads
// "fr".
TEST_F(OptionFile, TakesTheProgramFolderCopyOnlyWhenItExistedAtCreation)
{
    const TOptionFile options = Make();
    EXPECT_TRUE(options.DefaultIniPath().isEmpty());
    Write(ProgramCopy(), "[Global]\r\nlan=fr\r\n");
    EXPECT_EQ(options.Lan(), QString());
    EXPECT_EQ(Make().Lan(), QStringLiteral("fr"));
}

// The first write creates the user copy in the same CRLF form; the second rewrites the value in
// place, keeping the other key, the key order and the other section.
TEST_F(OptionFile, WritesThePerUserCopyOnly)
{
    Write(ProgramCopy(), "[Global]\r\nlan=fr\r\n");
    TOptionFile options = Make();
    ASSERT_TRUE(options.WriteString("Global", "lan", QStringLiteral("kr")));
    EXPECT_EQ(Read(ProgramCopy()), QByteArray("[Global]\r\nlan=fr\r\n"));
    EXPECT_EQ(Read(UserCopy()), QByteArray("[Global]\r\nlan=kr\r\n"));
    EXPECT_EQ(options.Lan(), QStringLiteral("kr"));

    Write(UserCopy(), "[Global]\r\nDefaultUser=root\r\nlan=kr\r\n[Other]\r\nx=1\r\n");
    ASSERT_TRUE(options.WriteString("Global", "lan", QStringLiteral("en")));
    EXPECT_EQ(Read(UserCopy()), QByteArray("[Global]\r\nDefaultUser=root\r\nlan=en\r\n[Other]\r\nx=1\r\n"));
}

// The values combine key by key: the DDNS values come from the program copy and the account from
// the user copy.
TEST_F(OptionFile, GivesTheBuiltInDefaultsUnlessTheFileSetsThem)
{
    const TOptionFile bare = Make();
    EXPECT_EQ(bare.DefaultUser(), QStringLiteral("admin"));
    EXPECT_EQ(bare.DefaultPassword(), QStringLiteral("kepru"));
    EXPECT_EQ(bare.DdnsHostLabel(), QStringLiteral("www"));
    EXPECT_TRUE(bare.DdnsDomainSuffix().startsWith(QLatin1Char('.')));
    EXPECT_EQ(bare.Lan(), QString());

    Write(ProgramCopy(), "[Global]\r\nDdnsHostLabel=ddns\r\nDdnsDomainSuffix=.cams.example.org\r\n");
    Write(UserCopy(), "[Global]\r\nDefaultUser=installer\r\nDefaultPassword=s3cret\r\n");
    const TOptionFile set = Make();
    EXPECT_EQ(set.DefaultUser(), QStringLiteral("installer"));
    EXPECT_EQ(set.DefaultPassword(), QStringLiteral("s3cret"));
    EXPECT_EQ(set.DdnsHostLabel(), QStringLiteral("ddns"));
    EXPECT_EQ(set.DdnsDomainSuffix(), QStringLiteral(".cams.example.org"));
}

// Only a value that trims to exactly "1" turns the search on, so "10", "yes" and an empty value
// leave it off.
TEST_F(OptionFile, OnvifSearchIsOffUnlessSetToOneAndIsSavedPerUser)
{
    EXPECT_FALSE(Make().Onvif());
    const struct {
        QByteArray Line;
        bool On;
    } cases[] = {{"Onvif=1", true}, {"Onvif= 1 ", true}, {"Onvif=0", false}, {"Onvif=yes", false},
                 {"Onvif=", false}, {"Onvif=10", false}};
    for (const auto& c : cases) {
        Write(ProgramCopy(), "[Global]\r\n" + c.Line + "\r\n");
        EXPECT_EQ(Make().Onvif(), c.On) << c.Line.constData();
    }
    Write(ProgramCopy(), "[Global]\r\nOnvif=1\r\n");
    TOptionFile options = Make();
    ASSERT_TRUE(options.SetOnvif(false));
    EXPECT_FALSE(options.Onvif());
    // The change lands in the user copy alone, and because that copy wins, a new object later
    // reads the saved value.
    EXPECT_EQ(Read(UserCopy()), QByteArray("[Global]\r\nOnvif=0\r\n"));
    EXPECT_EQ(Read(ProgramCopy()), QByteArray("[Global]\r\nOnvif=1\r\n"));
    ASSERT_TRUE(options.SetOnvif(true));
    EXPECT_TRUE(Make().Onvif());
}

// An empty user folder makes the program-folder copy the one that is written.
TEST_F(OptionFile, UsesTheProgramFolderWhenThereIsNoUserFolder)
{
    TOptionFile options(QStringLiteral("option.ini"), FProgram.path(), QString());
    EXPECT_EQ(options.UserIniPath(), ProgramCopy());
    ASSERT_TRUE(options.WriteString("Global", "lan", QStringLiteral("cn")));
    EXPECT_EQ(Read(ProgramCopy()), QByteArray("[Global]\r\nlan=cn\r\n"));
}

} // namespace
} // namespace ipcam
