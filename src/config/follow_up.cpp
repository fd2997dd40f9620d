/*
 * Follows one device after a send. Seen takes every merged answer and ignores those of other MACs;
 * Elapsed takes the passing time. Once Done, neither call changes anything. An answer showing
 * every expected setting ends the follow-up at once; otherwise only the time limit ends it, with
 * the end state chosen by whether any answer came.
 */
#include "config/follow_up.h"

#include "util/text.h"

namespace ipcam {

TFollowUp::TFollowUp(std::string macKey, TSetRequest expected, std::int64_t limitMs)
    : FMacKey(std::move(macKey)), FExpected(std::move(expected)), FLimitMs(limitMs)
{
}

void TFollowUp::Seen(const TDevInfo& record, std::int64_t elapsedMs)
{
    // The record's MAC is trimmed and normalized before the comparison, so the key must be given
    // normalized.
    if (Done() || NormalizeMac(TrimView(record.Mac)) != FMacKey)
        return;
    FAnswered = true;
    FVerification = VerifySettings(record, FExpected);
    if (FVerification.NotTaken.empty()) {
        FState = TFollowUpState::ListedWithNew;
        FListedAfterMs = elapsedMs;
        return;
    }
    // A matching answer with old settings keeps waiting, unless it arrives at or past the limit,
    // which ends the follow-up as AnsweredWithOld.
    Elapsed(elapsedMs);
}

void TFollowUp::Elapsed(std::int64_t elapsedMs)
{
    if (Done() || elapsedMs < FLimitMs)
        return;
    FState = FAnswered ? TFollowUpState::AnsweredWithOld : TFollowUpState::NotSeen;
}

TSetRequest ChangedSettings(const TDevInfo& found, const TDevInfo& edited)
{
    TSetRequest r;
    if (edited.Name != found.Name)
        r.Name = edited.Name;
    if (edited.IP != found.IP)
        r.IP = edited.IP;
    if (edited.SubMask != found.SubMask)
        r.SubMask = edited.SubMask;
    if (edited.Gateway != found.Gateway)
        r.Gateway = edited.Gateway;
    if (edited.HttpPort != found.HttpPort)
        r.Port = DecimalText(edited.HttpPort);
    if (edited.IPMode != found.IPMode) {
        switch (edited.IPMode) {
        case kModePppoe: r.Mode = "pppoe"; break;
        case kModeDynamic: r.Mode = "dhcp"; break;
        case kModeFixed: r.Mode = "fixed"; break;
        default: break;
        }
    }
    if (edited.DnsAuto != found.DnsAuto || (!edited.DnsAuto && (edited.Dns1 != found.Dns1 || edited.Dns2 != found.Dns2)))
        r.Dns = edited.DnsAuto ? std::string("auto") : edited.Dns1 + "," + edited.Dns2;
    return r;
}

} // namespace ipcam
