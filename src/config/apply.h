#pragma once
// The apply workflow without its window: the panel's edits collected into a copy of the found
// record, the per-family decision of what to ask and what to send, the removal of the
// configured device's row, the hidden key command and the one-key derivation of settings from
// the PC's adapter. The window and the command-line tool put their controls and options on top.
//
// An apply runs: CollectEdits; PlanApply; when the plan asks for it, the account dialog;
// BuildApplySend; the pause the plan names; the send; kApplySettleMs; on success
// RemoveConfiguredDevice and a new search.

#include "config/settings_result.h"
#include "discovery/dev_info.h"
#include "discovery/device_list.h"
#include "discovery/search_plan.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ipcam {

// The account the dialog offers first. Both are settings ("DefaultUser", "DefaultPassword");
// these are their default values. The password is offered to the video-server, CTP and HDS
// families only; the others start with an empty password.
struct TAccountDefaults {
    std::string User = "admin";
    std::string Password = "kepru";

    bool operator==(const TAccountDefaults&) const = default;
};

// The details panel's editable values.
struct TEdits {
    std::string Name;
    std::string PortText; // the HTTP port as shown
    std::uint16_t DataPort = 0;
    std::optional<std::uint8_t> Mode; // the chosen address mode's tag; none while nothing is chosen
    std::string IP;
    std::string SubMask;
    std::string Gateway;
    bool DnsAuto = false;
    std::string Dns1;
    std::string Dns2;

    bool operator==(const TEdits&) const = default;
};

// The panel as it shows a record.
TEdits EditsFromRecord(const TDevInfo& device);

struct TCollected {
    ApplyOutcome Outcome = ApplyOutcome::Ok;
    TDevInfo Edited; // the found record with the panel's values

    bool operator==(const TCollected&) const = default;
};

// Checks the edits (an empty port is NoPort, one that is not 1 to 65535 BadPort, no chosen
// address mode NoAddressMode) and copies them into a copy of the found record; the name is
// trimmed. Every field is taken whether or not the family shows it.
TCollected CollectEdits(const TDevInfo& found, const TEdits& edits);

// The settings operation a family is configured with.
enum class SettingsRoute : std::int32_t {
    None = 0,
    Sq610 = 1,
    Zebrin = 2,
    Tolvenix = 3,
    Moi = 4,
    Uisp = 5,
    VideoServerLibrary = 6, // ConfigServer of the library, with the edited record
    Ctp = 7,
    Hds = 8,
    Bin6801 = 9,
    SeriesSetNetwork = 10, // SetNetwork of the camera series: send, then wait for its answer
};

constexpr int kApplySettleMs = 10; // after the send, before the row goes and the search starts

struct TApplyPlan {
    ApplyOutcome Outcome = ApplyOutcome::Ok; // a refusal found before any dialog
    SettingsRoute Route = SettingsRoute::None;
    bool AskAccount = false;
    std::string PrefillUser;
    std::string PrefillPassword;
    bool StoreAccount = false; // the account goes into the edited record's AuthUser/AuthPassword
    bool Hourglass = false;    // busy cursor while sending
    int PauseBeforeSendMs = 0;
    // Where the datagrams go. No endpoint for the library, nor for the camera series, which
    // sends from a socket of its own bound to the series' port.
    std::optional<TEndpoint> Endpoint;
    TDestination Destination = TDestination::Broadcast;
    std::uint16_t Port = 0;
    int TimeToLive = 0; // multicast only

    bool operator==(const TApplyPlan&) const = default;
};

// What an apply of `edited` onto the device of `found` does, per family. The family's own
// condition is checked first (a ZEBRIN device of sub-type 2 only, an HDS device only with a
// gateway other than 0.0.0.0, PRAXO and unknown families never), then what the records alone
// make the command refuse, so the user is not asked for an account in vain.
TApplyPlan PlanApply(const TDevInfo& found, const TDevInfo& edited, const TAccountDefaults& defaults,
                     const TSearchPorts& ports = {});

struct TAccount {
    std::string User;
    std::string Password;

    bool operator==(const TAccount&) const = default;
};

struct TApplySend {
    ApplyOutcome Outcome = ApplyOutcome::Ok;
    TDevInfo Edited;               // the record sent, with the account where the family keeps it
    std::vector<TBytes> Datagrams; // in sending order; none for the library route

    bool operator==(const TApplySend&) const = default;
};

// The datagrams of a planned apply. `account` is the dialog's answer (trimmed here), none when
// it was cancelled; it is not looked at for the families that ask nothing, which send an empty
// account and password.
TApplySend BuildApplySend(const TApplyPlan& plan, const TDevInfo& found, const TDevInfo& edited,
                          const std::optional<TAccount>& account, std::string_view clientId);

// Removes the row of a configured device, found again by its MAC: while the account was asked
// the row may have moved or gone. False when the list no longer holds it.
bool RemoveConfiguredDevice(TDeviceList& list, const TDevInfo& found);

// The command of the hidden key (Ctrl+Alt+Shift+D): ZEBRIN devices only. The sender pauses
// kHiddenKeyPauseMs after sending, then the row goes and a new search starts.
constexpr int kHiddenKeyPauseMs = 10;
std::optional<TBytes> HiddenKeyCommand(const TDevInfo& device);

// The PC adapter's values the one-key configuration takes.
struct TPcAdapter {
    std::string IP;
    std::string SubMask;
    std::string Gateway;
    std::string Dns1;
    std::string Dns2;
};

struct TOneKey {
    ApplyOutcome Outcome = ApplyOutcome::Ok;
    TEdits Edits;

    bool operator==(const TOneKey&) const = default;
};

// One-key configuration: in fixed mode only (NotFixedMode; NoAddressMode without a chosen
// mode), the device keeps the last number of its address and takes the first three of the
// PC's, the PC's mask and gateway, and, with the DNS given by hand, the PC's DNS servers or,
// when the PC has none, its gateway twice. A value the PC lacks becomes 0.0.0.0. An address
// that is not dotted (the PC's or the device's) is BadAddress. The window asks for confirmation
// between a successful derivation and the apply.
TOneKey DeriveOneKeyEdits(const TPcAdapter& pc, const TEdits& current);

} // namespace ipcam
