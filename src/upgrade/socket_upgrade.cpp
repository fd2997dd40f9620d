/*
 * Turns transfer data into what callers need. A dotted address becomes four bytes, control steps
 * and failed results become message keys, phases get their names, and sent counts become percent,
 * rate and time left.
 */
#include "upgrade/socket_upgrade.h"

#include "util/text.h"

#include <algorithm>
#include <cmath>

namespace ipcam {

std::optional<std::array<std::uint8_t, 4>> TransferAddress(std::string_view text)
{
    const std::vector<std::string_view> parts = SplitView(text, ".");
    if (parts.size() != 4)
        return std::nullopt;
    std::array<std::uint8_t, 4> bytes{};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string_view part = parts[i];
        // Allowing at most three digits keeps value below 1000, so it cannot overflow before the
        // 255 check.
        if (part.empty() || part.size() > 3 || !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        int value = 0;
        for (const char c : part)
            value = value * 10 + (c - '0');
        if (value > 255)
            return std::nullopt;
        bytes[i] = static_cast<std::uint8_t>(value);
    }
    return bytes;
}

std::string_view ControlReasonKey(ControlStep step)
{
    switch (step) {
    case ControlStep::Package: return "IDS_ERRFILE";
    case ControlStep::Connect: return "IDS_CANTCONNECT";
    case ControlStep::Login: return "IDS_ERRACCESS";
    case ControlStep::LeaveMode: return "IDS_EXITCURMODE";
    case ControlStep::Close: return "IDS_CLOSEIPCAMERA";
    case ControlStep::Socket: return "IDS_CREATESOCKETERR";
    }
    // A value outside the listed steps gives an empty key.
    return {};
}

// Keys are chosen in order of precedence. Success gives an empty key; then come the cancel key,
// the control reason kept in the result, and the not-back key for any restart failure. Last comes
// a key by code, and Ok or an unlisted code gives an empty key.
std::string_view FailureDetailKey(const TSocketUpgradeResult& result)
{
    if (result.Ok)
        return {};
    if (result.Cancelled)
        return "IDS_UPGRADECANCELLED";
    if (!result.ReasonKey.empty())
        return result.ReasonKey;
    if (result.Phase == UpgradePhase::Restart)
        return "IDS_UPGNOTBACK";
    switch (result.Code) {
    case TransferResult::Refused: return "IDS_UPGREFUSED";
    case TransferResult::NoAnswer: return "IDS_UPGNOANSWER";
    case TransferResult::NotReply: return "IDS_UPGBADANSWER";
    case TransferResult::Closed: return "IDS_UPGCLOSED";
    case TransferResult::ReceiveFailed:
    case TransferResult::SendFailed: return "IDS_UPGLINKFAILED";
    case TransferResult::BadAddress:
    case TransferResult::ConnectFailed: return "IDS_CANTCONNECT";
    case TransferResult::NoSocket: return "IDS_CREATESOCKETERR";
    case TransferResult::PackageCut: return "IDS_PKGCUT";
    case TransferResult::BadPackage:
    case TransferResult::TooLong: return "IDS_ERRFILE";
    case TransferResult::Cancelled: return "IDS_UPGRADECANCELLED";
    case TransferResult::Ok: break;
    }
    return {};
}

std::string_view PhaseKey(UpgradePhase phase)
{
    switch (phase) {
    case UpgradePhase::Control: return "IDS_UPGPHASECONTROL";
    case UpgradePhase::Transfer: return "IDS_UPGPHASETRANSFER";
    case UpgradePhase::Restart: return "IDS_UPGPHASERESTART";
    case UpgradePhase::Answer: return "IDS_UPGPHASEANSWER";
    }
    return {};
}

// Percent caps sent at total, so it never passes 100, and an empty total counts as 100. For
// example, 500 of 2000 bytes after 250 ms gives 25%, 2000 bytes a second, 1500 bytes left, and
// 0.75 s rounded up to 1. When nothing is sent or no time has passed, the rate and time left keep
// their defaults.
TProgressFigures ProgressFigures(std::uint64_t sent, std::uint64_t total, std::int64_t elapsedMs)
{
    TProgressFigures figures;
    if (total == 0)
        figures.Percent = 100;
    else
        figures.Percent = static_cast<int>(std::min<std::uint64_t>(sent, total) * 100 / total);
    if (sent == 0 || elapsedMs <= 0)
        return figures;
    figures.BytesPerSecond = static_cast<double>(sent) * 1000.0 / static_cast<double>(elapsedMs);
    const std::uint64_t left = total > sent ? total - sent : 0;
    figures.SecondsLeft = static_cast<int>(std::ceil(static_cast<double>(left) / figures.BytesPerSecond));
    return figures;
}

} // namespace ipcam
