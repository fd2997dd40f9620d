/*
 * Turns a found device record and the panel's edits into what an apply sends, decided per device
 * family. RuleOf gives each family its route and account flags, SetDestination adds the endpoint,
 * port and pause for that route, and BuildRoute hands the records and account to the family's
 * command builder. PlanApply runs BuildRoute once with an empty account, so a refusal the records
 * alone cause is known before any account is asked. BuildApplySend then repeats it with the
 * trimmed account. EditsFromRecord and CollectEdits convert between record and panel, and
 * DeriveOneKeyEdits fills the panel from the PC's adapter.
 */
#include "config/apply.h"

#include "config/binary_commands.h"
#include "config/text_commands.h"
#include "util/address.h"
#include "util/text.h"

namespace ipcam {

namespace {

// Used both as the gateway PlanApply refuses for HDS and as the value OrNoAddress gives a blank
// field.
constexpr std::string_view kNoAddress = "0.0.0.0";
constexpr int kCommaTextPauseMs = 10; // ZEBRIN and TOLVENIX commands, like SQ610's
// Set only on the Hds route, which sends to a multicast group.
constexpr int kHdsTimeToLive = 2;

// A zero-initialised rule has Route None, which PlanApply reports as NotConfigurable.
struct TFamilyRule {
    SettingsRoute Route = SettingsRoute::None;
    bool AskAccount = false;
    bool OfferPassword = false; // prefill the default password, not an empty one
    bool StoreAccount = false;
    bool Hourglass = false;
};

// A family not listed gets the default rule. Bin6801 is the only family that stores the account
// while prefilling an empty password.
TFamilyRule RuleOf(DeviceFamily family)
{
    switch (family) {
    case DeviceFamily::dfSQ610:
        return {SettingsRoute::Sq610, false, false, false, false};
    case DeviceFamily::dfZebrin:
        return {SettingsRoute::Zebrin, true, false, false, false};
    case DeviceFamily::dfTolvenix:
        return {SettingsRoute::Tolvenix, true, false, false, false};
    case DeviceFamily::dfMOI:
        return {SettingsRoute::Moi, true, false, false, false};
    case DeviceFamily::dfUiv2:
        return {SettingsRoute::Uisp, false, false, false, false};
    case DeviceFamily::dfHisi:
        return {SettingsRoute::VideoServerLibrary, true, true, true, false};
    case DeviceFamily::dfCTP:
        return {SettingsRoute::Ctp, true, true, true, true};
    case DeviceFamily::dfHDS:
    case DeviceFamily::dfHDSQV:
        return {SettingsRoute::Hds, true, true, true, true};
    case DeviceFamily::dfBin6801:
        return {SettingsRoute::Bin6801, true, false, true, true};
    case DeviceFamily::dfT352:
        return {SettingsRoute::SeriesSetNetwork, true, false, false, false};
    default:
        return {};
    }
}

// Only Hds switches Destination away from Broadcast and sets a time to live. Only Sq610, Zebrin
// and Tolvenix pause before sending. SeriesSetNetwork gets a port but no endpoint, and
// VideoServerLibrary gets neither.
void SetDestination(TApplyPlan& plan, const TSearchPorts& ports)
{
    switch (plan.Route) {
    case SettingsRoute::Sq610:
        plan.Endpoint = TEndpoint::IdUDPServer1;
        plan.Port = ports.Sq610;
        plan.PauseBeforeSendMs = kSq610PauseMs;
        break;
    case SettingsRoute::Zebrin:
    case SettingsRoute::Tolvenix:
        plan.Endpoint = TEndpoint::IdUDPServer1;
        plan.Port = ports.CommaText;
        plan.PauseBeforeSendMs = kCommaTextPauseMs;
        break;
    case SettingsRoute::Moi:
        plan.Endpoint = TEndpoint::IdUDPServer2;
        plan.Port = ports.Moi;
        break;
    case SettingsRoute::Uisp:
        plan.Endpoint = TEndpoint::IdUDPServer3;
        plan.Port = ports.Uicam;
        break;
    case SettingsRoute::Ctp:
        plan.Endpoint = TEndpoint::IdUDPServer4;
        plan.Port = ports.Ctp;
        break;
    case SettingsRoute::Hds:
        plan.Endpoint = TEndpoint::IdIPMCastServer;
        plan.Destination = TDestination::MulticastGroup;
        plan.Port = ports.Hds;
        plan.TimeToLive = kHdsTimeToLive;
        break;
    case SettingsRoute::Bin6801:
        plan.Endpoint = TEndpoint::IdUDPServer5;
        plan.Port = ports.Bin6801;
        break;
    case SettingsRoute::SeriesSetNetwork:
        plan.Port = ports.Series;
        break;
    case SettingsRoute::VideoServerLibrary:
    case SettingsRoute::None:
        break;
    }
}

// The family's command for the records and the account.
TSettingsCommand BuildRoute(SettingsRoute route, const TDevInfo& found, const TDevInfo& edited,
                            std::string_view user, std::string_view password, std::string_view clientId)
{
    // The builders take different inputs: Moi gets only the edited record, Sq610 and Uisp get no
    // account, Ctp gets only the password, and Hds also gets the client id. Bin6801 and
    // SeriesSetNetwork build one datagram each, wrapped here as an Ok command.
    switch (route) {
    case SettingsRoute::Sq610:
        return BuildSq610Settings(found, edited);
    case SettingsRoute::Zebrin:
        return BuildZebrinSettings(found, edited, user, password);
    case SettingsRoute::Tolvenix:
        return BuildTolvenixSettings(found, edited, user, password);
    case SettingsRoute::Moi:
        return BuildMoiSettings(edited, user, password);
    case SettingsRoute::Uisp:
        return BuildUispSettings(found, edited);
    case SettingsRoute::Ctp:
        return BuildCtpSettings(found, edited, password);
    case SettingsRoute::Hds:
        return BuildHdsSettings(found, edited, user, password, clientId);
    case SettingsRoute::Bin6801:
        return {ApplyOutcome::Ok, {BuildBin6801Settings(found, edited)}};
    case SettingsRoute::SeriesSetNetwork:
        return {ApplyOutcome::Ok, {BuildSetNetworkRequest(edited, user, password)}};
    case SettingsRoute::VideoServerLibrary:
        return {};
    case SettingsRoute::None:
        break;
    }
    // Reached for None and for any value outside the enum.
    return Refused(ApplyOutcome::NotConfigurable);
}

std::string OrNoAddress(std::string_view text)
{
    return TrimView(text).empty() ? std::string(kNoAddress) : std::string(text);
}

} // namespace

// The HTTP port is shown as decimal text (80 gives "80"), and Mode always holds the record's
// IPMode. The name is copied untrimmed.
TEdits EditsFromRecord(const TDevInfo& device)
{
    TEdits e;
    e.Name = device.Name;
    e.PortText = DecimalText(device.HttpPort);
    e.DataPort = device.DataPort;
    e.Mode = device.IPMode;
    e.IP = device.IP;
    e.SubMask = device.SubMask;
    e.Gateway = device.Gateway;
    e.DnsAuto = device.DnsAuto;
    e.Dns1 = device.Dns1;
    e.Dns2 = device.Dns2;
    return e;
}

// The result always starts as a copy of found, so fields the panel lacks keep their found values.
// On a refusal, Edited is found unchanged. A port that is not a number parses as 0, so "abc", "0"
// and "70000" are all BadPort, while " 8080 " is trimmed to 8080.
TCollected CollectEdits(const TDevInfo& found, const TEdits& edits)
{
    const std::string_view port = TrimView(edits.PortText);
    if (port.empty())
        return {ApplyOutcome::NoPort, found};
    const std::int32_t portNumber = StrToIntDef(port, 0);
    if (portNumber < 1 || portNumber > 65535)
        return {ApplyOutcome::BadPort, found};
    if (!edits.Mode || *edits.Mode > kModeFixed)
        return {ApplyOutcome::NoAddressMode, found};

    TCollected out{ApplyOutcome::Ok, found};
    TDevInfo& e = out.Edited;
    e.Name = Trim(edits.Name);
    // The range check above keeps the number within uint16_t.
    e.HttpPort = static_cast<std::uint16_t>(portNumber);
    e.DataPort = edits.DataPort;
    e.IPMode = *edits.Mode;
    e.IP = edits.IP;
    e.SubMask = edits.SubMask;
    e.Gateway = edits.Gateway;
    e.DnsAuto = edits.DnsAuto;
    e.Dns1 = edits.Dns1;
    e.Dns2 = edits.Dns2;
    return out;
}

TApplyPlan PlanApply(const TDevInfo& found, const TDevInfo& edited, const TAccountDefaults& defaults,
                     const TSearchPorts& ports)
{
    TApplyPlan plan;
    const TFamilyRule rule = RuleOf(found.DevType);
    if (rule.Route == SettingsRoute::None) {
        plan.Outcome = ApplyOutcome::NotConfigurable;
        return plan;
    }
    if (found.DevType == DeviceFamily::dfZebrin && found.SubType != 2) {
        plan.Outcome = ApplyOutcome::WrongSubType;
        return plan;
    }
    if (found.DevType == DeviceFamily::dfHDS && edited.Gateway == kNoAddress) {
        plan.Outcome = ApplyOutcome::NoGateway;
        return plan;
    }

    plan.Route = rule.Route;
    plan.AskAccount = rule.AskAccount;
    // Families that ask no account keep both prefills empty. Those that ask get the default user,
    // and the default password only when the rule offers it.
    if (rule.AskAccount) {
        plan.PrefillUser = defaults.User;
        plan.PrefillPassword = rule.OfferPassword ? defaults.Password : std::string();
    }
    plan.StoreAccount = rule.StoreAccount;
    plan.Hourglass = rule.Hourglass;
    SetDestination(plan, ports);

    // The records alone may already make the command impossible; an empty account cannot.
    const TSettingsCommand dryRun = BuildRoute(plan.Route, found, edited, {}, {}, {});
    plan.Outcome = dryRun.Outcome;
    return plan;
}

// A refused plan passes through with no datagrams. A missing account where one is asked becomes
// Cancelled. For families that ask nothing, the user and password stay empty.
TApplySend BuildApplySend(const TApplyPlan& plan, const TDevInfo& found, const TDevInfo& edited,
                          const std::optional<TAccount>& account, std::string_view clientId)
{
    TApplySend out{plan.Outcome, edited, {}};
    if (plan.Outcome != ApplyOutcome::Ok)
        return out;
    if (plan.AskAccount && !account) {
        out.Outcome = ApplyOutcome::Cancelled;
        return out;
    }
    std::string user;
    std::string password;
    if (plan.AskAccount) {
        user = Trim(account->User);
        password = Trim(account->Password);
    }
    // The trimmed account is written into the record before building, so both the builder and the
    // caller see the stored account.
    if (plan.StoreAccount) {
        out.Edited.AuthUser = user;
        out.Edited.AuthPassword = password;
    }
    TSettingsCommand command = BuildRoute(plan.Route, found, out.Edited, user, password, clientId);
    out.Outcome = command.Outcome;
    out.Datagrams = std::move(command.Datagrams);
    return out;
}

bool RemoveConfiguredDevice(TDeviceList& list, const TDevInfo& found)
{
    // The row is looked up again by MAC instead of by a saved index. Returns false when the MAC is
    // gone or RemoveRow fails.
    const std::optional<std::size_t> row = list.IndexOfMac(found.Mac);
    return row && list.RemoveRow(*row);
}

std::optional<TBytes> HiddenKeyCommand(const TDevInfo& device)
{
    if (device.DevType != DeviceFamily::dfZebrin)
        return std::nullopt;
    return BuildZebrinCommand3(device.Mac);
}

TOneKey DeriveOneKeyEdits(const TPcAdapter& pc, const TEdits& current)
{
    if (!current.Mode)
        return {ApplyOutcome::NoAddressMode, current};
    if (*current.Mode != kModeFixed)
        return {ApplyOutcome::NotFixedMode, current};
    const std::optional<TIPv4Bytes> pcAddress = IPStrToBytes(pc.IP);
    const std::optional<TIPv4Bytes> deviceAddress = IPStrToBytes(current.IP);
    if (!pcAddress || !deviceAddress)
        return {ApplyOutcome::BadAddress, current};

    TOneKey out{ApplyOutcome::Ok, current};
    TEdits& e = out.Edits;
    e.IP = DecimalText((*pcAddress)[0]) + "." + DecimalText((*pcAddress)[1]) + "." + DecimalText((*pcAddress)[2]) + "."
        + DecimalText((*deviceAddress)[3]);
    e.SubMask = OrNoAddress(pc.SubMask);
    e.Gateway = OrNoAddress(pc.Gateway);
    if (!e.DnsAuto) {
        if (!TrimView(pc.Dns1).empty()) {
            e.Dns1 = pc.Dns1;
            e.Dns2 = OrNoAddress(pc.Dns2);
        } else {
            // A PC without a first DNS server sends the device to its gateway for both.
            e.Dns1 = e.Gateway;
            e.Dns2 = e.Gateway;
        }
    }
    return out;
}

} // namespace ipcam
