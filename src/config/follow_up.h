#pragma once
// Following a device after its settings were sent (Apply, One Key Set, `set`) or its firmware
// was uploaded: by its MAC, through every answer merged after the send, until it is listed
// again with the new settings, or the time is up (then it either answered, but with its old
// settings, or it was not seen at all). Devices may take a minute or two to come back.

#include "config/set_request.h"
#include "discovery/dev_info.h"

#include <cstdint>
#include <string>

namespace ipcam {

// How long the window follows a device: long enough for a restart.
constexpr std::int64_t kFollowUpMs = 120'000;

enum class TFollowUpState {
    Waiting = 1,         // not listed with the new settings yet, time left
    ListedWithNew = 2,   // listed again with every new setting its answer reports (done)
    AnsweredWithOld = 3, // the time is up; it answered, but not with the new settings (done)
    NotSeen = 4,         // the time is up; no answer at all (done)
};

class TFollowUp {
public:
    // Follows the device whose NormalizeMac is `macKey` for `limitMs` after the send. `expected`
    // holds the settings that were given; with none (an upgrade) any answer lists it again.
    TFollowUp(std::string macKey, TSetRequest expected, std::int64_t limitMs);

    // One merged answer of any device, `elapsedMs` after the send.
    void Seen(const TDevInfo& record, std::int64_t elapsedMs);
    // Time passes; at the limit the follow-up ends.
    void Elapsed(std::int64_t elapsedMs);

    TFollowUpState State() const { return FState; }
    bool Done() const { return FState != TFollowUpState::Waiting; }
    // The device answered since the send (with whatever settings).
    bool Answered() const { return FAnswered; }
    // When it was listed with the new settings, after the send.
    std::int64_t ListedAfterMs() const { return FListedAfterMs; }
    std::int64_t LimitMs() const { return FLimitMs; }
    const std::string& MacKey() const { return FMacKey; }
    // Of the device's last answer: the settings it did not take, and those it cannot show.
    const TSetVerification& Verification() const { return FVerification; }
    const TSetRequest& Expected() const { return FExpected; }

private:
    std::string FMacKey;
    TSetRequest FExpected;
    std::int64_t FLimitMs;
    TFollowUpState FState = TFollowUpState::Waiting;
    bool FAnswered = false;
    std::int64_t FListedAfterMs = 0;
    TSetVerification FVerification;
};

// The settings an apply gives, as `set` would give them: every one that the edited record
// changes against the found one (name, address, mask, gateway, port, mode, DNS).
TSetRequest ChangedSettings(const TDevInfo& found, const TDevInfo& edited);

} // namespace ipcam
