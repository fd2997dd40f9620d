/*
 * Drives the remote check as a step machine. Start yields the status request, and each Answer,
 * given whether the request was read and its text, yields either the next request or a final
 * message with detail text. The first test feeds scripted answers and compares the requests sent,
 * the message and the detail. The second checks how the server host is taken from the outer
 * address, and the third that the account and password stay whole query values.
 */
#include "config/remote_check.h"

#include <gtest/gtest.h>

namespace ipcam {
namespace {

// Renders a request's address with an encoder that returns each query value unchanged, so expected
// addresses such as kPassword show the password as typed.
std::string Plain(const TGetRequest& r)
{
    return RequestAddress(r, [](std::string_view v) { return std::string(v); });
}

// Only the family varies between rows; it matters where a dfMOI camera ends an offline answer
// without sending the password request.
TDevInfo Camera(DeviceFamily family = DeviceFamily::dfT352)
{
    TDevInfo d;
    d.DevType = family;
    d.DdnsUser = "cam7";
    d.DdnsPassword = "pw7";
    d.DdnsServer = "d.example";
    return d;
}

constexpr const char* kOuter = "http://cam7.d.example";
// With the default label and port, the host is www in front of the outer address's domain after
// its first dot, d.example, on port 808; the account goes in the id value.
constexpr const char* kStatus = "http://www.d.example:808/func/getremote.asp?id=cam7";
constexpr const char* kPassword = "http://www.d.example:808/api/checkauth.asp?id=cam7&pwd=pw7";

// One row of the check: the answers of the requests in turn ("" with read false is a failed
// request), the requests expected, the message and the text after it.
struct Row {
    const char* name;
    DeviceFamily family;
    std::vector<std::pair<bool, std::string>> answers;
    std::vector<std::string> requests;
    RemoteMessage message;
    std::string detail;
};

TEST(RemoteCheck, EveryAnswerLeadsToItsMessage)
{
    const DeviceFamily series = DeviceFamily::dfT352;
    // Traced: a first character 1 means logged in, whatever follows. A 0 with a known code gives
    // that code's message. Any other answer is UnknownErr, with the text after a leading 0 as
    // detail, or the whole answer otherwise. Only an offline status on a family other than dfMOI
    // sends the password request, whose answers map the same way with their ERR codes.
    const Row rows[] = {
        {"loggedIn", series, {{true, "1"}}, {kStatus}, RemoteMessage::CheckNorm, ""},
        {"loggedInWhateverFollows", series, {{true, "1IDS_SERVER_NOID"}}, {kStatus}, RemoteMessage::CheckNorm, ""},
        {"statusUnreachable", series, {{false, ""}}, {kStatus}, RemoteMessage::CannotConnectServer, ""},
        {"noAccount", series, {{true, "0IDS_SERVER_NOID"}}, {kStatus}, RemoteMessage::NoId, ""},
        {"unknownCode", series, {{true, "0IDS_SERVER_BUSY"}}, {kStatus}, RemoteMessage::UnknownErr, "IDS_SERVER_BUSY"},
        {"codeCaseMatters", series, {{true, "0ids_server_noid"}}, {kStatus}, RemoteMessage::UnknownErr, "ids_server_noid"},
        {"otherFirstCharacter", series, {{true, "<html>404</html>"}}, {kStatus}, RemoteMessage::UnknownErr,
         "<html>404</html>"},
        {"emptyAnswer", series, {{true, ""}}, {kStatus}, RemoteMessage::UnknownErr, ""},
        {"offlineMoi", DeviceFamily::dfMOI, {{true, "0IDS_SERVER_OFFLINE"}}, {kStatus}, RemoteMessage::NoReg, ""},
        {"offlinePasswordRight", series, {{true, "0IDS_SERVER_OFFLINE"}, {true, "1"}}, {kStatus, kPassword},
         RemoteMessage::NoReg, ""},
        {"offlineNoAccount", series, {{true, "0IDS_SERVER_OFFLINE"}, {true, "0ERRIDS_SERVER_NOID"}}, {kStatus, kPassword},
         RemoteMessage::NoId, ""},
        {"offlineWrongPassword", DeviceFamily::dfZebrin, {{true, "0IDS_SERVER_OFFLINE"}, {true, "0ERRIDS_SERVER_NOAUTH"}},
         {kStatus, kPassword}, RemoteMessage::ErrPwd, ""},
        {"offlineUnknownCode", series, {{true, "0IDS_SERVER_OFFLINE"}, {true, "0OTHER"}}, {kStatus, kPassword},
         RemoteMessage::UnknownErr, "OTHER"},
        {"offlineEmptyAnswer", series, {{true, "0IDS_SERVER_OFFLINE"}, {true, ""}}, {kStatus, kPassword},
         RemoteMessage::UnknownErr, ""},
        {"offlinePasswordUnreachable", series, {{true, "0IDS_SERVER_OFFLINE"}, {false, ""}}, {kStatus, kPassword},
         RemoteMessage::CannotConnectServer, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TRemoteCheck check(Camera(row.family), kOuter);
        TRemoteStep step = check.Start();
        std::vector<std::string> sent;
        // Each scripted answer must meet a pending request; the 20-second timeout and empty
        // credentials show the account travels only in the query.
        for (const auto& [read, answer] : row.answers) {
            ASSERT_TRUE(step.Request.has_value());
            sent.push_back(Plain(*step.Request));
            EXPECT_EQ(step.Request->TimeoutMs, 20000);
            EXPECT_TRUE(step.Request->User.empty() && step.Request->Password.empty());
            step = check.Answer(read, answer);
        }
        // After the last scripted answer no request may remain, so a row with too few answers
        // fails here.
        EXPECT_FALSE(step.Request.has_value());
        EXPECT_EQ(sent, row.requests);
        EXPECT_EQ(step.Message, row.message);
        EXPECT_EQ(step.Detail, row.detail);
        EXPECT_EQ(check.Answer(true, "1"), TRemoteStep{}); // the check is over
    }
}

TEST(RemoteCheck, TheServerIsAHostOfTheOuterAddressesDomain)
{
    struct Case { const char* outer; const char* label; std::uint16_t port; const char* request; RemoteMessage message; };
    const Case cases[] = {
        {"http://cam7.d.example", "www", 808, kStatus, RemoteMessage::None},
        {"http://cam7.0.0.1", "127", 18080, "http://127.0.0.1:18080/func/getremote.asp?id=cam7", RemoteMessage::None},
        // The first "." counts, also one in the account.
        {"http://cam.7.d.example", "ddns", 808, "http://ddns.7.d.example:808/func/getremote.asp?id=cam7",
         RemoteMessage::None},
        {"http://cam7", "www", 808, "", RemoteMessage::None}, // no domain: nothing is sent or shown
        // A port after the domain, or a path, is no host name: no request can reach the server.
        {"http://cam7.d.example:8081", "www", 808, "", RemoteMessage::CannotConnectServer},
        {"http://cam7.d.example/x?y=", "www", 808, "", RemoteMessage::CannotConnectServer},
        {"http://cam7.d.exa mple", "www", 808, "", RemoteMessage::CannotConnectServer},
        {"http://cam7.evil@d.example", "www", 808, "", RemoteMessage::CannotConnectServer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outer);
        TRemoteCheck check(Camera(), c.outer, {c.label, c.port, 20000});
        const TRemoteStep step = check.Start();
        EXPECT_EQ(step.Request ? Plain(*step.Request) : std::string(), c.request);
        EXPECT_EQ(step.Message, c.message);
    }
}

TEST(RemoteCheck, TheAccountAndPasswordStayValuesOfTheQuery)
{
    // The account and password hold &, =, # and a space, which must stay inside a single id or pwd
    // item instead of splitting the query.
    TDevInfo d = Camera();
    d.DdnsUser = "a&b=c";
    d.DdnsPassword = "p#w d";
    TRemoteCheck check(d, kOuter);
    const TRemoteStep status = check.Start();
    ASSERT_TRUE(status.Request);
    EXPECT_EQ(status.Request->Query, (std::vector<TQueryItem>{{"id", "a&b=c"}}));
    const TRemoteStep password = check.Answer(true, "0IDS_SERVER_OFFLINE");
    ASSERT_TRUE(password.Request);
    EXPECT_EQ(password.Request->Page, "/api/checkauth.asp?");
    EXPECT_EQ(password.Request->Query, (std::vector<TQueryItem>{{"id", "a&b=c"}, {"pwd", "p#w d"}}));
}

} // namespace
} // namespace ipcam
