#pragma once
// The upgrade routes of each device family, and what a route checks and where it sends before
// any byte leaves: the file's first bytes, the base address, the upload addresses, and the
// messages that tell the user how an upgrade ended.

#include "discovery/dev_info.h"
#include "upgrade/socket_upgrade.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ipcam {

enum class UpgradeRoute {
    Direct, // UploadDirect: multipart POST to the camera's CGI, the account in the query (MO_I)
    CgiBin, // UploadCgiBin: multipart POST under /cgi-bin/, HTTP authentication (6801)
    Socket, // UploadBySocket: the TCP package transfer (CTP)
    Series, // UploadBySeries: the camera-series client's upload (uiv2, camera series, any other)
};

// The route the upgrade dialog takes for a family.
UpgradeRoute RouteFor(DeviceFamily family);
std::string_view RouteName(UpgradeRoute route);
// The families an upgrade is offered for: MO_I, uiv2, camera series, CTP and 6801.
bool UpgradeOffered(DeviceFamily family);

enum class FirmwareKind {
    System, // system firmware
    WebUI,  // web-interface firmware
};

// The first four bytes a direct-route file must begin with: "BNEG" for system firmware,
// BD 9A 0C 44 for web-interface firmware.
inline constexpr std::array<std::uint8_t, 4> kSystemFirmwareMagic{0x42, 0x4E, 0x45, 0x47};
inline constexpr std::array<std::uint8_t, 4> kWebUIFirmwareMagic{0xBD, 0x9A, 0x0C, 0x44};
constexpr std::size_t kFileCheckBytes = 4;

// The HTTP routes read the file's first four bytes before sending: fewer is an unusable file.
// The direct route also compares them with the kind's magic; the others take any bytes.
bool HttpRouteTakesFile(UpgradeRoute route, FirmwareKind kind, std::span<const std::uint8_t> firstBytes);

// "http://" and the device address, then ":" and the port when it is not 80.
std::string UpgradeBaseAddress(std::string_view address, std::int32_t port);

// Every byte but RFC 3986's unreserved characters (letters, digits, "-", ".", "_", "~") as "%"
// and two upper-case hexadecimal digits, so that a value placed into a query cannot change it.
std::string PercentEncode(std::string_view value);

// The direct route's upload address; the account travels in the query, percent-encoded.
std::string DirectTarget(std::string_view base, FirmwareKind kind, std::string_view user, std::string_view password);
// The cgi-bin route's upload address; the account travels as HTTP authentication.
std::string CgiBinTarget(std::string_view base, FirmwareKind kind);
// The camera-series page an upload posts to (the client adds the host and the account).
std::string_view SeriesUploadPage(FirmwareKind kind);
// An HTTP upload as a route sends it: one multipart/form-data POST whose part "file" carries the
// firmware file.
struct THttpUploadPlan {
    std::string Url;         // complete, its query values percent-encoded
    std::string FieldName = "file";
    std::string ContentType; // of the part
    std::vector<std::pair<std::string, std::string>> Headers; // added to the request as they are
    // HTTP credentials, sent as Basic; both empty: none, and a server's challenge goes unanswered.
    std::string User;
    std::string Password;

    bool operator==(const THttpUploadPlan&) const = default;
};

// The Accept header of the direct route's client, and the one the cgi-bin route and the
// camera-series client send, with its Accept-Encoding.
inline constexpr std::string_view kDirectAccept = "text/html, */*";
inline constexpr std::string_view kCameraUploadAccept =
    "image/gif, image/jpeg, image/pjpeg, image/pjpeg, application/x-shockwave-flash, */*";
inline constexpr std::string_view kCameraUploadAcceptEncoding = "gzip,deflate";

// The direct route (MO_I): the account only in the query, the part as application/octet-stream.
THttpUploadPlan DirectUpload(std::string_view base, FirmwareKind kind, std::string_view user, std::string_view password);
// The cgi-bin route (6801): the account as HTTP credentials, the part as
// application/x-zip-compressed, the camera client's Accept and Accept-Encoding.
THttpUploadPlan CgiBinUpload(std::string_view base, FirmwareKind kind, std::string_view user, std::string_view password);

// The phase and figures of an HTTP upload's progress: sending until the whole body is out, then
// waiting for the camera's answer.
TUpgradeProgress HttpUploadProgress(std::int64_t sent, std::int64_t total);

// Why an HTTP upload failed, as a message key beyond "Upgrade failed!", from the status of the
// camera's answer (0: no answer came). IDS_UPGHTTPSTATUS takes the status as its %1.
std::string_view HttpFailureKey(int status);

// An address to show: the value of every "pwd=" and "loginpas=" in the query as "***".
std::string MaskedAddress(std::string_view address);

// How an upgrade ended, and the message the user sees.
enum class UpgradeOutcome {
    Success,
    Failure,
    UnusableFile,
    Nothing, // the socket route with no file at the path: nothing happens
};

enum class MessageIcon { Information, Error };

struct TOutcomeMessage {
    std::string_view TextKey;
    std::string_view CaptionKey;
    MessageIcon Icon = MessageIcon::Error;
    bool CloseDialog = false; // only a success closes the dialog

    bool operator==(const TOutcomeMessage&) const = default;
};

// None for Nothing.
std::optional<TOutcomeMessage> OutcomeMessage(UpgradeOutcome outcome);

} // namespace ipcam
