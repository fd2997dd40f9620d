// The remote-access check against a local stand-in for the DDNS server.
#include "config/qt/remote_check.h"

#include "http_peer.h"

#include <QTest>

#include <gtest/gtest.h>

namespace ipcam {
namespace {

using test::PeerBehaviour;
using test::THttpPeer;
using test::TPeerAnswer;
using test::TPeerRequest;

struct RemoteFixture : ::testing::Test {
    THttpPeer Ddns;
    TDdnsService Service;
    void SetUp() override
    {
        // Clears the proxy variables so that no proxy named in the environment stands between the
        // check and the local server.
        for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
            qunsetenv(name);
        ASSERT_TRUE(Ddns.Listen());
        // The outer address http://<account>.0.0.1 names the server 127.0.0.1 with this label.
        Service = {"127", Ddns.Port(), 2000};
    }
    static TDevInfo Device(DeviceFamily family, const char* user, const char* password)
    {
        TDevInfo d;
        d.DevType = family;
        d.DdnsUser = user;
        d.DdnsPassword = password;
        // The server suffix joined to the service label "127" in the outer address.
        d.DdnsServer = "0.0.1";
        return d;
    }
};

// Each row gives the answer to the status request, the answer to the password request, the
// expected message and detail, and how many requests must reach the server; the password request
// follows only an offline status, except for the MOI family, which stops after one request.
TEST_F(RemoteFixture, EveryRowOfTheAnswerTableOverHttp)
{
    struct Row { const char* name; DeviceFamily family; TPeerAnswer status; TPeerAnswer password;
                 RemoteMessage message; const char* detail; std::size_t requests; };
    const TPeerAnswer unused{};
    // `closed` sends part of a 100-byte body and then drops the connection.
    const TPeerAnswer offline{200, "0IDS_SERVER_OFFLINE"};
    const TPeerAnswer closed{200, QByteArray(100, 'x'), {}, 0, PeerBehaviour::CloseMidBody};
    const DeviceFamily series = DeviceFamily::dfT352;
    const Row rows[] = {
        {"loggedIn", series, {200, "1ok"}, unused, RemoteMessage::CheckNorm, "", 1},
        {"noAccount", series, {200, "0IDS_SERVER_NOID"}, unused, RemoteMessage::NoId, "", 1},
        {"offlineMoi", DeviceFamily::dfMOI, offline, unused, RemoteMessage::NoReg, "", 1},
        {"offlinePasswordRight", series, offline, {200, "1"}, RemoteMessage::NoReg, "", 2},
        {"offlineNoAccount", series, offline, {200, "0ERRIDS_SERVER_NOID"}, RemoteMessage::NoId, "", 2},
        {"offlineWrongPassword", series, offline, {200, "0ERRIDS_SERVER_NOAUTH"}, RemoteMessage::ErrPwd, "", 2},
        {"offlineUnknown", series, offline, {200, "0WHAT"}, RemoteMessage::UnknownErr, "WHAT", 2},
        {"offlinePasswordUnreachable", series, offline, closed, RemoteMessage::CannotConnectServer, "", 2},
        {"unknownCode", series, {200, "0BUSY"}, unused, RemoteMessage::UnknownErr, "BUSY", 1},
        {"errorPage", series, {404, "<html>gone</html>"}, unused, RemoteMessage::UnknownErr, "<html>gone</html>", 1},
        {"unreachable", series, closed, unused, RemoteMessage::CannotConnectServer, "", 1},
        {"tooSlow", series, {200, "1", {}, 3000}, unused, RemoteMessage::CannotConnectServer, "", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears the recorded requests and sets both paths anew, so each row's count and answers
        // are its own.
        Ddns.ClearRequests();
        Ddns.On("/func/getremote.asp", row.status);
        Ddns.On("/api/checkauth.asp", row.password);
        const TRemoteStep outcome =
            CheckRemoteAccess(Device(row.family, "cam 7&x", "p#w"), "http://cam7.0.0.1", Service);
        EXPECT_EQ(outcome.Message, row.message);
        EXPECT_EQ(outcome.Detail, row.detail);
        const std::vector<TPeerRequest> requests = Ddns.Requests();
        ASSERT_EQ(requests.size(), row.requests);
        // The account "cam 7&x" is percent-encoded in the query, and no Authorization header is
        // sent.
        EXPECT_EQ(requests[0].Target, "/func/getremote.asp?id=cam%207%26x");
        EXPECT_TRUE(requests[0].Header("Authorization").isEmpty());
        if (requests.size() > 1) {
            // The password "p#w" goes in the query as "p%23w".
            EXPECT_EQ(requests[1].Target, "/api/checkauth.asp?id=cam%207%26x&pwd=p%23w");
        }
    }
}

// The status answer is delayed 100 ms, so Finished cannot come from inside Start.
TEST_F(RemoteFixture, TheAsynchronousCheckFinishesAfterStartReturns)
{
    Ddns.On("/func/getremote.asp", {200, "0IDS_SERVER_OFFLINE", {}, 100});
    Ddns.On("/api/checkauth.asp", {200, "0ERRIDS_SERVER_NOAUTH"});
    TRemoteCheckRun run(Device(DeviceFamily::dfT352, "cam7", "pw"), "http://cam7.0.0.1", Service);
    std::optional<TRemoteStep> outcome;
    QObject::connect(&run, &TRemoteCheckRun::Finished, [&](const TRemoteStep& s) { outcome = s; });
    run.Start();
    EXPECT_FALSE(outcome.has_value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 5000));
    EXPECT_EQ(outcome->Message, RemoteMessage::ErrPwd);

    // Nothing to ask: the message (none here) still comes afterwards, once.
    TRemoteCheckRun nothing(Device(DeviceFamily::dfT352, "cam7", "pw"), "http://cam7", Service);
    int finished = 0;
    QObject::connect(&nothing, &TRemoteCheckRun::Finished, [&](const TRemoteStep& s) {
        ++finished;
        EXPECT_EQ(s.Message, RemoteMessage::None);
    });
    nothing.Start();
    EXPECT_EQ(finished, 0);
    QTest::qWait(50);
    EXPECT_EQ(finished, 1);
}

} // namespace
} // namespace ipcam
