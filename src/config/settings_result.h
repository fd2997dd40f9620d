#pragma once
// What a settings command or an apply step comes to: the datagrams to send, or the reason
// nothing is sent. The window and the command-line tool turn each reason into a message (or,
// where the apply ends quietly, into none).

#include "discovery/probes.h"

#include <cstdint>
#include <vector>

namespace ipcam {

enum class ApplyOutcome : std::int32_t {
    Ok = 0,
    NoPort = 1,           // the HTTP port is empty (IDS_INPUTPORT)
    BadPort = 2,          // the HTTP port is not a number from 1 to 65535
    NoAddressMode = 3,    // no address mode is chosen
    NotFixedMode = 4,     // one-key needs the fixed address mode (IDS_NOFIXIP)
    NoGateway = 5,        // an HDS device needs a gateway (IDS_NOGAGEWAY)
    WrongSubType = 6,     // a ZEBRIN device of another sub-type: the window ends quietly
    NotConfigurable = 7,  // PRAXO or an unknown family: the window ends quietly
    Cancelled = 8,        // the account dialog was cancelled
    NothingChanged = 9,   // an SQ610 device whose settings are unchanged: the window ends quietly
    NoSavedAnswer = 10,   // a uiv2 device without its last answer: the window ends quietly
    CommaInText = 11,     // a typed text holds "," (comma-separated commands)
    LineBreakInText = 12, // a typed text holds CR or LF (line-based commands)
    PortTooLong = 13,     // an SQ610 device carries at most four port digits
    BadAddress = 14,      // an address text is not a dotted IPv4 address
    TextRegionFull = 15,  // the rewritten uisp texts would not fit into 520 bytes
};

// The datagrams of one settings operation, in sending order, or the reason there are none.
// An outcome of Ok with no datagrams means there was nothing to send (an HDS device whose
// settings are unchanged), which still counts as done.
struct TSettingsCommand {
    ApplyOutcome Outcome = ApplyOutcome::Ok;
    std::vector<TBytes> Datagrams;

    bool Ok() const { return Outcome == ApplyOutcome::Ok; }
    bool operator==(const TSettingsCommand&) const = default;
};

inline TSettingsCommand Refused(ApplyOutcome outcome) { return {outcome, {}}; }

} // namespace ipcam
