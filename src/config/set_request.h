#pragma once
// The settings a command line asks for, held to the rules of the details panel: an option the
// family's panel does not offer, or a value the panel could not produce or the family's
// command cannot carry safely, is refused before anything is sent.

#include "config/apply.h"

#include <optional>
#include <string>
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
};

struct TSetCheck {
    bool Ok = true;
    std::string Option; // the refused option, e.g. "--mode"
    std::string Reason; // why, in plain words
    TEdits Edits;       // the panel's values for the device, when Ok
};

// Checks what needs no device: addresses are dotted IPv4 addresses, the port is 1 to 65535,
// the mode and the DNS option have their forms.
TSetCheck CheckSetSyntax(const TSetRequest& request);

// The panel of `found` with the request applied, or the first option the family refuses.
TSetCheck BuildSetEdits(const TDevInfo& found, const TSetRequest& request);

// The options of the request whose settings the family's command carries and its answers report,
// and that the listed record does not show ("--ip", "--dns" ...; empty when the device took them all).
std::vector<std::string> SettingsNotTaken(const TDevInfo& listed, const TSetRequest& request);

} // namespace ipcam
