#pragma once
// The TCP upgrade's three phases, its pauses and its reasons. Each phase runs on a connection of
// its own: the control phase logs in and asks the device to leave its current mode, the transfer
// phase sends the package, and the restart check connects once more after the device's restart.

#include "upgrade/pk2_package.h"
#include "upgrade/transfer_result.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ipcam {

// The phases of an upgrade, as progress displays name them. The TCP route has the first three;
// an HTTP upload prepares (the file check, the camera-series status page), sends the file and then
// waits for the camera's answer, which comes once the camera has stored the firmware.
enum class UpgradePhase : std::int32_t { Control = 0, Transfer = 1, Restart = 2, Answer = 3 };

// The waits of the transfer, in milliseconds. The defaults are the device's; tests shorten them.
struct TTransferTimings {
    int ConnectWaitMs = 1000;   // after each connection attempt that did not fail at once
    int AnswerWaitMs = 8000;    // for an answer to become readable
    int ReceiveRetryMs = 1000;  // after a receive that found nothing yet (between "Continue" polls)
    int BeforeTransferMs = 5000;
    int AfterTransferMs = 5000;
    int BeforeRestartCheckMs = 40000;
    int BetweenRestartAttemptsMs = 10000;
    int AfterRestartCheckMs = 5000;
    int RestartAttempts = 10;
};

// The device address the transfer connects to: exactly four decimal numbers from 0 to 255
// joined by dots; none for anything else.
std::optional<std::array<std::uint8_t, 4>> TransferAddress(std::string_view text);

// The steps of the control phase that have a reason text.
enum class ControlStep : std::int32_t {
    Package = 0,   // the package is unusable
    Connect = 1,
    Login = 2,
    LeaveMode = 3,
    Close = 4,
    Socket = 5,    // no socket could be created
};

// The message key of a control step's failure.
std::string_view ControlReasonKey(ControlStep step);

// Where the upgrade is: the phase, and the bytes sent of the total (the TCP route counts the
// package, an HTTP route its request body; the sending phase counts up, the others report what
// was sent so far).
struct TUpgradeProgress {
    UpgradePhase Phase = UpgradePhase::Control;
    std::uint64_t Sent = 0;
    std::uint64_t Total = 0;

    bool operator==(const TUpgradeProgress&) const = default;
};

// How a socket upgrade ended.
struct TSocketUpgradeResult {
    bool Ok = false;
    UpgradePhase Phase = UpgradePhase::Control; // the phase it ended in
    TransferResult Code = TransferResult::Ok;   // the failing operation's code
    std::string ReasonKey; // a control-phase failure's message key; empty otherwise
    bool Cancelled = false;
};

// The message key that explains a failure to the user beyond "Upgrade failed!": the control
// phase's reason, or what went wrong in the transfer phase or the restart check.
std::string_view FailureDetailKey(const TSocketUpgradeResult& result);

// The message key of a phase's name, for progress displays.
std::string_view PhaseKey(UpgradePhase phase);

// What a progress display shows: the share sent, the rate so far and the time left at that rate.
struct TProgressFigures {
    int Percent = 0;             // 0 to 100
    double BytesPerSecond = 0;   // 0 until something was sent
    std::optional<int> SecondsLeft; // none until a rate is known
};

// `elapsedMs`: the time since the phase's sending began.
TProgressFigures ProgressFigures(std::uint64_t sent, std::uint64_t total, std::int64_t elapsedMs);

} // namespace ipcam
