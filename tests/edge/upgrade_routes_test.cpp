// The HTTP upgrade routes against the tests' HTTP peer on loopback: where each route posts, with
// which headers, credentials and part, the bytes the peer reads back from the body with its own
// multipart reader, the files refused before anything is sent, failures and cancel; and the task
// that runs a route off the event loop.
#include "upgrade/qt/upgrade_task.h"

#include "cgi/qt/t352_series.h"

#include "http_peer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace ipcam {
namespace {

using test::PeerBehaviour;
using test::THttpPeer;
using test::TPeerAnswer;
using test::TPeerRequest;

// The MO_I route checks the head of the file: system firmware must start with kSystemMagic and web
// firmware with kWebMagic. The other routes take any head, such as "ABCD" or "WXYZ".
const QByteArray kSystemMagic = "BNEG";
const QByteArray kWebMagic("\xBD\x9A\x0C\x44", 4);
// The Accept header that the 6801, uiv2 and camera-series routes send.
const QByteArray kCameraAccept = "image/gif, image/jpeg, image/pjpeg, image/pjpeg, application/x-shockwave-flash, */*";

// Settings.Series points at the fixture's series, so camera-series routes use its upload port and
// timeout. Progress holds the reports of the latest Run.
struct RoutesFixture : ::testing::Test {
    THttpPeer Camera;
    THttpPeer UploadPort; // the camera-series port 8600, elsewhere here
    QTemporaryDir Dir;
    std::unique_ptr<TT352Series> Series;
    TUpgradeSettings Settings;
    std::vector<TUpgradeProgress> Progress;

    void SetUp() override
    {
        for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
            qunsetenv(name);
        ASSERT_TRUE(Camera.Listen());
        ASSERT_TRUE(UploadPort.Listen());
        ASSERT_TRUE(Dir.isValid());
        TT352Settings series;
        series.UploadPort = UploadPort.Port();
        series.UploadTimeoutMs = 5000;
        Series = std::make_unique<TT352Series>(series);
        Settings.HttpTimeoutMs = 5000;
        Settings.Series = Series.get();
    }

    // A file that starts with `head` and goes on with `size` bytes of every value.
    QString File(const char* name, const QByteArray& head, qsizetype size = 300000)
    {
        QByteArray bytes = head;
        // A fixed seed gives the same bytes on every run.
        QRandomGenerator random(11);
        for (qsizetype i = 0; i < size; ++i)
            bytes.append(static_cast<char>(random.bounded(256)));
        const QString path = Dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Reads a file back for comparing with the part the peer decoded; a file that cannot be opened
    // gives an empty array.
    static QByteArray Contents(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The account holds a space, "&" and "#". They appear percent-encoded in query targets and raw
    // in Basic credentials.
    TUpgradeRequest Request(DeviceFamily family, FirmwareKind kind, const QString& path, quint16 port = 0) const
    {
        return TUpgradeRequest{family,
                               kind,
                               path,
                               QStringLiteral("127.0.0.1"),
                               port ? port : Camera.Port(),
                               QStringLiteral("ad min"),
                               QStringLiteral("p&w#")};
    }
    // Runs the route on this thread until it ends, clearing the reports of the previous Run and
    // recording each new one.
    TUpgradeResult Run(const TUpgradeRequest& request, const TCancelToken& cancel = TCancelToken())
    {
        Progress.clear();
        return UpgradeDevice(request, Settings, cancel, [this](const TUpgradeProgress& p) { Progress.push_back(p); });
    }
    // Requests on both peers together, for checking that nothing at all was sent.
    std::size_t Requests() const { return Camera.RequestCount() + UploadPort.RequestCount(); }
    void Clear()
    {
        Camera.ClearRequests();
        UploadPort.ClearRequests();
    }
};

TEST_F(RoutesFixture, EachRoutePostsTheFileWhereItsFamilyTakesIt)
{
    struct Case {
        const char* name;
        DeviceFamily family;
        FirmwareKind kind;
        QByteArray head;
        const char* statusPage; // the camera series' version; nullptr: not asked
        bool toUploadPort;
        QByteArray target;
        QByteArray authorization; // empty: none may be sent
        QByteArray accept;
        QByteArray acceptEncoding; // empty: the HTTP client's own
        QByteArray partType;
    };
    const QByteArray basic = "Basic " + QByteArray("ad min:p&w#").toBase64();
    // MO_I puts the account in user and pwd and sends no Authorization header. 6801 posts under
    // /cgi-bin/ with the account in a Basic header only. uiv2 and the camera series use loginuse
    // and loginpas plus a Basic header, and send to the upload port only for the later version.
    const Case cases[] = {
        {"MO_I system", DeviceFamily::dfMOI, FirmwareKind::System, kSystemMagic, nullptr, false,
         "/upgrade_firmware.cgi?user=ad%20min&pwd=p%26w%23&next_url=reboot.htm", {}, "text/html, */*", {},
         "application/octet-stream"},
        {"MO_I web", DeviceFamily::dfMOI, FirmwareKind::WebUI, kWebMagic, nullptr, false,
         "/upgrade_htmls.cgi?user=ad%20min&pwd=p%26w%23&next_url=reboot.htm", {}, "text/html, */*", {},
         "application/octet-stream"},
        {"6801 system", DeviceFamily::dfBin6801, FirmwareKind::System, "ABCD", nullptr, false,
         "/cgi-bin/upgrade_firmware.cgi?next_url=reboot.htm", basic, kCameraAccept, "gzip,deflate",
         "application/x-zip-compressed"},
        {"6801 web", DeviceFamily::dfBin6801, FirmwareKind::WebUI, kSystemMagic, nullptr, false,
         "/cgi-bin/upgrade_htmls.cgi?next_url=reboot.htm", basic, kCameraAccept, "gzip,deflate",
         "application/x-zip-compressed"},
        {"uiv2 system, earlier firmware", DeviceFamily::dfUiv2, FirmwareKind::System, "WXYZ",
         "var sys_ver=\"48.2.0.120\";\r\n", false, "/upgrade_firmware.cgi?loginuse=ad%20min&loginpas=p%26w%23", basic,
         kCameraAccept, "gzip,deflate", "application/x-zip-compressed"},
        {"camera series web, later firmware", DeviceFamily::dfT352, FirmwareKind::WebUI, "WXYZ",
         "var sys_ver=\"48.3.0.1\";\r\n", true, "/upgrade_htmls.cgi?loginuse=ad%20min&loginpas=p%26w%23", basic,
         kCameraAccept, "gzip,deflate", "application/x-zip-compressed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = File("fw.bin", c.head);
        Clear();
        // The fallback answers any path without its own answer, so every upload page gets this
        // reply.
        Camera.Fallback = {200, "<html>reboot</html>"};
        UploadPort.Fallback = {200, "<html>reboot</html>"};
        if (c.statusPage)
            Camera.On("/get_status.cgi", {200, c.statusPage});
        // Blanks around the typed path go.
        const TUpgradeResult result = Run(Request(c.family, c.kind, QStringLiteral("  ") + path + QStringLiteral(" ")));
        // On failure, DetailKey is printed next to the outcome.
        EXPECT_EQ(result.Outcome, UpgradeOutcome::Success) << result.DetailKey;
        EXPECT_EQ(result.Route, RouteFor(c.family));
        EXPECT_FALSE(result.Cancelled);

        THttpPeer& target = c.toUploadPort ? UploadPort : Camera;
        const std::vector<TPeerRequest> requests = target.Requests();
        ASSERT_FALSE(requests.empty());
        const TPeerRequest& post = requests.back();
        EXPECT_EQ(post.Method, "POST");
        EXPECT_EQ(post.Target, c.target);
        EXPECT_EQ(post.Header("Authorization"), c.authorization);
        EXPECT_EQ(post.Header("Accept"), c.accept);
        if (!c.acceptEncoding.isEmpty()) {
            EXPECT_EQ(post.Header("Accept-Encoding"), c.acceptEncoding);
        }
        const auto parts = test::ReadFormData(post.Header("Content-Type"), post.Body);
        ASSERT_TRUE(parts.has_value());
        ASSERT_EQ(parts->size(), 1u);
        EXPECT_EQ(test::HeaderParameter(parts->front().Header("Content-Disposition"), "name"), "file");
        EXPECT_EQ(parts->front().Header("Content-Type"), c.partType);
        EXPECT_TRUE(parts->front().Content == Contents(path));
        // Routes that read the status page send it first, with the account as user and pwd. The
        // other routes send exactly one request, the upload.
        if (c.statusPage) {
            EXPECT_EQ(Camera.Requests().front().Target, "/get_status.cgi?user=ad%20min&pwd=p%26w%23");
        } else {
            EXPECT_EQ(Requests(), 1u);
        }

        // Progress: checking, then the body counting up to its size, then the wait for the answer.
        ASSERT_GE(Progress.size(), 3u);
        EXPECT_EQ(Progress.front().Phase, UpgradePhase::Control);
        // The last report is the wait for the answer, with Sent and Total both equal to the body's
        // full size, multipart framing included.
        EXPECT_EQ(Progress.back(), (TUpgradeProgress{UpgradePhase::Answer, static_cast<std::uint64_t>(post.Body.size()),
                                                     static_cast<std::uint64_t>(post.Body.size())}));
        // Phases are compared through their int values, so this relies on UpgradePhase's values
        // rising in the order the phases come. Within one phase, Sent must never drop.
        for (std::size_t i = 1; i < Progress.size(); ++i) {
            EXPECT_GE(static_cast<int>(Progress[i].Phase), static_cast<int>(Progress[i - 1].Phase));
            if (Progress[i].Phase == Progress[i - 1].Phase) {
                EXPECT_GE(Progress[i].Sent, Progress[i - 1].Sent);
            }
        }
    }
}

TEST_F(RoutesFixture, DirectRouteAnswersNoChallenge)
{
    // The account travels in the query only: a camera asking for HTTP credentials gets none.
    Camera.Fallback = {401, "who?", {{"WWW-Authenticate", "Basic realm=\"cam\""}}};
    const TUpgradeResult result = Run(Request(DeviceFamily::dfMOI, FirmwareKind::System, File("fw.bin", kSystemMagic)));
    // A 401 is a failure with IDS_ERRACCESS. The one request and its empty Authorization header
    // show the route never retries with credentials.
    EXPECT_EQ(result.Outcome, UpgradeOutcome::Failure);
    EXPECT_EQ(result.HttpStatus, 401);
    EXPECT_EQ(result.DetailKey, "IDS_ERRACCESS");
    ASSERT_EQ(Camera.RequestCount(), 1u);
    EXPECT_EQ(Camera.Requests().front().Header("Authorization"), "");
}

TEST_F(RoutesFixture, UnusableFilesAreRefusedBeforeAnythingIsSent)
{
    const QString bneg = File("bneg.bin", kSystemMagic);
    const QString web = File("web.bin", kWebMagic);
    // A file of exactly three bytes, "BNE", with nothing after them.
    const QString three = File("three.bin", "BNE", 0);
    // This path is never created.
    const QString missing = Dir.filePath(QStringLiteral("missing.bin"));
    struct Case {
        const char* name;
        DeviceFamily family;
        FirmwareKind kind;
        QString path;
    };
    // Swapped MO_I heads, a three-byte file on every HTTP family, blank or empty paths (the blanks
    // are trimmed away), a missing file and a folder are all refused.
    const Case cases[] = {
        {"MO_I web firmware starting with BNEG", DeviceFamily::dfMOI, FirmwareKind::WebUI, bneg},
        {"MO_I system firmware starting with BD 9A 0C 44", DeviceFamily::dfMOI, FirmwareKind::System, web},
        {"MO_I three bytes", DeviceFamily::dfMOI, FirmwareKind::System, three},
        {"6801 three bytes", DeviceFamily::dfBin6801, FirmwareKind::System, three},
        {"uiv2 three bytes", DeviceFamily::dfUiv2, FirmwareKind::WebUI, three},
        {"camera series three bytes", DeviceFamily::dfT352, FirmwareKind::System, three},
        {"MO_I empty path", DeviceFamily::dfMOI, FirmwareKind::System, QStringLiteral("  ")},
        {"6801 empty path", DeviceFamily::dfBin6801, FirmwareKind::System, QString()},
        {"camera series empty path", DeviceFamily::dfT352, FirmwareKind::WebUI, QString()},
        {"6801 missing file", DeviceFamily::dfBin6801, FirmwareKind::WebUI, missing},
        {"uiv2 a folder", DeviceFamily::dfUiv2, FirmwareKind::System, Dir.path()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run(Request(c.family, c.kind, c.path)).Outcome, UpgradeOutcome::UnusableFile);
    }
    // The TCP route does nothing without a file.
    for (const QString& path : {QString(), missing}) {
        // For the socket route an empty or missing file gives Nothing, not UnusableFile.
        const TUpgradeResult none = Run(Request(DeviceFamily::dfCTP, FirmwareKind::System, path));
        EXPECT_EQ(none.Outcome, UpgradeOutcome::Nothing);
        EXPECT_EQ(none.Route, UpgradeRoute::Socket);
    }
    // The wait gives any stray connection time to arrive before the count is checked.
    QTest::qWait(50);
    EXPECT_EQ(Requests(), 0u);
}

// A server that takes part of an upload and then cuts the connection; a GET it cuts at once.
class TCuttingServer : public QObject {
public:
    // Listens on any free loopback port. Connections counts every connection accepted, so a test
    // can see that a route really reached this server.
    explicit TCuttingServer(qint64 cutAfter) : FCutAfter(cutAfter)
    {
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = FServer.nextPendingConnection()) {
                ++Connections;
                // A per-connection byte count shared by the readyRead handler, and freed when its
                // socket is destroyed.
                auto* got = new qint64(0);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, got] {
                    const QByteArray bytes = socket->readAll();
                    // Only a connection's first data is checked for "GET ", since *got is still 0
                    // then. Later chunks count toward FCutAfter.
                    const bool get = *got == 0 && bytes.startsWith("GET ");
                    *got += bytes.size();
                    if (get || *got >= FCutAfter)
                        socket->abort();
                });
                connect(socket, &QObject::destroyed, [got] { delete got; });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        FServer.listen(QHostAddress::LocalHost, 0);
    }
    quint16 Port() const { return FServer.serverPort(); }
    int Connections = 0;

private:
    QTcpServer FServer;
    qint64 FCutAfter;
};

TEST_F(RoutesFixture, FailuresOfTheUploadAreFailuresWithTheirReason)
{
    // 2 MiB is far above the 64 KiB after which the cutting server aborts, so the cut lands during
    // the upload.
    const QString bneg = File("bneg.bin", kSystemMagic, 2 * 1024 * 1024);
    TCuttingServer cutting(64 * 1024);
    QTcpServer probe;
    // A port taken and given up at once, so no peer listens on it in the "nothing listening" case.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    struct Case {
        const char* name;
        DeviceFamily family;
        TPeerAnswer answer;
        quint16 port; // 0: the camera peer
        const char* detail;
        int status;
    };
    // MO_I and 6801 report an error status as IDS_UPGHTTPSTATUS, 403 as IDS_ERRACCESS, and any
    // broken link as IDS_UPGLINKFAILED with status 0. uiv2 failures give an empty key and status
    // 0, even for a 500.
    const Case cases[] = {
        {"MO_I status 500", DeviceFamily::dfMOI, {500, "flash error"}, 0, "IDS_UPGHTTPSTATUS", 500},
        {"6801 status 404", DeviceFamily::dfBin6801, {404, "no"}, 0, "IDS_UPGHTTPSTATUS", 404},
        {"6801 refused account", DeviceFamily::dfBin6801, {403, "no"}, 0, "IDS_ERRACCESS", 403},
        {"MO_I closed without an answer", DeviceFamily::dfMOI, {200, "", {}, 0, PeerBehaviour::CloseAtOnce}, 0,
         "IDS_UPGLINKFAILED", 0},
        {"MO_I silent camera", DeviceFamily::dfMOI, {200, "", {}, 0, PeerBehaviour::Silent}, 0, "IDS_UPGLINKFAILED", 0},
        {"6801 cut during the upload", DeviceFamily::dfBin6801, {}, cutting.Port(), "IDS_UPGLINKFAILED", 0},
        {"MO_I nothing listening", DeviceFamily::dfMOI, {}, closedPort, "IDS_UPGLINKFAILED", 0},
        {"uiv2 status 500", DeviceFamily::dfUiv2, {500, "no"}, 0, "", 0},
        {"uiv2 cut during the upload", DeviceFamily::dfUiv2, {}, cutting.Port(), "", 0},
    };
    // A 1 s timeout ends the silent-camera case quickly.
    Settings.HttpTimeoutMs = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Camera.Fallback = c.answer;
        // For uiv2 against the cutting server, the status-page GET is cut at once, so the route
        // goes on with its version unread and posts to that same server.
        Camera.On("/get_status.cgi", {200, "var sys_ver=\"48.2.0.1\";\r\n"});
        QElapsedTimer clock;
        clock.start();
        const TUpgradeResult result = Run(Request(c.family, FirmwareKind::System, bneg, c.port));
        EXPECT_EQ(result.Outcome, UpgradeOutcome::Failure);
        EXPECT_FALSE(result.Cancelled);
        EXPECT_EQ(result.DetailKey, c.detail);
        EXPECT_EQ(result.HttpStatus, c.status);
        EXPECT_LT(clock.elapsed(), 15000); // only catches a hang
    }
    // At least two connections reached the cutting server, so both cut cases failed by the cut,
    // not by a refused connection.
    EXPECT_GE(cutting.Connections, 2);
}

TEST_F(RoutesFixture, CancelStopsEveryRouteAndFailsIt)
{
    const QString big = File("big.bin", kSystemMagic, 16 * 1024 * 1024);
    // Silent peers never answer, so only the cancel can end these uploads.
    Camera.Fallback = {200, "", {}, 0, PeerBehaviour::Silent};
    UploadPort.Fallback = {200, "", {}, 0, PeerBehaviour::Silent};
    Camera.On("/get_status.cgi", {200, "var sys_ver=\"48.2.0.1\";\r\n"});
    for (const DeviceFamily family : {DeviceFamily::dfMOI, DeviceFamily::dfBin6801, DeviceFamily::dfT352}) {
        SCOPED_TRACE(static_cast<int>(family));
        // Cancelled as a dialog's button would, from the event loop, once the upload is under way.
        TUpgradeTask task(Request(family, FirmwareKind::System, big), Settings);
        // The handler runs on the event loop, like a dialog's button, and cancels once the
        // Transfer phase reports bytes sent.
        QObject::connect(&task, &TUpgradeTask::Progress, &task, [&task](const TUpgradeProgress& p) {
            if (p.Phase == UpgradePhase::Transfer && p.Sent > 0)
                task.Cancel();
        });
        QSignalSpy finished(&task, &TUpgradeTask::Finished);
        QElapsedTimer clock;
        clock.start();
        task.Start();
        // Finished must come within 20 s, and the elapsed-time check below must stay under 10 s.
        ASSERT_TRUE(finished.wait(20000));
        EXPECT_EQ(task.Result().Outcome, UpgradeOutcome::Failure);
        EXPECT_TRUE(task.Result().Cancelled);
        EXPECT_EQ(task.Result().DetailKey, "IDS_UPGRADECANCELLED");
        EXPECT_LT(clock.elapsed(), 10000);
    }

    // A cancel while the camera-series status page is read: the upload never starts.
    Clear();
    // The status page never answers, and the 60 s HTTP timeout is far above the 200 ms timer, so
    // only the cancel can end this run quickly.
    Camera.On("/get_status.cgi", {200, "", {}, 0, PeerBehaviour::Silent});
    TCancelToken cancel;
    QTimer::singleShot(200, [&cancel] { cancel.Cancel(); });
    Settings.HttpTimeoutMs = 60000;
    QElapsedTimer clock;
    clock.start();
    const TUpgradeResult result = Run(Request(DeviceFamily::dfUiv2, FirmwareKind::WebUI, big), cancel);
    EXPECT_TRUE(result.Cancelled);
    EXPECT_LT(clock.elapsed(), 5000); // the status page's own wait is 20 s
    // The wait lets a late upload show up in the counts below.
    QTest::qWait(100);
    ASSERT_EQ(Camera.RequestCount(), 1u);
    EXPECT_EQ(Camera.Requests().front().Path(), "/get_status.cgi"); // and no upload after it
    EXPECT_EQ(UploadPort.RequestCount(), 0u);

    // Cancelled before it began: nothing is sent at all.
    Clear();
    TCancelToken early;
    // Cancelled before Run: the result is Cancelled and no request goes out.
    early.Cancel();
    EXPECT_TRUE(Run(Request(DeviceFamily::dfMOI, FirmwareKind::System, big), early).Cancelled);
    QTest::qWait(50);
    EXPECT_EQ(Requests(), 0u);
}

TEST_F(RoutesFixture, TaskRunsOffTheEventLoopAndHandsBackProgressAndTheEnd)
{
    const QString path = File("fw.bin", kSystemMagic, 4 * 1024 * 1024);
    Camera.Fallback = {200, "ok", {}, 300}; // the camera stores the firmware before it answers
    TUpgradeTask task(Request(DeviceFamily::dfMOI, FirmwareKind::System, path), Settings);
    QSignalSpy progress(&task, &TUpgradeTask::Progress);
    QSignalSpy finished(&task, &TUpgradeTask::Finished);
    int ticks = 0;
    // Counts turns of this thread's event loop while the task works.
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(5);
    task.Start();
    // Start returns while the upload is still going.
    EXPECT_TRUE(task.Running());
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(task.Result().Outcome, UpgradeOutcome::Success);
    EXPECT_GT(ticks, 10); // the event loop kept turning while the camera took its time
    ASSERT_GE(progress.size(), 2);
    // Each Progress emission carries the report as its first argument.
    EXPECT_EQ(progress.first().first().value<TUpgradeProgress>().Phase, UpgradePhase::Control);
    const auto last = progress.last().first().value<TUpgradeProgress>();
    EXPECT_EQ(last.Phase, UpgradePhase::Answer);
    EXPECT_EQ(last.Sent, last.Total);
    // The body is larger than the 4 MiB of random bytes, since it also holds the head and the
    // multipart framing.
    EXPECT_GT(last.Total, 4u * 1024 * 1024);
}

} // namespace
} // namespace ipcam
