/*
 * Maps each device family to an upgrade route and prepares what an HTTP route checks and sends
 * before any byte leaves: the file check, the base and upload addresses, the request plan, the
 * progress figures and the messages shown at the end. The target builders start from the base that
 * UpgradeBaseAddress makes, and DirectUpload and CgiBinUpload wrap them into a THttpUploadPlan.
 * DirectTarget alone puts the account into the query, which is why it runs values through
 * PercentEncode and why MaskedAddress hides the pwd value before an address is shown. No function
 * keeps state.
 */
#include "upgrade/upload_routes.h"

#include "util/text.h"

#include <algorithm>

namespace ipcam {

UpgradeRoute RouteFor(DeviceFamily family)
{
    switch (family) {
    case DeviceFamily::dfMOI: return UpgradeRoute::Direct;
    case DeviceFamily::dfBin6801: return UpgradeRoute::CgiBin;
    case DeviceFamily::dfCTP: return UpgradeRoute::Socket;
    // Every family not listed here, including those UpgradeOffered rejects, takes the Series
    // route.
    default: return UpgradeRoute::Series;
    }
}

std::string_view RouteName(UpgradeRoute route)
{
    switch (route) {
    case UpgradeRoute::Direct: return "UploadDirect";
    case UpgradeRoute::CgiBin: return "UploadCgiBin";
    case UpgradeRoute::Socket: return "UploadBySocket";
    case UpgradeRoute::Series: return "UploadBySeries";
    }
    // An empty view for a value outside the enumeration.
    return {};
}

bool UpgradeOffered(DeviceFamily family)
{
    // dfUiv2 and dfT352 are offered as well, and RouteFor sends them down the Series route.
    switch (family) {
    case DeviceFamily::dfMOI:
    case DeviceFamily::dfUiv2:
    case DeviceFamily::dfT352:
    case DeviceFamily::dfCTP:
    case DeviceFamily::dfBin6801: return true;
    default: return false;
    }
}

bool HttpRouteTakesFile(UpgradeRoute route, FirmwareKind kind, std::span<const std::uint8_t> firstBytes)
{
    // Fewer than four bytes rejects the file on every route, which also keeps std::equal below
    // from reading past the span.
    if (firstBytes.size() < kFileCheckBytes)
        return false;
    if (route != UpgradeRoute::Direct)
        return true;
    // Only the direct route compares, and only the first four bytes; later bytes are never looked
    // at.
    const auto& magic = kind == FirmwareKind::System ? kSystemFirmwareMagic : kWebUIFirmwareMagic;
    return std::equal(magic.begin(), magic.end(), firstBytes.begin());
}

std::string UpgradeBaseAddress(std::string_view address, std::int32_t port)
{
    std::string base = "http://" + std::string(address);
    if (port != 80)
        base += ":" + DecimalText(port);
    return base;
}

std::string PercentEncode(std::string_view value)
{
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        // The cast keeps bytes above 0x7F non-negative, so both shifts index kHex within 0 to 15.
        const auto b = static_cast<unsigned char>(c);
        const bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-'
            || b == '.' || b == '_' || b == '~';
        if (unreserved) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kHex[b >> 4]);
            // "a b&" becomes "a%20b%26": the space is 0x20 and "&" is 0x26.
            out.push_back(kHex[b & 0x0F]);
        }
    }
    return out;
}

std::string DirectTarget(std::string_view base, FirmwareKind kind, std::string_view user, std::string_view password)
{
    const std::string_view page = kind == FirmwareKind::System ? "/upgrade_firmware.cgi?user=" : "/upgrade_htmls.cgi?user=";
    // A user "a&b" becomes "user=a%26b", so it cannot start a field of its own.
    return std::string(base) + std::string(page) + PercentEncode(user) + "&pwd=" + PercentEncode(password)
        + "&next_url=reboot.htm";
}

std::string CgiBinTarget(std::string_view base, FirmwareKind kind)
{
    return std::string(base)
        + (kind == FirmwareKind::System ? "/cgi-bin/upgrade_firmware.cgi?next_url=reboot.htm"
                                        : "/cgi-bin/upgrade_htmls.cgi?next_url=reboot.htm");
}

std::string_view SeriesUploadPage(FirmwareKind kind)
{
    return kind == FirmwareKind::System ? "/upgrade_firmware.cgi" : "/upgrade_htmls.cgi";
}

THttpUploadPlan DirectUpload(std::string_view base, FirmwareKind kind, std::string_view user, std::string_view password)
{
    THttpUploadPlan plan;
    plan.Url = DirectTarget(base, kind, user, password);
    plan.ContentType = "application/octet-stream";
    // User and Password stay empty, so no HTTP credentials go out; the account travels only in the
    // URL.
    plan.Headers = {{"Accept", std::string(kDirectAccept)}};
    return plan;
}

THttpUploadPlan CgiBinUpload(std::string_view base, FirmwareKind kind, std::string_view user, std::string_view password)
{
    THttpUploadPlan plan;
    plan.Url = CgiBinTarget(base, kind);
    plan.ContentType = "application/x-zip-compressed";
    plan.Headers = {{"Accept", std::string(kCameraUploadAccept)},
                    {"Accept-Encoding", std::string(kCameraUploadAcceptEncoding)}};
    plan.User = std::string(user);
    plan.Password = std::string(password);
    return plan;
}

TUpgradeProgress HttpUploadProgress(std::int64_t sent, std::int64_t total)
{
    // A negative total counts as 0, and sent is clamped into 0 to total: sent 120 of 100 reports
    // 100 sent and the Answer phase.
    const auto clampedTotal = static_cast<std::uint64_t>(std::max<std::int64_t>(total, 0));
    const auto clampedSent = std::min(static_cast<std::uint64_t>(std::max<std::int64_t>(sent, 0)), clampedTotal);
    // A positive total is needed for Answer, so a total of 0 stays in Transfer with nothing sent.
    const UpgradePhase phase = total > 0 && clampedSent == clampedTotal ? UpgradePhase::Answer : UpgradePhase::Transfer;
    return TUpgradeProgress{phase, clampedSent, clampedTotal};
}

std::string_view HttpFailureKey(int status)
{
    // Zero or less means no answer came at all; every other status that is not 401 or 403 gets the
    // status message.
    if (status <= 0)
        return "IDS_UPGLINKFAILED";
    if (status == 401 || status == 403)
        return "IDS_ERRACCESS";
    return "IDS_UPGHTTPSTATUS";
}

std::string MaskedAddress(std::string_view address)
{
    // Only the part after the first "?" is rewritten; without one the address comes back
    // unchanged.
    const std::size_t query = address.find('?');
    if (query == std::string_view::npos)
        return std::string(address);
    std::string out(address.substr(0, query + 1));
    bool first = true;
    // "x?user=a&pwd=s&next_url=r" becomes "x?user=a&pwd=***&next_url=r"; pairs without "=" and
    // other names are copied as they are, and names match case included.
    for (const std::string_view pair : SplitView(address.substr(query + 1), "&")) {
        if (!first)
            out += '&';
        first = false;
        const std::size_t eq = pair.find('=');
        const std::string_view name = pair.substr(0, eq);
        if (eq != std::string_view::npos && (name == "pwd" || name == "loginpas"))
            out += std::string(name) + "=***";
        else
            out += pair;
    }
    return out;
}

std::optional<TOutcomeMessage> OutcomeMessage(UpgradeOutcome outcome)
{
    switch (outcome) {
    // Success is the only outcome whose message closes the dialog.
    case UpgradeOutcome::Success: return TOutcomeMessage{"IDS_UPGRADESUCC", "IDS_INFORMATION", MessageIcon::Information, true};
    case UpgradeOutcome::Failure: return TOutcomeMessage{"IDS_UPGRADEFAIL", "IDS_ERROR", MessageIcon::Error, false};
    case UpgradeOutcome::UnusableFile: return TOutcomeMessage{"IDS_ERRFILE", "IDS_ERROR", MessageIcon::Error, false};
    case UpgradeOutcome::Nothing: break;
    }
    // Nothing falls through to here and shows no message.
    return std::nullopt;
}

} // namespace ipcam
