// The multipart upload against a local peer on loopback; the body is read back with the peer's
// own multipart reader.
#include "config/qt/http_upload.h"

#include "http_peer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace ipcam {
namespace {

using test::PeerBehaviour;
using test::THttpPeer;
using test::TPeerAnswer;
using test::TPeerRequest;

// Each test gets a fresh peer on a loopback port picked by the system and its own temporary folder
// for the files it uploads, so no test sees another's requests or files.
struct UploadFixture : ::testing::Test {
    THttpPeer Peer;
    QTemporaryDir Dir;
    void SetUp() override
    {
        // Proxy settings from the environment are cleared so every upload goes straight to the
        // loopback peer; a test that sets one clears it again itself.
        for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
            qunsetenv(name);
        ASSERT_TRUE(Peer.Listen());
        ASSERT_TRUE(Dir.isValid());
    }
    // Writes `size` pseudo-random bytes under `name` and returns the path. The generator is seeded
    // with 7, so equal sizes give equal bytes, and any byte value 0 to 255 can occur, which checks
    // that binary content passes through the multipart encoding unchanged.
    QString File(const char* name, qsizetype size)
    {
        QByteArray bytes(size, '\0');
        QRandomGenerator random(7);
        for (char& c : bytes)
            c = static_cast<char>(random.bounded(256));
        const QString path = Dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        // EXPECT rather than ASSERT, since a fatal gtest assertion can only be used in a function
        // that returns void.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // The default target carries a query with an empty last value, so tests can check the target
    // arrives exactly as given; the 5000 ms timeout is shortened by the failure tests.
    TUploadRequest Request(const QString& path, const char* target = "/up.cgi?loginuse=admin&loginpas=")
    {
        TUploadRequest r;
        r.Url = Peer.BaseUrl() + target;
        r.FilePath = path;
        r.ContentType = "application/x-zip-compressed";
        r.TimeoutMs = 5000;
        return r;
    }
};

TEST_F(UploadFixture, TheFileGoesAsOneFormDataPartWithItsBytesUnchanged)
{
    // 3 MiB plus 17 bytes, so the file ends in a partial chunk for any power-of-two buffer size.
    const QString path = File("fw.bin", 3 * 1024 * 1024 + 17);
    QFile original(path);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    // Registered by path, so it still matches a target that carries a query: the peer tries the
    // exact target first, then the path.
    Peer.On("/up.cgi", {200, "upload ok"});

    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    TUploadWatch watch;
    watch.Progress = [&](std::int64_t sent, std::int64_t total) { progress.emplace_back(sent, total); };
    TUploadRequest request = Request(path);
    request.Headers = {{"Accept", "*/*"}};
    request.User = "admin";
    request.Password = "pw";
    // Port 1 on loopback is expected to have no listener, so the upload reaches the peer only if
    // it ignores http_proxy.
    qputenv("http_proxy", "http://127.0.0.1:1"); // no proxy for uploads: this one would refuse
    const TUploadResult result = UploadFile(request, watch);
    qunsetenv("http_proxy");
    EXPECT_EQ(result.Outcome, UploadOutcome::Done);
    EXPECT_EQ(result.Status, 200);
    EXPECT_EQ(result.Answer, "upload ok");

    ASSERT_EQ(Peer.RequestCount(), 1u);
    const TPeerRequest sent = Peer.Requests().front();
    EXPECT_EQ(sent.Method, "POST");
    EXPECT_EQ(sent.Target, "/up.cgi?loginuse=admin&loginpas=");
    EXPECT_EQ(sent.Header("Accept"), "*/*");
    EXPECT_EQ(sent.Header("Authorization"), "Basic YWRtaW46cHc=");
    // The announced length must equal the bytes the peer received, so it has to cover the whole
    // multipart body, not only the file.
    EXPECT_EQ(sent.Header("Content-Length").toLongLong(), sent.Body.size());
    // The body is parsed by the peer's own reader, using the boundary from the request's
    // Content-Type, not by the upload's encoder.
    const auto parts = test::ReadFormData(sent.Header("Content-Type"), sent.Body);
    ASSERT_TRUE(parts.has_value());
    ASSERT_EQ(parts->size(), 1u);
    const test::TFormPart& part = parts->front();
    EXPECT_EQ(test::HeaderParameter(part.Header("Content-Disposition"), "name"), "file");
    EXPECT_EQ(test::HeaderParameter(part.Header("Content-Disposition"), "filename"), "fw.bin");
    EXPECT_EQ(part.Header("Content-Type"), "application/x-zip-compressed");
    // EXPECT_TRUE keeps a failure from dumping two 3 MiB arrays into the log.
    EXPECT_TRUE(part.Content == bytes);

    // The last report must show the whole body sent out of a total equal to the body size, and the
    // sent counts must never go down between reports.
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().first, sent.Body.size());
    EXPECT_EQ(progress.back().second, sent.Body.size());
    for (std::size_t i = 1; i < progress.size(); ++i)
        EXPECT_LE(progress[i - 1].first, progress[i].first);
}

TEST_F(UploadFixture, AChallengeIsAnsweredOnceWithTheCredentials)
{
    const QString path = File("web.zip", 200000);
    const QByteArray expected = "Basic " + QByteArray("admin:pw").toBase64();
    int challenges = 0;
    // AnswerFor replaces the answer table: the first request always gets a 401 with a Basic
    // challenge, so the upload has to send everything a second time.
    Peer.AnswerFor = [&](const TPeerRequest& r) -> TPeerAnswer {
        // The first request is refused whatever it carries; later ones need the credentials.
        if (challenges++ == 0 || r.Header("Authorization") != expected)
            return {401, "who?", {{"WWW-Authenticate", "Basic realm=\"cam\""}}};
        return {200, "ok"};
    };
    TUploadRequest request = Request(path);
    request.User = "admin";
    request.Password = "pw";
    EXPECT_EQ(UploadFile(request).Outcome, UploadOutcome::Done);
    ASSERT_EQ(Peer.RequestCount(), 2u);
    // Equal body sizes show the retry sent the file again in full, not an empty or shortened body.
    EXPECT_EQ(Peer.Requests()[1].Body.size(), Peer.Requests()[0].Body.size()); // the body went again, whole

    // A server that keeps refusing gets no endless retries.
    Peer.ClearRequests();
    // Reset so the first request is refused again; with the wrong password every request is
    // refused, and the upload must stop with the 401 after at most one retry.
    challenges = 0;
    request.Password = "wrong";
    const TUploadResult refused = UploadFile(request);
    EXPECT_EQ(refused.Outcome, UploadOutcome::HttpError);
    EXPECT_EQ(refused.Status, 401);
    EXPECT_LE(Peer.RequestCount(), 2u);
}

TEST_F(UploadFixture, FailuresNameTheirCause)
{
    const QString path = File("fw.bin", 100000);
    // A port is taken and then released, so the URL names a loopback port with nothing listening
    // and the connection is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QByteArray refused = "http://127.0.0.1:" + QByteArray::number(closed.serverPort()) + "/up.cgi";
    closed.close();
    // An empty url keeps the peer's address from Request(); the answer is used only by cases that
    // reach the peer.
    struct Case { const char* name; TPeerAnswer answer; QString file; QByteArray url; UploadOutcome outcome; };
    const Case cases[] = {
        {"serverError", {500, "no"}, path, {}, UploadOutcome::HttpError},
        {"notFound", {404, "no"}, path, {}, UploadOutcome::HttpError},
        {"closedAtOnce", {200, "", {}, 0, PeerBehaviour::CloseAtOnce}, path, {}, UploadOutcome::NoConnection},
        {"silent", {200, "", {}, 0, PeerBehaviour::Silent}, path, {}, UploadOutcome::NoConnection},
        {"refused", {}, path, refused, UploadOutcome::NoConnection},
        {"noFile", {200, "ok"}, Dir.filePath(QStringLiteral("missing.bin")), {}, UploadOutcome::FileUnreadable},
        {"notHttp", {200, "ok"}, path, "ftp://127.0.0.1/x", UploadOutcome::BadAddress},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Peer.ClearRequests();
        Peer.On("/up.cgi", c.answer);
        TUploadRequest request = Request(c.file);
        if (!c.url.isEmpty())
            request.Url = c.url;
        // 500 ms, so the silent case ends as NoConnection long before the 5 s limit checked below.
        request.TimeoutMs = 500;
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(UploadFile(request).Outcome, c.outcome);
        EXPECT_LT(clock.elapsed(), 5000);
        // A missing file and a non-HTTP address must be rejected before any connection is made;
        // the other cases may or may not reach the peer.
        if (c.outcome == UploadOutcome::FileUnreadable || c.outcome == UploadOutcome::BadAddress) {
            EXPECT_EQ(Peer.RequestCount(), 0u);
        }
    }
}

TEST_F(UploadFixture, CancellingStopsTheUpload)
{
    // 16 MiB to a peer that never answers, so the upload cannot end by itself before the flag is
    // seen.
    const QString path = File("big.bin", 16 * 1024 * 1024);
    Peer.On("/up.cgi", {200, "", {}, 0, PeerBehaviour::Silent});
    std::atomic<bool> cancel{false};
    TUploadWatch watch;
    watch.Cancel = &cancel;
    // The first report with bytes sent raises the flag; UploadFile must then return Cancelled well
    // within 4 s.
    watch.Progress = [&](std::int64_t sent, std::int64_t) {
        if (sent > 0)
            cancel = true; // as a window's Cancel button would, from any thread
    };
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(UploadFile(Request(path), watch).Outcome, UploadOutcome::Cancelled);
    EXPECT_LT(clock.elapsed(), 4000);

    // Cancelled before it started: nothing is sent.
    Peer.ClearRequests();
    THttpUpload upload(Request(path));
    std::optional<TUploadResult> result;
    QObject::connect(&upload, &THttpUpload::Finished, [&](const TUploadResult& r) { result = r; });
    // Cancel before Start: no request may be sent.
    upload.Cancel();
    upload.Start();
    // Finished must arrive asynchronously, even when the upload is already cancelled; qWaitFor
    // runs the event loop for up to 2 s until it does.
    EXPECT_FALSE(result.has_value()); // never before Start returns
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 2000));
    EXPECT_EQ(result->Outcome, UploadOutcome::Cancelled);
    EXPECT_EQ(Peer.RequestCount(), 0u);
}

} // namespace
} // namespace ipcam
