#include "config/set_request.h"

#include "ui/panel_rules.h"
#include "util/address.h"
#include "util/text.h"

namespace ipcam {

namespace {

using F = DeviceFamily;

TSetCheck Refuse(std::string option, std::string reason)
{
    TSetCheck check;
    check.Ok = false;
    check.Option = std::move(option);
    check.Reason = std::move(reason);
    return check;
}

std::optional<std::uint8_t> ModeTag(const std::string& mode)
{
    if (mode == "pppoe")
        return kModePppoe;
    if (mode == "dhcp")
        return kModeDynamic;
    if (mode == "fixed")
        return kModeFixed;
    return std::nullopt;
}

struct TDnsOption {
    bool Auto = false;
    std::string First;
    std::optional<std::string> Second;
};

TDnsOption ParseDns(const std::string& text)
{
    TDnsOption dns;
    if (text == "auto") {
        dns.Auto = true;
        return dns;
    }
    const std::size_t comma = text.find(',');
    dns.First = text.substr(0, comma);
    if (comma != std::string::npos)
        dns.Second = text.substr(comma + 1);
    return dns;
}

bool IsAddress(const std::string& text) { return IPStrToBytes(text).has_value(); }

bool CommaFamily(F f) { return f == F::dfZebrin || f == F::dfTolvenix; }
bool LineFamily(F f) { return f == F::dfCTP || f == F::dfHDS || f == F::dfHDSQV; }

// What each family's command carries and its answer then reports.
struct TCarried {
    bool Name = true, Address = true, Port = true, Mode = true, DnsAuto = false, Dns1 = true, Dns2 = true;
};

TCarried CarriedBy(F family)
{
    TCarried c;
    switch (family) {
    case F::dfZebrin: c.DnsAuto = true; break;
    case F::dfTolvenix: c.Name = false; c.DnsAuto = true; break;
    case F::dfMOI: c.Name = false; c.Mode = false; c.Dns2 = false; break;
    case F::dfUiv2: c.Name = false; break;
    case F::dfHisi: c.Dns2 = false; break;
    case F::dfCTP: c.Mode = false; break; // the answer reports no mode
    case F::dfHDS:
    case F::dfHDSQV: c.DnsAuto = true; break;
    default: break;
    }
    return c;
}

} // namespace

TSetCheck CheckSetSyntax(const TSetRequest& request)
{
    const std::pair<const char*, const std::optional<std::string>*> addresses[] = {
        {"--ip", &request.IP}, {"--mask", &request.SubMask}, {"--gateway", &request.Gateway}};
    for (const auto& [option, value] : addresses)
        if (*value && !IsAddress(**value))
            return Refuse(option, "\"" + **value + "\" is not a dotted IPv4 address");
    if (request.Port) {
        const std::int32_t port = StrToIntDef(*request.Port, 0);
        if (port < 1 || port > 65535 || request.Port->find(' ') != std::string::npos)
            return Refuse("--port", "the HTTP port must be a number from 1 to 65535");
    }
    if (request.Mode && !ModeTag(*request.Mode))
        return Refuse("--mode", "the mode must be pppoe, dhcp or fixed");
    if (request.Dns) {
        const TDnsOption dns = ParseDns(*request.Dns);
        if (!dns.Auto && (!IsAddress(dns.First) || (dns.Second && !IsAddress(*dns.Second))))
            return Refuse("--dns", "give auto, or one or two dotted IPv4 addresses separated by a comma");
    }
    return {};
}

TSetCheck BuildSetEdits(const TDevInfo& found, const TSetRequest& request)
{
    TSetCheck syntax = CheckSetSyntax(request);
    if (!syntax.Ok)
        return syntax;
    const F family = found.DevType;
    const std::string familyName = "a device of family \"" + std::string(FamilyCaption(family)) + "\"";
    const TPanelRules panel = PanelRulesFor(family);
    TSetCheck check;
    TEdits& e = check.Edits;
    e = EditsFromRecord(found);

    if (request.Name) {
        if (!panel.NameEditable)
            return Refuse("--name", "the name of " + familyName + " cannot be changed");
        const std::string name = Trim(*request.Name);
        if (name.size() > 15)
            return Refuse("--name", "a name has at most 15 characters");
        if (CommaFamily(family) && name.find(',') != std::string::npos)
            return Refuse("--name", "the name of " + familyName + " cannot hold a comma");
        if (LineFamily(family) && name.find_first_of("\r\n") != std::string::npos)
            return Refuse("--name", "the name of " + familyName + " cannot hold a line break");
        e.Name = name;
    }
    if (request.Port) {
        if (family == F::dfSQ610 && StrToIntDef(*request.Port, 0) > 9999)
            return Refuse("--port", familyName + " takes HTTP ports up to 9999");
        e.PortText = *request.Port;
    }
    if (request.Mode) {
        if (!panel.ModeShown)
            return Refuse("--mode", "the address mode of " + familyName + " cannot be changed");
        const std::uint8_t mode = *ModeTag(*request.Mode);
        if (mode == kModePppoe && !panel.PppoeOffered)
            return Refuse("--mode", familyName + " offers no PPPoE mode");
        e.Mode = mode;
        if (mode == kModeFixed)
            e.DnsAuto = false; // fixed addresses take their DNS servers by hand
        if (mode == kModePppoe)
            e.DnsAuto = true;
    }
    const bool fixed = e.Mode == kModeFixed;
    const std::pair<const char*, const std::optional<std::string>*> addresses[] = {
        {"--ip", &request.IP}, {"--mask", &request.SubMask}, {"--gateway", &request.Gateway}};
    for (const auto& [option, value] : addresses)
        if (*value && !fixed)
            return Refuse(option, "addresses can be given in fixed mode only (add --mode fixed)");
    if (request.IP)
        e.IP = *request.IP;
    if (request.SubMask)
        e.SubMask = *request.SubMask;
    if (request.Gateway)
        e.Gateway = *request.Gateway;
    if (request.Dns) {
        const TDnsOption dns = ParseDns(*request.Dns);
        if (dns.Auto) {
            if (!panel.DnsModeShown)
                return Refuse("--dns", familyName + " has no automatic DNS choice");
            if (fixed)
                return Refuse("--dns", "auto is not possible in fixed mode");
            e.DnsAuto = true;
        } else {
            if (e.Mode == kModePppoe)
                return Refuse("--dns", "DNS servers cannot be given in PPPoE mode");
            if (dns.Second && !panel.SecondDnsEnabled)
                return Refuse("--dns", familyName + " has no second DNS server");
            e.DnsAuto = false;
            e.Dns1 = dns.First;
            if (dns.Second)
                e.Dns2 = *dns.Second;
        }
    }
    return check;
}

std::vector<std::string> SettingsNotTaken(const TDevInfo& listed, const TSetRequest& request)
{
    const TCarried carried = CarriedBy(listed.DevType);
    std::vector<std::string> missing;
    if (request.Name && carried.Name && listed.Name != Trim(*request.Name))
        missing.push_back("--name");
    if (request.IP && carried.Address && listed.IP != *request.IP)
        missing.push_back("--ip");
    if (request.SubMask && carried.Address && listed.SubMask != *request.SubMask)
        missing.push_back("--mask");
    if (request.Gateway && carried.Address && listed.Gateway != *request.Gateway)
        missing.push_back("--gateway");
    if (request.Port && carried.Port && listed.HttpPort != StrToIntDef(*request.Port, 0))
        missing.push_back("--port");
    if (request.Mode && carried.Mode && listed.IPMode != *ModeTag(*request.Mode))
        missing.push_back("--mode");
    if (request.Dns) {
        const TDnsOption dns = ParseDns(*request.Dns);
        if (dns.Auto) {
            if (carried.DnsAuto && !listed.DnsAuto)
                missing.push_back("--dns");
        } else if ((carried.Dns1 && listed.Dns1 != dns.First)
                   || (dns.Second && carried.Dns2 && listed.Dns2 != *dns.Second)
                   || (carried.DnsAuto && listed.DnsAuto)) {
            missing.push_back("--dns");
        }
    }
    return missing;
}

} // namespace ipcam
