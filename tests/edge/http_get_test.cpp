// The HTTP GET helper against a local peer on loopback.
#include "config/qt/http_get.h"

#include "http_peer.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace ipcam {
namespace {

using test::PeerBehaviour;
using test::THttpPeer;
using test::TPeerAnswer;

// Loopback stays direct only without proxy settings.
void UnsetProxies()
{
    // Both spellings are cleared because either may be read, and no_proxy is cleared because the
    // proxy test sets it.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                             "no_proxy", "NO_PROXY"})
        qunsetenv(name);
}

struct HttpGetFixture : ::testing::Test {
    THttpPeer Peer;
    void SetUp() override
    {
        UnsetProxies();
        ASSERT_TRUE(Peer.Listen());
    }
    QByteArray Url(const char* target) const { return Peer.BaseUrl() + target; }
};

TEST(Base64, EncodesTheStandardVectorsInLinesOf76)
{
    // Short inputs of 0 to 6 bytes cover each padding case: none, one '=' and two.
    const std::pair<const char*, const char*> vectors[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                                                           {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
                                                           {"foobar", "Zm9vYmFy"}};
    for (const auto& [plain, encoded] : vectors)
        EXPECT_EQ(Base64Encode(plain), encoded) << plain;

    // The lengths 1 to 300 cross several line breaks, and the bytes i*7+3 vary across the whole
    // byte range.
    for (qsizetype n = 1; n <= 300; ++n) {
        SCOPED_TRACE(n);
        QByteArray input(n, '\0');
        for (qsizetype i = 0; i < n; ++i)
            input[i] = static_cast<char>(i * 7 + 3);
        const QByteArray out = Base64Encode(input);
        // The size is 4 characters per started 3-byte group, plus CRLF once for each full 57-byte
        // line before the last. For example, n=58 gives 4*20 + 2*1 = 82, which is 76 characters,
        // CRLF, then 4 characters.
        EXPECT_EQ(out.size(), 4 * ((n + 2) / 3) + 2 * ((n - 1) / 57));
        const QList<QByteArray> lines = out.split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const bool last = i + 1 == lines.size();
            // Splitting on '\n' leaves '\r' at the end of every line but the last, so inner lines
            // hold 76 characters plus '\r'.
            EXPECT_EQ(lines[i].endsWith('\r'), !last);
            EXPECT_LE(lines[i].size(), last ? 76 : 77);
        }
        // Once the CRLFs are removed, the text must decode back to the input.
        EXPECT_EQ(QByteArray::fromBase64(QByteArray(out).replace("\r\n", "")), input);
    }
    // Edges of a line: 57 bytes fill exactly one line with no break, 58 bytes break after 76
    // characters, and 114 bytes fill two lines with a single CRLF and none at the end.
    EXPECT_EQ(Base64Encode(QByteArray(57, 'a')).size(), 76);
    EXPECT_EQ(Base64Encode(QByteArray(58, 'a')).indexOf("\r\n"), 76);
    EXPECT_EQ(Base64Encode(QByteArray(114, 'a')).count("\r\n"), 1);
}

TEST_F(HttpGetFixture, SendsItsHeadersAndBasicCredentialsOnlyWhenGiven)
{
    Peer.On("/p.cgi", {200, "var x=1;"});
    const QByteArray longAccount(300, 'u');
    struct Case { QByteArray account; QByteArray password; QByteArray authorization; };
    // Authorization is sent when either the account or the password is non-empty, and it carries
    // account:password in Base64. In the last case the value is expected as one unbroken Base64
    // string, with none of the 76-character breaks that Base64Encode inserts. The CRLF in the
    // password must stay inside the encoded value and must not become a header of its own.
    const Case cases[] = {
        {"", "", ""},
        {"admin", "", "Basic YWRtaW46"},
        {"", "pw", "Basic OnB3"},
        {"admin", "pw", "Basic YWRtaW46cHc="},
        {longAccount, "p\r\nX-Injected: 1", "Basic " + (longAccount + ":p\r\nX-Injected: 1").toBase64()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account.left(10).toStdString());
        // The requests are cleared each round, so the count and front() refer only to this
        // request.
        Peer.ClearRequests();
        const THttpText answer = HttpGet(Url("/p.cgi?a=1"), 5000, c.account, c.password);
        EXPECT_TRUE(answer.Ok);
        EXPECT_EQ(answer.Text, "var x=1;");
        ASSERT_EQ(Peer.RequestCount(), 1u);
        const test::TPeerRequest request = Peer.Requests().front();
        EXPECT_EQ(request.Method, "GET");
        EXPECT_EQ(request.Target, "/p.cgi?a=1");
        EXPECT_EQ(request.Header("User-Agent"), "RoZA");
        EXPECT_EQ(request.Header("Cache-Control"), "no-cache");
        EXPECT_EQ(request.Header("Authorization"), c.authorization);
        EXPECT_EQ(request.HeaderCount("Authorization"), c.authorization.isEmpty() ? 0 : 1);
        EXPECT_EQ(request.HeaderCount("X-Injected"), 0);
    }
}

TEST_F(HttpGetFixture, EveryAnswerIsATextWhateverItsStatus)
{
    const QByteArray big(600000, 'x');
    struct Case { const char* name; TPeerAnswer answer; QByteArray text; };
    // Ok is true for any status, and the text is the body. A NUL byte cuts the text at that point,
    // a 600000-byte body is cut to 512000 bytes, endsWithTheClose sends no Content-Length, so the
    // body ends with the close, and a 300 ms delay fits within the 3000 ms timeout.
    const Case cases[] = {
        {"ok", {200, "1"}, "1"},
        {"notFoundPage", {404, "<html>no such page</html>"}, "<html>no such page</html>"},
        {"challenge", {401, "denied", {{"WWW-Authenticate", "Basic realm=\"cam\""}}}, "denied"},
        {"serverError", {500, "oops"}, "oops"},
        {"badRequest", {400, "bad"}, "bad"},
        {"empty", {200, ""}, ""},
        {"zeroByte", {200, QByteArray("ab\0cd", 5)}, "ab"},
        {"overTheLimit", {200, big}, big.left(512000)},
        {"endsWithTheClose", {200, "var a=1;", {}, 0, PeerBehaviour::Answer, true}, "var a=1;"},
        {"slowButInTime", {200, "late", {}, 300}, "late"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Peer.On("/t.cgi", c.answer);
        const THttpText answer = HttpGet(Url("/t.cgi"), 3000);
        EXPECT_TRUE(answer.Ok);
        // The sizes are compared apart from the contents, so a failed cut shows as a length and
        // not as a dump of 512000 bytes.
        EXPECT_EQ(answer.Text.size(), c.text.size());
        EXPECT_TRUE(answer.Text == c.text);
    }
}

TEST_F(HttpGetFixture, RedirectsAreFollowedOnTheSameHostAndPortOnly)
{
    THttpPeer other; // another host, which must not get the credentials
    ASSERT_TRUE(other.Listen(QHostAddress(QStringLiteral("127.0.0.2"))));
    other.On("/elsewhere.cgi", {200, "stolen"});
    // A relative Location on the same peer is followed, so the text is that of /rebootme.htm.
    Peer.On("/set.cgi", {302, "moved", {{"Location", "/rebootme.htm"}}});
    Peer.On("/rebootme.htm", {200, "reboot"});
    Peer.On("/away.cgi", {302, "moved away", {{"Location", other.BaseUrl() + "/elsewhere.cgi"}}});

    const THttpText same = HttpGet(Url("/set.cgi"), 3000, "admin", "pw");
    EXPECT_TRUE(same.Ok);
    EXPECT_EQ(same.Text, "reboot");
    // A redirect elsewhere is an answer (Qt keeps no body of it), and it is not followed.
    const THttpText away = HttpGet(Url("/away.cgi"), 3000, "admin", "pw");
    EXPECT_TRUE(away.Ok);
    // The short wait gives a stray request time to reach the other peer before its count is
    // checked.
    QTest::qWait(50);
    EXPECT_EQ(other.RequestCount(), 0u);
}

TEST_F(HttpGetFixture, TheSystemProxySettingsApply)
{
    THttpPeer proxy; // answers as a proxy would; the camera's name is never resolved here
    ASSERT_TRUE(proxy.Listen());
    // A proxy gets the absolute URL as its target, so the answer is keyed by the full URL.
    // camera.invalid is never looked up here.
    proxy.On("http://camera.invalid/p.cgi?x=1", {200, "via proxy"});
    qputenv("http_proxy", proxy.BaseUrl());
    const THttpText answer = HttpGet("http://camera.invalid/p.cgi?x=1", 3000);
    // no_proxy is set before the second call, so that call goes to the peer directly while
    // http_proxy is still set.
    qputenv("no_proxy", "127.0.0.1");
    Peer.On("/direct.cgi", {200, "direct"});
    const THttpText direct = HttpGet(Url("/direct.cgi"), 3000);
    // The variables are unset before the checks, so later tests run direct even if a check fails.
    UnsetProxies();
    EXPECT_TRUE(answer.Ok);
    EXPECT_EQ(answer.Text, "via proxy");
    EXPECT_EQ(direct.Text, "direct");
    // Only the request for the camera went through the proxy.
    EXPECT_EQ(proxy.RequestCount(), 1u);
}

TEST_F(HttpGetFixture, NoAnswerIsAFailureWithAnEmptyText)
{
    // Listening and then closing yields a port that nobody listens on, so the connection is
    // refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QByteArray refused = "http://127.0.0.1:" + QByteArray::number(closed.serverPort()) + "/x.cgi";
    closed.close();
    struct Case { const char* name; TPeerAnswer answer; QByteArray url; };
    // The peer closes without answering, sends half the body under the full Content-Length, stays
    // silent, or waits 2000 ms, which is past the 400 ms timeout; the other cases are a refused
    // port, an address with no host, and a scheme other than HTTP.
    const Case cases[] = {
        {"closedAtOnce", {200, "x", {}, 0, PeerBehaviour::CloseAtOnce}, {}},
        {"closedMidBody", {200, QByteArray(1000, 'b'), {}, 0, PeerBehaviour::CloseMidBody}, {}},
        {"silent", {200, "x", {}, 0, PeerBehaviour::Silent}, {}},
        {"tooSlow", {200, "x", {}, 2000}, {}},
        {"refused", {}, refused},
        {"notAnAddress", {}, "http://"},
        {"notHttp", {}, "file:///etc/hostname"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Peer.On("/t.cgi", c.answer);
        QElapsedTimer clock;
        clock.start();
        // A 400 ms timeout applies, and 5 s bounds each case, so a stuck request fails the test
        // instead of hanging it.
        const THttpText answer = HttpGet(c.url.isEmpty() ? Url("/t.cgi") : c.url, 400);
        EXPECT_FALSE(answer.Ok);
        EXPECT_TRUE(answer.Text.isEmpty());
        EXPECT_LT(clock.elapsed(), 5000);
    }
}

TEST_F(HttpGetFixture, QueryValuesCannotChangeTheRequest)
{
    Peer.On("/p.cgi", {200, "ok"});
    TGetRequest request;
    request.Base = Peer.BaseUrl().toStdString();
    request.Page = "/p.cgi?";
    // The values hold &, =, #, /, +, a space and two non-ASCII bytes, each of which could change
    // the query if sent raw.
    request.Query = {{"user", "a&b=c"}, {"pwd", "x#y"}, {"k", "p/q+r s"}, {"u", "\xC3\xBC~-._"}};
    request.TimeoutMs = 3000;
    // Each such character is percent-encoded, so no value can add a parameter or a fragment, while
    // ~-._ stay as they are. The Page already ends with '?', and the pairs follow it directly.
    EXPECT_EQ(RequestUrl(request), Peer.BaseUrl() + "/p.cgi?user=a%26b%3Dc&pwd=x%23y&k=p%2Fq%2Br%20s&u=%C3%BC~-._");
    EXPECT_TRUE(HttpGet(request).Ok);
    ASSERT_EQ(Peer.RequestCount(), 1u);
    // The peer sees exactly this target, so nothing was decoded or re-encoded on the way.
    EXPECT_EQ(Peer.Requests().front().Target, "/p.cgi?user=a%26b%3Dc&pwd=x%23y&k=p%2Fq%2Br%20s&u=%C3%BC~-._");
}

TEST_F(HttpGetFixture, TheAsynchronousFormLeavesTheCallersLoopTurning)
{
    Peer.On("/slow.cgi", {200, "done", {}, 300});
    TGetRequest request;
    request.Base = Peer.BaseUrl().toStdString();
    request.Page = "/slow.cgi";
    request.TimeoutMs = 3000;
    QObject context;
    std::optional<THttpText> answer;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    QElapsedTimer clock;
    clock.start();
    HttpGetAsync(request, &context, [&](const THttpText& a) { answer = a; });
    // Returning within 100 ms, against the peer's 300 ms delay, shows the call did not wait for
    // the answer.
    EXPECT_LT(clock.elapsed(), 100); // it returned at once
    EXPECT_FALSE(answer.has_value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 3000));
    EXPECT_TRUE(answer->Ok);
    EXPECT_EQ(answer->Text, "done");
    // A 10 ms ticker over a wait of at least 300 ms must have fired at least 10 times.
    EXPECT_GE(ticks, 10); // the loop turned while the answer was awaited

    // A context that is gone gets nothing.
    bool called = false;
    {
        // The context is destroyed right after the call; the 500 ms wait outlasts the 300 ms
        // delay, so a delivery would have happened by then.
        QObject gone;
        HttpGetAsync(request, &gone, [&](const THttpText&) { called = true; });
    }
    QTest::qWait(500);
    EXPECT_FALSE(called);
}

} // namespace
} // namespace ipcam
