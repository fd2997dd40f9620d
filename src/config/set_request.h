#pragma once
// The settings a command line asks for, held to the rules of the details panel and to what the
// family's command can carry: an option the family's panel does not offer or its command cannot
// carry, or a value the panel could not produce or the command cannot carry safely, is refused
// before anything is sent.

#include "config/apply.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ipcam {

struct TSetRequest {
    std::optional<std::string> Name;
    std::optional<std::string> IP;
    std::optional<std::string> SubMask;
    std::optional<std::string> Gateway;
    std::optional<std::string> Port;
    std::optional<std::string> Mode; // "pppoe", "dhcp" or "fixed"
    std::optional<std::string> Dns;  // "auto", "A" or "A,B"

    // True when at least one setting is to change.
    bool ChangesSomething() const { return Name || IP || SubMask || Gateway || Port || Mode || Dns; }
    bool operator==(const TSetRequest&) const = default;
};

struct TSetCheck {
    bool Ok = true;
    std::string Option; // the refused option, e.g. "--mode"
    std::string Reason; // why, in plain words
    // Where the window has a message for the refusal (a comma or a line break in a typed text),
    // its outcome; Ok otherwise.
    ApplyOutcome Outcome = ApplyOutcome::Ok;
    TEdits Edits;       // the panel's values for the device, when Ok
    // The gateway lies outside the device's subnet: sent, with a warning.
    bool GatewayOutsideSubnet = false;
};

// The MAC key (NormalizeMac's twelve upper-case hexadecimal digits) of a MAC address as typed:
// twelve hexadecimal digits, pairs optionally separated by ":" or "-"; none for anything else.
std::optional<std::string> TypedMacKey(std::string_view text);

// Checks what needs no device: at least one setting to change; addresses, masks and DNS servers
// typed as exactly four decimal parts of 0 to 255 without leading zeros, masks contiguous; the
// port 1 to 65535; the mode and the DNS option in their forms; and, when address, mask and
// gateway are all given, the three together (CheckAddressPlan).
TSetCheck CheckSetSyntax(const TSetRequest& request);

// The panel of `found` with the request applied, or the first option the family refuses: one its
// panel does not offer or its command cannot carry (the TOLVENIX name, PPPoE where the command
// has only dynamic or fixed, automatic DNS where the command has no such choice), a name of more
// than 15 characters, with a control character, or longer than the family's name field, and an
// address that clashes with the mask and gateway it would have.
TSetCheck BuildSetEdits(const TDevInfo& found, const TSetRequest& request);

// The account texts given for a device: `user` from --user, `password` from `passwordOption`
// (--password, or the environment variable IPCF_PASSWORD, which is only used where the family's
// command carries a password). Refused: an account option for a family whose command carries
// none, a text longer than the family's field, a "," for the comma-text families and a CR or LF
// for the line-based ones. Texts are taken trimmed, as they are sent.
TSetCheck CheckAccountTexts(DeviceFamily family, const std::optional<std::string>& user,
                            const std::optional<std::string>& password, std::string_view passwordOption);

// True when the family's settings command carries an account or a password, which the device
// may check.
bool CommandCarriesAccount(DeviceFamily family);

// The largest datagram the network carries over IPv4; a command that does not fit is not sent.
constexpr std::size_t kMaxDatagramBytes = 65507;

// What a verification can say about each given setting.
struct TSetVerification {
    std::vector<std::string> NotTaken;   // carried and reported, but the listed record differs
    std::vector<std::string> NotChecked; // carried, but the family's answer does not report it
};

// Compares the listed record with the request, option by option ("--ip", "--dns" ...). The
// account and password are never compared.
TSetVerification VerifySettings(const TDevInfo& listed, const TSetRequest& request);

} // namespace ipcam
