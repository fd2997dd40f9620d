/*
 * Plans the DDNS remote-access check as a small state machine that sends nothing itself. Start
 * derives the server host from the outer address and returns the status request. Each Answer reads
 * the reply for the current stage and returns either the password request or a final step with a
 * message and optional detail. FStage is reset before each answer is judged, so a call out of
 * order yields an empty step.
 */
#include "config/remote_check.h"

#include "util/text.h"

namespace ipcam {

namespace {

// The server's code texts, compared as they are (they are not pack keys).
constexpr std::string_view kServerNoId = "IDS_SERVER_NOID";
constexpr std::string_view kServerOffline = "IDS_SERVER_OFFLINE";
constexpr std::string_view kAuthNoId = "ERRIDS_SERVER_NOID";
constexpr std::string_view kAuthWrongPassword = "ERRIDS_SERVER_NOAUTH";

constexpr std::string_view kStatusPage = "/func/getremote.asp?";
constexpr std::string_view kPasswordPage = "/api/checkauth.asp?";

// Only letters, digits, '.', '-' and '_' pass. Example: a domain that carries ":81" fails on the
// colon.
bool IsHostName(std::string_view host)
{
    if (host.empty())
        return false;
    for (const char c : host) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '.' && c != '-' && c != '_')
            return false;
    }
    return true;
}

// A step with a message and no request ends the check.
TRemoteStep Show(RemoteMessage message, std::string_view detail = {})
{
    TRemoteStep step;
    step.Message = message;
    step.Detail = std::string(detail);
    return step;
}

// The answer's second character to its end.
std::string_view CodeText(std::string_view answer) { return answer.empty() ? answer : answer.substr(1); }

} // namespace

// None maps to an empty key, which RemoteCheckText turns into no text.
std::string_view RemoteMessageKey(RemoteMessage message)
{
    switch (message) {
    case RemoteMessage::CheckNorm: return "IDS_CHECKNORM";
    case RemoteMessage::NoId: return "IDS_NOID";
    case RemoteMessage::NoReg: return "IDS_NOREG";
    case RemoteMessage::ErrPwd: return "IDS_ERRPWD";
    case RemoteMessage::CannotConnectServer: return "IDS_CANNOTCONNECTSERVER";
    case RemoteMessage::UnknownErr: return "IDS_UNKNOWERR";
    case RemoteMessage::None: break;
    }
    return {};
}

TRemoteCheck::TRemoteCheck(const TDevInfo& device, std::string_view outerAddress, TDdnsService service)
    : FFamily(device.DevType), FUser(device.DdnsUser), FPassword(device.DdnsPassword), FOuterAddress(outerAddress),
      FService(std::move(service))
{
}

TGetRequest TRemoteCheck::Request(std::string_view page) const
{
    TGetRequest request;
    request.Base = "http://" + FHost + ":" + DecimalText(FService.Port);
    request.Page = std::string(page);
    request.Query.push_back({"id", FUser});
    request.TimeoutMs = FService.TimeoutMs;
    return request;
}

TRemoteStep TRemoteCheck::Start()
{
    // Set first, so a failed start leaves Answer returning an empty step.
    FStage = Stage::Done;
    // The server is a host of the outer address's domain: everything from its first ".".
    const std::size_t dot = FOuterAddress.find('.');
    // No dot means no domain, which gives an empty step with neither request nor message.
    if (dot == std::string::npos)
        return {};
    const std::string domain = FOuterAddress.substr(dot);
    if (domain.empty())
        return {};
    // Example: the outer address cam.ddns.x and the label srv give the host srv.ddns.x.
    FHost = FService.HostLabel + domain;
    // A port after the domain, or anything else a host name cannot hold, would change where the
    // request goes; such a server cannot be reached.
    if (!IsHostName(FHost))
        return Show(RemoteMessage::CannotConnectServer);
    FStage = Stage::Status;
    TRemoteStep step;
    step.Request = Request(kStatusPage);
    return step;
}

TRemoteStep TRemoteCheck::Answer(bool read, std::string_view answer)
{
    const Stage stage = FStage;
    FStage = Stage::Done;
    if (stage != Stage::Status && stage != Stage::Password)
        return {};
    // Read is false when no HTTP answer came at all, which is shown as a connection failure rather
    // than an unknown answer.
    if (!read)
        return Show(RemoteMessage::CannotConnectServer);
    return stage == Stage::Status ? StatusAnswer(answer) : PasswordAnswer(answer);
}

TRemoteStep TRemoteCheck::StatusAnswer(std::string_view answer)
{
    if (answer.empty())
        return Show(RemoteMessage::UnknownErr);
    // The first character is the verdict: '1' means online, '0' is followed by a code text, and
    // anything else is unknown with the whole answer as detail.
    if (answer.front() == '1')
        return Show(RemoteMessage::CheckNorm);
    if (answer.front() != '0')
        return Show(RemoteMessage::UnknownErr, answer);
    const std::string_view code = CodeText(answer);
    if (code == kServerNoId)
        return Show(RemoteMessage::NoId);
    if (code != kServerOffline)
        return Show(RemoteMessage::UnknownErr, code);
    // Offline: MO_I devices keep no DDNS password to check.
    if (FFamily == DeviceFamily::dfMOI)
        return Show(RemoteMessage::NoReg);
    // The password request carries id and then pwd, so the server checks the stored DDNS password.
    FStage = Stage::Password;
    TRemoteStep step;
    step.Request = Request(kPasswordPage);
    step.Request->Query.push_back({"pwd", FPassword});
    return step;
}

TRemoteStep TRemoteCheck::PasswordAnswer(std::string_view answer)
{
    // The password is right, so the device is simply not logged in.
    if (!answer.empty() && answer.front() == '1')
        return Show(RemoteMessage::NoReg);
    // Any first character other than '1' is dropped before comparing. Example: an empty answer
    // gives an empty code and UnknownErr with no detail.
    const std::string_view code = CodeText(answer);
    if (code == kAuthNoId)
        return Show(RemoteMessage::NoId);
    if (code == kAuthWrongPassword)
        return Show(RemoteMessage::ErrPwd);
    return Show(RemoteMessage::UnknownErr, code);
}

} // namespace ipcam
