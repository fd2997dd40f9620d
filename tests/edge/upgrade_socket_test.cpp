// The TCP upgrade end to end against a local device peer on loopback, with the device's pauses
// shortened; MD5 against RFC 1321's suite; the query encoding against Qt's.
#include "upgrade/qt/cancel_token.h"
#include "upgrade/qt/md5.h"
#include "upgrade/qt/socket_thread.h"
#include "upgrade/qt/upgrade_by_socket.h"
#include "upgrade/qt/upgrade_task.h"
#include "upgrade/transfer_messages.h"
#include "upgrade/upload_routes.h"

#include "core/pk2_fixture.h"
#include "peers/ctp_peer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <thread>

namespace ipcam {
namespace {

using test::PatternData;
using test::PeerAction;
using test::TCtpPeer;
using test::TPeerLog;
using test::TPeerScript;
using test::TPk2Fixture;

// Turns a 16-byte digest into 32 lowercase hex characters through QByteArray::toHex, so a result
// compares directly with the suite's digest strings.
std::string Hex(const std::array<std::uint8_t, 16>& d)
{
    return QByteArray(reinterpret_cast<const char*>(d.data()), 16).toHex().toStdString();
}

TEST(Md5, MatchesTheSuiteOfRfc1321)
{
    // Each pair is a message and its expected digest. The messages range from the empty text to an
    // 80-character one, so they cover messages shorter than one 64-byte MD5 block and messages
    // longer than one.
    const std::pair<std::string, std::string> suite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : suite) {
        SCOPED_TRACE(text);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
        // The one-shot Md5 call over the whole message.
        EXPECT_EQ(Hex(Md5(std::span(bytes, text.size()))), digest);
        // Fed block by block as the transfer feeds it, after a reset.
        TMd5Digest blocks;
        // Up to three bytes go in before the Reset. The result must not contain them, which shows
        // that Reset clears everything added before it. For the empty text the min gives a
        // zero-length span.
        blocks.Add(std::span(bytes, std::min<std::size_t>(3, text.size())));
        blocks.Reset();
        // Feeds 7-byte pieces, and the last piece holds what remains. For the 80-character text
        // that is eleven pieces of 7 and one of 3, and one piece crosses the 64-byte block
        // boundary.
        for (std::size_t at = 0; at < text.size(); at += 7)
            blocks.Add(std::span(bytes + at, std::min<std::size_t>(7, text.size() - at)));
        // Must equal the one-shot digest, so feeding in pieces may not change the result.
        EXPECT_EQ(Hex(blocks.Result()), digest);
    }
}

TEST(QueryEncoding, AgreesWithQt)
{
    // Every byte value, as Qt encodes bytes.
    std::string every;
    // Every value from 0 to 255, NUL and the high bytes included; std::string keeps the embedded
    // NUL.
    for (int b = 0; b < 256; ++b)
        every.push_back(static_cast<char>(b));
    // PercentEncode must give exactly what QByteArray::toPercentEncoding gives with its default
    // set of unreserved characters.
    EXPECT_EQ(PercentEncode(every), QByteArray::fromStdString(every).toPercentEncoding().toStdString());
    // Texts typed by a user, as Qt encodes a text for a URL (its UTF-8 bytes).
    for (const QString& value : {QStringLiteral("adm in&pwd=x#/+?%"), QStringLiteral("\u5BC6\u7801~._-"), QString()}) {
        // The texts are reserved characters mixed with a space, non-ASCII characters that become
        // multi-byte UTF-8, and a null QString.
        SCOPED_TRACE(value.toStdString());
        // toStdString yields UTF-8, the same bytes that QUrl::toPercentEncoding encodes, so both
        // sides see identical input.
        EXPECT_EQ(PercentEncode(value.toStdString()), QUrl::toPercentEncoding(value).toStdString());
    }
}

// The device's pauses shortened so that a test runs in well under a second; the answer wait
// stays long enough for a loaded machine.
TTransferTimings ShortTimings()
{
    TTransferTimings t;
    t.ConnectWaitMs = 50;
    t.AnswerWaitMs = 3000;
    t.ReceiveRetryMs = 20;
    t.BeforeTransferMs = 10;
    t.AfterTransferMs = 10;
    t.BeforeRestartCheckMs = 10;
    t.BetweenRestartAttemptsMs = 20;
    t.AfterRestartCheckMs = 10;
    // Three attempts is what the restart-check test counts on for its lower time bound: three
    // connect waits and two pauses between them.
    t.RestartAttempts = 3;
    return t;
}

// Listening on port 0 makes the OS pick a free loopback port. Closing the server again leaves a
// port where a connect is expected to be refused.
quint16 ClosedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// Each test gets its own temporary directory and timings it may change before Run. Progress
// records every progress callback in the order it came.
struct UpgradeFixture : ::testing::Test {
    QTemporaryDir Dir;
    TTransferTimings Timings = ShortTimings();
    std::vector<TUpgradeProgress> Progress;

    // A second Write with the default name overwrites the earlier fw.pk2. A failed open is
    // reported through EXPECT_TRUE, but the path is returned anyway.
    QString Write(const std::vector<std::uint8_t>& bytes, const QString& name = QStringLiteral("fw.pk2"))
    {
        const QString path = Dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        return path;
    }

    // The user and password carry a leading and trailing space and a tab. The peer's log expects
    // "admin" and "kepru", so the upgrade must trim both before logging in. The cancel token
    // defaults to a fresh one that is never cancelled.
    TSocketUpgradeResult Run(const QString& path, quint16 port, const TCancelToken& cancel = TCancelToken())
    {
        const TSocketUpgradeRequest request{path, QStringLiteral("127.0.0.1"), port, QStringLiteral(" admin "),
                                            QStringLiteral("kepru\t")};
        return UpgradeBySocket(request, Timings, cancel, [this](const TUpgradeProgress& p) { Progress.push_back(p); });
    }
};

// Wraps bytes in a QByteArray so they compare with the peer log's Data fields.
QByteArray Text(const std::vector<std::uint8_t>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

TEST_F(UpgradeFixture, DeviceTakesEveryEntryOfAPackageAndIsBackAfterwards)
{
    // The sizes 0, 1400, 1401 and 2800 give an empty file, exactly one block, one full block plus
    // a single byte, and exactly two blocks. These match the block lists checked below.
    const auto d0 = PatternData(0), d1400 = PatternData(1400, 3), d1401 = PatternData(1401, 5), d2800 = PatternData(2800, 7);
    // The count of 7 matches the entries: four files, one Other entry and two commands.
    const auto package = TPk2Fixture(7)
                             .File("empty.cfg", d0)
                             .File("one.bin", d1400)
                             .Other("XTRA", 5, 5) // passed over; the transfer goes on
                             .File("two.bin", d1401)
                             .Command("flash_eraseall /dev/mtd3")
                             .File(std::string("four.bin\0pad", 12), d2800)
                             .Command("reboot")
                             .Get();
    TCtpPeer peer;
    ASSERT_NE(peer.Port(), 0);
    const TSocketUpgradeResult result = Run(Write(package), peer.Port());
    EXPECT_TRUE(result.Ok) << TransferResultName(result.Code);
    // Three connections: control, transfer, and the restart check, which sends nothing and is
    // logged as "empty".
    ASSERT_TRUE(peer.WaitConnectionsEnded(3, 5000));
    const TPeerLog log = peer.Log();
    EXPECT_EQ(log.Mismatches, QStringList());
    EXPECT_EQ(log.Roles, (QStringList{"control", "transfer", "empty"}));
    EXPECT_EQ(log.ClientCloses, (QList<bool>{true, true, true}));
    EXPECT_EQ(log.User, "admin");
    EXPECT_EQ(log.Password, "kepru");
    // The control connection carries the login first and the leave-mode request second.
    EXPECT_EQ(log.ControlHeads, (QList<QByteArray>{"CMD cfgusr CTP/1.0", "CMD exit CTP/1.0"}));
    // Four files reach the peer; the XTRA entry never does.
    ASSERT_EQ(log.Files.size(), 4);
    const std::pair<const char*, const std::vector<std::uint8_t>*> files[] = {
        {"empty.cfg", &d0}, {"one.bin", &d1400}, {"two.bin", &d1401}, {"four.bin", &d2800}};
    // 1400-byte blocks with a shorter last one. The empty file has no blocks at all.
    const QList<QList<int>> blocks{{}, {1400}, {1400, 1}, {1400, 1400}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(files[i].first);
        EXPECT_EQ(log.Files[i].Name, files[i].first);
        EXPECT_EQ(log.Files[i].Data, Text(*files[i].second));
        EXPECT_EQ(log.Files[i].Blocks, blocks[i]);
        EXPECT_TRUE(log.Files[i].DigestChecked);
        EXPECT_TRUE(log.Files[i].DigestMatched);
    }
    // Commands reach the peer in package order. The heads that follow have these lengths: the
    // greeting "echo hello" is 10 bytes, "empty.cfg 0" is 11 and "one.bin 1400" is 12.
    EXPECT_EQ(log.Commands, (QList<QByteArray>{"flash_eraseall /dev/mtd3", "reboot"}));
    // The empty file has its header and its digest and no data message between them.
    EXPECT_EQ(log.TransferHeads.mid(0, 4), (QList<QByteArray>{"CMD 10", "FILE 11", "MD5 16", "FILE 12"}));

    // Progress: the phases in order, the bytes counting up to the package's size.
    ASSERT_FALSE(Progress.empty());
    EXPECT_EQ(Progress.front().Phase, UpgradePhase::Control);
    // The last report comes in the Restart phase, with Sent and Total both equal to the package's
    // byte count.
    EXPECT_EQ(Progress.back(), (TUpgradeProgress{UpgradePhase::Restart, package.size(), package.size()}));
    for (std::size_t i = 1; i < Progress.size(); ++i) {
        // Compares phases as ints, so it relies on the enum declaring the phases in the order they
        // run.
        EXPECT_GE(static_cast<int>(Progress[i].Phase), static_cast<int>(Progress[i - 1].Phase));
        if (Progress[i].Phase == Progress[i - 1].Phase) {
            // Within one phase, the byte count never goes down.
            EXPECT_GE(Progress[i].Sent, Progress[i - 1].Sent);
        }
    }
}

TEST_F(UpgradeFixture, ContinueKeepsTheSenderWaitingUntilOk)
{
    TPeerScript script;
    // Keys count the transfer messages on the connection. With 2000 bytes the messages are: 0
    // greeting, 1 file header, 2 a block of 1400, 3 a block of 600, 4 the digest.
    script.Actions[2] = PeerAction::Continue; // the first data block
    script.Actions[4] = PeerAction::Continue; // the digest
    TCtpPeer peer(script);
    const auto data = PatternData(2000);
    const TSocketUpgradeResult result = Run(Write(TPk2Fixture(1).File("a", data).Get()), peer.Port());
    EXPECT_TRUE(result.Ok) << TransferResultName(result.Code);
    ASSERT_TRUE(peer.WaitConnectionsEnded(3, 5000));
    EXPECT_EQ(peer.Log().Mismatches, QStringList());
    // value(0) yields an empty default file when none was logged, so a missing file fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(peer.Log().Files.value(0).Data, Text(data));
}

TEST_F(UpgradeFixture, ContinueAndOkThatArriveBetweenTwoReceivesAreReadToTheOk)
{
    // The peer answers Continue and then OK 40 ms later, far inside the 600 ms retry. Both answers
    // can sit in one receive, and the sender must read on to the OK rather than wait for another
    // answer.
    Timings.ReceiveRetryMs = 600; // the device's answers come faster than the sender looks
    TPeerScript script;
    script.Actions[2] = PeerAction::Continue;
    script.ContinueGapMs = 40;
    TCtpPeer peer(script);
    QElapsedTimer clock;
    clock.start();
    const TSocketUpgradeResult result = Run(Write(TPk2Fixture(1).File("a", PatternData(2000)).Get()), peer.Port());
    EXPECT_TRUE(result.Ok) << TransferResultName(result.Code);
    // A generous bound that only catches a sender stuck waiting for an answer already in its
    // buffer.
    EXPECT_LT(clock.elapsed(), 20000);
}

TEST_F(UpgradeFixture, AnswerOtherThanOkFailsTheTransferAndNothingMoreIsSent)
{
    struct Case {
        const char* name;
        PeerAction action;
        int at; // transfer message: 0 greeting, 1 file header, 2 and 3 data, 4 digest, 5 command
        TransferResult code;
    };
    // Each case puts one answer at one transfer message. A Continue that ends in 0 counts as a
    // refusal, and a connection dropped without an answer is reported as Closed.
    const Case cases[] = {
        {"refusal of the second block", PeerAction::Refuse, 3, TransferResult::Refused},
        {"refusal of the greeting", PeerAction::Refuse, 0, TransferResult::Refused},
        {"refusal of the digest", PeerAction::Refuse, 4, TransferResult::Refused},
        {"Continue ending with 0", PeerAction::ContinueEnded, 2, TransferResult::Refused},
        {"not a REPLY", PeerAction::NotReply, 1, TransferResult::NotReply},
        {"dropped connection", PeerAction::Drop, 3, TransferResult::Closed},
    };
    // A two-entry package, one 2000-byte file in two blocks and one command, so messages 0 to 5
    // all exist.
    const auto package = TPk2Fixture(2).File("a", PatternData(2000)).Command("reboot").Get();
    const QString path = Write(package);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPeerScript script;
        script.Actions[c.at] = c.action;
        TCtpPeer peer(script);
        Progress.clear();
        const TSocketUpgradeResult result = Run(path, peer.Port());
        EXPECT_FALSE(result.Ok);
        EXPECT_EQ(result.Phase, UpgradePhase::Transfer);
        EXPECT_EQ(result.Code, c.code);
        EXPECT_EQ(result.ReasonKey, ""); // the transfer phase has no reason text
        // Two connections only: a failed transfer never opens the restart-check connection.
        ASSERT_TRUE(peer.WaitConnectionsEnded(2, 5000));
        const TPeerLog log = peer.Log();
        EXPECT_EQ(log.Roles, (QStringList{"control", "transfer"})); // no restart check
        EXPECT_EQ(log.TransferHeads.size(), c.at + 1);              // the failing message was the last
        // Progress never reaches the Restart phase after a failed transfer.
        EXPECT_NE(Progress.back().Phase, UpgradePhase::Restart);
    }
}

TEST_F(UpgradeFixture, SilenceEndsTheWaitAfterTheAnswerWait)
{
    Timings.AnswerWaitMs = 400; // 8 s on a device
    TPeerScript script;
    // The peer never answers the first data block.
    script.Actions[2] = PeerAction::Silent;
    TCtpPeer peer(script);
    QElapsedTimer clock;
    clock.start();
    const TSocketUpgradeResult result = Run(Write(TPk2Fixture(1).File("a", PatternData(3000)).Get()), peer.Port());
    EXPECT_EQ(result.Code, TransferResult::NoAnswer);
    EXPECT_EQ(result.Phase, UpgradePhase::Transfer);
    // The wait lasts at least the answer wait before it gives up.
    EXPECT_GE(clock.elapsed(), 400);
    EXPECT_LT(clock.elapsed(), 20000); // a generous bound that only catches a hang
    ASSERT_TRUE(peer.WaitConnectionsEnded(2, 5000));
    // Greeting, file header and the first block; nothing is sent after the unanswered block.
    EXPECT_EQ(peer.Log().TransferHeads.size(), 3);
}

TEST_F(UpgradeFixture, ControlPhaseFailuresNameTheirStep)
{
    struct Case {
        const char* name;
        TPeerScript script;
        const char* reason;
    };
    TPeerScript refusedLogin;
    // A status line other than the script's default answer; the client reports it as an access
    // error.
    refusedLogin.LoginAnswer = "CTP/1.0 401 Unauthorized\r\n";
    TPeerScript silentLogin;
    // The peer logs the login but never answers. This ends with the same reason key as a refused
    // login.
    silentLogin.SilentControl = true;
    TPeerScript refusedLeave;
    refusedLeave.LeaveAnswer = "CTP/1.0 500 Busy\r\n";
    const Case cases[] = {
        {"login refused", refusedLogin, "IDS_ERRACCESS"},
        {"login unanswered", silentLogin, "IDS_ERRACCESS"},
        {"leave mode refused", refusedLeave, "IDS_EXITCURMODE"},
    };
    // A short answer wait so the silent-login case ends quickly.
    Timings.AnswerWaitMs = 300;
    // A package with zero entries; the control phase fails before it matters.
    const QString path = Write(TPk2Fixture(0).Get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCtpPeer peer(c.script);
        const TSocketUpgradeResult result = Run(path, peer.Port());
        EXPECT_FALSE(result.Ok);
        EXPECT_EQ(result.Phase, UpgradePhase::Control);
        EXPECT_EQ(result.ReasonKey, c.reason);
        ASSERT_TRUE(peer.WaitConnectionsEnded(1, 5000));
        // Only the control connection was opened; a failed control phase opens no transfer.
        EXPECT_EQ(peer.Log().Roles, QStringList{"control"});
    }
    // A refused connection gets its own reason key and code, distinct from a login failure.
    const TSocketUpgradeResult closed = Run(path, ClosedPort());
    EXPECT_EQ(closed.ReasonKey, "IDS_CANTCONNECT");
    EXPECT_EQ(closed.Code, TransferResult::ConnectFailed);
}

TEST_F(UpgradeFixture, UnusablePackagesFailBeforeAnyConnection)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> package;
        const char* reason;
    };
    // Each case is rejected while the package is checked, in the Control phase, with the reason
    // key listed.
    const Case cases[] = {
        {"27 bytes", TPk2Fixture(0).CutTo(27).Get(), "IDS_ERRFILE"},
        {"PK2 and a nonzero byte", TPk2Fixture(0, "PK2\x01").Get(), "IDS_ERRFILE"},
        {"ends inside a file's data", TPk2Fixture(1).File("a", PatternData(3000)).CutTo(28 + 24 + 9 + 2000).Get(), "IDS_PKGCUT"},
        {"name of 256 bytes", TPk2Fixture(1).File(std::string(256, 'n'), PatternData(4)).Get(), "IDS_PKGNAMETOOLONG"},
        {"command over 2,048 bytes", TPk2Fixture(1).Command(std::string(2039, 'c')).Get(), "IDS_PKGCMDTOOLONG"},
        {"negative count", TPk2Fixture(-1).Get(), "IDS_ERRFILE"},
    };
    // One peer serves every case. Since nothing should connect, its log must stay empty, which is
    // checked at the end.
    TCtpPeer peer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TSocketUpgradeResult result = Run(Write(c.package), peer.Port());
        EXPECT_FALSE(result.Ok);
        EXPECT_EQ(result.Phase, UpgradePhase::Control);
        EXPECT_EQ(result.ReasonKey, c.reason);
    }
    // A file that does not exist gets the same reason key as an unreadable package.
    const TSocketUpgradeResult missing = Run(Dir.filePath(QStringLiteral("none.pk2")), peer.Port());
    EXPECT_EQ(missing.ReasonKey, "IDS_ERRFILE");
    // A login that would not fit into the send buffer is refused before the connection too.
    const TSocketUpgradeRequest longLogin{Write(TPk2Fixture(0).Get()), QStringLiteral("127.0.0.1"), peer.Port(),
                                          QString(2100, QLatin1Char('u')), QString()};
    // A user name of 2100 characters.
    EXPECT_EQ(UpgradeBySocket(longLogin, Timings, TCancelToken()).ReasonKey, "IDS_LOGINTOOLONG");
    // Gives a stray connection time to show up in the peer's log before checking that none came.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(peer.Log().Roles.isEmpty());
}

TEST_F(UpgradeFixture, EmptyPackageSendsOnlyTheGreeting)
{
    TCtpPeer peer;
    const TSocketUpgradeResult result = Run(Write(TPk2Fixture(0).Get()), peer.Port());
    EXPECT_TRUE(result.Ok);
    ASSERT_TRUE(peer.WaitConnectionsEnded(3, 5000));
    EXPECT_EQ(peer.Log().TransferHeads, QList<QByteArray>{"CMD 10"});
}

TEST_F(UpgradeFixture, DeviceThatDoesNotComeBackFailsTheRestartCheck)
{
    TPeerScript script;
    // The peer closes its server once the transfer connection ends, so every restart-check connect
    // is refused.
    script.CloseAfterTransfer = true;
    TCtpPeer peer(script);
    QElapsedTimer clock;
    clock.start();
    const TSocketUpgradeResult result = Run(Write(TPk2Fixture(1).Command("reboot").Get()), peer.Port());
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Phase, UpgradePhase::Restart);
    // A failed restart check reports ConnectFailed in the Restart phase and has no reason key.
    EXPECT_EQ(result.Code, TransferResult::ConnectFailed);
    EXPECT_EQ(result.ReasonKey, "");
    // Three attempts of a connect wait each, two pauses between them.
    EXPECT_GE(clock.elapsed(), 3 * Timings.ConnectWaitMs + 2 * Timings.BetweenRestartAttemptsMs);
    // The reboot command was still delivered before the device went away.
    EXPECT_EQ(peer.Log().Commands, QList<QByteArray>{"reboot"});
}

TEST(SocketThread, ConnectSucceedsOnlyWhenTheConnectionCompleted)
{
    TTransferTimings timings = ShortTimings();
    // A connect wait long enough that the elapsed-time check can tell a kept wait from an early
    // return.
    timings.ConnectWaitMs = 150;
    const TCancelToken cancel;
    // A refused connection shows up after the connect call as a socket error; it must not count.
    TSocketThread closed(QStringLiteral("127.0.0.1"), ClosedPort(), timings, cancel);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(closed.Connect(), TransferResult::ConnectFailed);
    EXPECT_GE(clock.elapsed(), 140); // the wait is kept
    EXPECT_FALSE(closed.Connected());

    // An address with three parts is rejected as BadAddress rather than tried.
    TSocketThread bad(QStringLiteral("127.0.0"), 80, timings, cancel);
    EXPECT_EQ(bad.Connect(), TransferResult::BadAddress);

    TCtpPeer peer;
    TSocketThread open(QStringLiteral("127.0.0.1"), peer.Port(), timings, cancel);
    EXPECT_EQ(open.Connect(), TransferResult::Ok);
    EXPECT_TRUE(open.Connected());
}

TEST(SocketThread, PackageEndingInsideAFilesDataFailsWithoutLooping)
{
    // The file changed after the check: the transfer itself meets the cut.
    const auto package = TPk2Fixture(1).File("a", PatternData(3000)).CutTo(28 + 24 + 9 + 2000).Get();
    // The reader walks the in-memory bytes and feeds the digest as it reads.
    TMemorySource source(package);
    TMd5Digest digest;
    TPackageReader reader(source, digest);
    // ReadHeader returns the entry count, which is 1 here.
    ASSERT_EQ(reader.ReadHeader(), 1);
    TCtpPeer peer;
    const TCancelToken cancel;
    TSocketThread link(QStringLiteral("127.0.0.1"), peer.Port(), ShortTimings(), cancel);
    ASSERT_EQ(link.Connect(), TransferResult::Ok);
    // The greeting goes first, because the peer treats the first CMD on a connection as the
    // greeting.
    link.SetMessage(GreetingMessage());
    ASSERT_EQ(link.SendMessage().Result, TransferResult::Ok);
    int sent = 0;
    // The callback counts each message sent.
    EXPECT_EQ(link.SendEntry(reader, [&](std::uint64_t) { ++sent; }), TransferResult::PackageCut);
    EXPECT_EQ(sent, 2); // the file header and the first block; the short block is not sent
    link.CloseSocket();
    ASSERT_TRUE(peer.WaitConnectionsEnded(1, 5000));
    // "FILE 6" is the 6-byte header "a 3000".
    EXPECT_EQ(peer.Log().TransferHeads, (QList<QByteArray>{"CMD 10", "FILE 6", "DATA 1400"}));
}

TEST_F(UpgradeFixture, CancelEndsAWaitAndClosesTheConnection)
{
    struct Case {
        const char* name;
        TPeerScript script;
        int cancelAfterMs;
    };
    TPeerScript silent;
    silent.Actions[2] = PeerAction::Silent;
    TPeerScript continuing; // Continue for far longer than the test
    continuing.Actions[2] = PeerAction::Continue;
    // 1000 Continues 100 ms apart would last about 100 s, so only the cancel can end the wait.
    continuing.ContinueCount = 1000;
    continuing.ContinueGapMs = 100;
    // The cancel comes at 300 ms in one case and 500 ms in the other, while the device keeps the
    // sender waiting.
    const Case cases[] = {{"while the device is silent", silent, 300}, {"while the device says Continue", continuing, 500}};
    // An answer wait of 60 s, so a timeout cannot end the wait within the bound checked below.
    Timings.AnswerWaitMs = 60000;
    const QString path = Write(TPk2Fixture(1).File("a", PatternData(3000)).Get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCtpPeer peer(c.script);
        TCancelToken cancel;
        // Cancels from another thread while Run blocks this one.
        std::thread canceller([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(c.cancelAfterMs));
            cancel.Cancel();
        });
        QElapsedTimer clock;
        clock.start();
        const TSocketUpgradeResult result = Run(path, peer.Port(), cancel);
        const qint64 took = clock.elapsed();
        // Joined before the next iteration, because the thread refers to this iteration's token
        // and case.
        canceller.join();
        EXPECT_FALSE(result.Ok);
        EXPECT_TRUE(result.Cancelled);
        EXPECT_EQ(result.Code, TransferResult::Cancelled);
        // The run must end within 3 s of the cancel.
        EXPECT_LT(took, c.cancelAfterMs + 3000);
        ASSERT_TRUE(peer.WaitConnectionsEnded(2, 5000)); // the transfer connection was closed by the client
        // Entry 1 is the transfer connection; it must have been closed by the client.
        EXPECT_EQ(peer.Log().ClientCloses.value(1), true);
    }

    // A pause of the device's length ends at once too.
    Timings.BeforeRestartCheckMs = 60000;
    TCtpPeer peer;
    TCancelToken cancel;
    std::thread canceller;
    Progress.clear();
    // A file name of its own, so fw.pk2 written above stays as it is.
    const TSocketUpgradeRequest request{Write(TPk2Fixture(0).Get(), "empty.pk2"), QStringLiteral("127.0.0.1"), peer.Port(),
                                        QStringLiteral("admin"), QString()};
    QElapsedTimer clock;
    clock.start();
    // The callback starts the canceller on the first Restart report. The joinable check keeps it
    // to a single thread.
    const TSocketUpgradeResult result = UpgradeBySocket(request, Timings, cancel, [&](const TUpgradeProgress& p) {
        if (p.Phase == UpgradePhase::Restart && !canceller.joinable())
            canceller = std::thread([&cancel] { cancel.Cancel(); });
    });
    canceller.join();
    EXPECT_TRUE(result.Cancelled);
    EXPECT_EQ(result.Phase, UpgradePhase::Restart);
    // Far below the 60 s pause, so the cancel ended the pause early.
    EXPECT_LT(clock.elapsed(), 5000);
}

// The upgrade task's request for the TCP route to the peer on loopback.
TUpgradeRequest CtpRequest(const QString& package, quint16 port, const QString& password)
{
    TUpgradeRequest request;
    // This family selects the TCP route, which the task test sees as UpgradeRoute::Socket.
    request.Family = DeviceFamily::dfCTP;
    request.FilePath = package;
    request.Address = QStringLiteral("127.0.0.1");
    request.Port = port;
    request.User = QStringLiteral("admin");
    request.Password = password;
    return request;
}

TEST_F(UpgradeFixture, TaskRunsOffTheEventLoopAndSignalsProgressAndTheEnd)
{
    TCtpPeer peer;
    // 20000 bytes go out as fourteen blocks of 1400 and one of 400.
    TUpgradeTask task(CtpRequest(Write(TPk2Fixture(1).File("a", PatternData(20000)).Get()), peer.Port(),
                                 QStringLiteral("kepru")),
                      TUpgradeSettings{.Timings = Timings});
    QSignalSpy progress(&task, &TUpgradeTask::Progress);
    QSignalSpy finished(&task, &TUpgradeTask::Finished);
    int ticks = 0;
    // The ticker runs on this thread's event loop. QSignalSpy::wait turns that loop, so ticks
    // above zero show that Start did not block it.
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(5);
    task.Start();
    // The task reports running right after Start returns.
    EXPECT_TRUE(task.Running());
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(task.Result().Route, UpgradeRoute::Socket);
    EXPECT_EQ(task.Result().Outcome, UpgradeOutcome::Success);
    EXPECT_TRUE(task.Result().Socket.Ok);
    EXPECT_GT(ticks, 0); // the event loop kept turning
    ASSERT_GE(progress.size(), 3);
    // The signal's first argument carries the TUpgradeProgress inside a QVariant.
    const auto last = progress.last().first().value<TUpgradeProgress>();
    EXPECT_EQ(last.Phase, UpgradePhase::Restart);
    EXPECT_EQ(last.Sent, last.Total);
}

TEST_F(UpgradeFixture, TaskDestroyedWhileRunningCancelsAndWaits)
{
    TPeerScript script;
    // The peer never answers the greeting, so the transfer waits for up to 60 s.
    script.Actions[0] = PeerAction::Silent;
    TCtpPeer peer(script);
    Timings.AnswerWaitMs = 60000;
    QElapsedTimer clock;
    clock.start();
    {
        TUpgradeTask task(CtpRequest(Write(TPk2Fixture(0).Get()), peer.Port(), QString()),
                          TUpgradeSettings{.Timings = Timings});
        task.Start();
        // The control connection has ended, which means the transfer phase has begun.
        ASSERT_TRUE(peer.WaitConnectionsEnded(1, 5000)); // the control phase is over
        // Gives the transfer time to reach its wait for the greeting's answer.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Destroying the running task cancels it and returns long before the 60 s answer wait.
    EXPECT_LT(clock.elapsed(), 10000);
}

} // namespace
} // namespace ipcam
