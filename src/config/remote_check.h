#pragma once
// The remote-access check: asks the DDNS server whether a device's DDNS account exists, whether
// the device is logged in and, when it is not, whether its DDNS password is right. The decisions
// live here, answers in and the next request or the message out; the edge sends the requests.
//
// A check runs: Start; while the step holds a request, send it and pass its outcome to Answer;
// the step without a request names the message (or none: nothing is shown).

#include "config/http_request.h"
#include "discovery/dev_info.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ipcam {

// The messages of the check, with their pack keys (RemoteMessageKey).
enum class RemoteMessage : std::int32_t {
    None = 0,                // nothing to show (the outer address has no domain)
    CheckNorm = 1,           // the device is logged in
    NoId = 2,                // no such DDNS account
    NoReg = 3,               // the device is not logged in
    ErrPwd = 4,              // the device's DDNS password is wrong
    CannotConnectServer = 5, // no answer from the DDNS server
    UnknownErr = 6,          // an answer the check does not know; its text follows the message
};

std::string_view RemoteMessageKey(RemoteMessage message);

// The DDNS server: its first host label (a setting) before the outer address's domain, its port
// and the time-out of each request.
struct TDdnsService {
    std::string HostLabel = "www";
    std::uint16_t Port = 808;
    int TimeoutMs = 20000;
};

struct TRemoteStep {
    std::optional<TGetRequest> Request; // send this next
    RemoteMessage Message = RemoteMessage::None;
    std::string Detail; // after the UnknownErr text, without a separator: the answer not recognised

    bool operator==(const TRemoteStep&) const = default;
};

class TRemoteCheck {
public:
    // `outerAddress` is the device's outer access address (OuterAddress).
    TRemoteCheck(const TDevInfo& device, std::string_view outerAddress, TDdnsService service = {});

    // The status request; no request and no message when the outer address holds no "."; the
    // CannotConnectServer message, without a request, when the server's host name would not be a
    // host name (a port or any character other than letters, digits, ".", "-" and "_").
    TRemoteStep Start();
    // The next step after a request: `read` is false when the request failed (no connection,
    // time-out, unknown host); `answer` is the answer's text.
    TRemoteStep Answer(bool read, std::string_view answer);

private:
    enum class Stage { Idle, Status, Password, Done };

    TRemoteStep StatusAnswer(std::string_view answer);
    TRemoteStep PasswordAnswer(std::string_view answer);
    TGetRequest Request(std::string_view page) const;

    DeviceFamily FFamily;
    std::string FUser;
    std::string FPassword;
    std::string FOuterAddress;
    TDdnsService FService;
    std::string FHost;
    Stage FStage = Stage::Idle;
};

} // namespace ipcam
