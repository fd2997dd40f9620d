/*
 * Turns a command-line settings request into edited values for one device, or into the first
 * refusal, and later compares what the device lists against that request. CheckSetSyntax judges
 * the typed forms without a device. BuildSetEdits runs that check first, then starts from the
 * device's reported record and applies each option. Each option is held both to the family's panel
 * rules (PanelRulesFor) and to what its settings command carries (CarriedBy). CheckAccountTexts
 * applies the same carried-field and separator rules to the account texts. VerifySettings uses the
 * same CarriedBy table to tell options the answer does not report from options the device did not
 * take.
 */
#include "config/set_request.h"

#include "ui/panel_rules.h"
#include "util/address.h"
#include "util/text.h"

#include <algorithm>
#include <bit>

namespace ipcam {

namespace {

using F = DeviceFamily;

// CharacterCount turns this into a character limit, so a name of 15 two-byte UTF-8 characters
// passes here even though it is 30 bytes; the byte limit is applied separately by CheckText.
constexpr std::size_t kNameChars = 15; // the name field of the details panel counts characters

// The default outcome Ok means the window has no message of its own for this refusal and shows
// only `reason`.
TSetCheck Refuse(std::string option, std::string reason, ApplyOutcome outcome = ApplyOutcome::Ok)
{
    TSetCheck check;
    check.Ok = false;
    check.Option = std::move(option);
    check.Reason = std::move(reason);
    check.Outcome = outcome;
    return check;
}

// Matches the exact lower-case words only, so "DHCP" is refused by CheckSetSyntax.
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

bool IsTypedAddress(const std::string& text) { return ParseTypedAddress(text).has_value(); }

// These groups decide which separator CheckText refuses: a comma for the comma-separated commands,
// CR or LF for the line-based ones.
bool CommaFamily(F f) { return f == F::dfZebrin || f == F::dfTolvenix; }
bool LineFamily(F f) { return f == F::dfCTP || f == F::dfHDS || f == F::dfHDSQV; }

// What each family's settings command carries, and what its answer reports afterwards. A text
// field of fixed size holds at most the bytes given; a text command holds no text longer than
// one datagram (and the whole command is checked against that size before it is sent). The
// video-server library takes its texts zero-terminated, of any length.
constexpr std::size_t kInDatagram = kMaxDatagramBytes;
// As a byte limit this can never be exceeded, so the size test in CheckText never refuses for the
// families that use it.
constexpr std::size_t kAnyLength = static_cast<std::size_t>(-1);

// The defaults describe a family that carries a name, the mode with PPPoE, and a second DNS
// server, but no automatic-DNS choice, account or password. CarriedBy only overrides what differs.
struct TCarried {
    bool Name = true;
    std::size_t NameBytes = kInDatagram;
    bool Mode = true;
    bool Pppoe = true;      // PPPoE beside dynamic and fixed
    bool DnsAuto = false;   // the automatic-DNS choice
    bool Dns2 = true;
    bool User = false;
    std::size_t UserBytes = kInDatagram;
    bool Password = false;
    std::size_t PasswordBytes = kInDatagram;
    bool ModeReported = true; // the family's answer tells the mode
};

// Families not listed fall to the default case and get the defaults unchanged.
TCarried CarriedBy(F family)
{
    TCarried c;
    switch (family) {
    case F::dfSQ610:
        c.NameBytes = 16; // a 16-byte item
        break;
    case F::dfZebrin:
        c.DnsAuto = c.User = c.Password = true;
        break;
    case F::dfTolvenix:
        c.Name = false;
        c.DnsAuto = c.User = c.Password = true;
        break;
    case F::dfMOI:
        c.Name = c.Mode = c.Pppoe = c.Dns2 = false;
        c.User = c.Password = true;
        c.UserBytes = c.PasswordBytes = 13; // 13-byte fields
        break;
    case F::dfUiv2:
        c.Name = false;
        break;
    case F::dfHisi:
        c.Pppoe = c.Dns2 = false; // the library takes dynamic or not
        c.User = c.Password = true;
        c.NameBytes = c.UserBytes = c.PasswordBytes = kAnyLength;
        break;
    case F::dfCTP:
        c.Pppoe = false; // -dhcpen 1 or 0
        c.Password = true; // the account is not sent
        c.ModeReported = false;
        break;
    case F::dfHDS:
    case F::dfHDSQV:
        c.Pppoe = false; // -dhcp on or off
        c.DnsAuto = c.User = c.Password = true;
        break;
    case F::dfBin6801:
        c.NameBytes = 23; // zero-terminated within 24 bytes
        c.Pppoe = false;
        break;
    case F::dfT352:
        c.NameBytes = 79; // zero-terminated within 80 bytes
        c.Pppoe = false;
        c.User = c.Password = true;
        c.UserBytes = 31;
        c.PasswordBytes = 32;
        break;
    default:
        break;
    }
    return c;
}

std::string FamilyText(F family) { return "family \"" + std::string(FamilyCaption(family)) + "\""; }

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx). For example, "Café" is the
// bytes 43 61 66 C3 A9: five bytes, four characters.
std::size_t CharacterCount(std::string_view utf8)
{
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// C0 controls, DEL and the C1 controls (U+0080 to U+009F, two bytes in UTF-8).
bool HoldsControlCharacter(std::string_view utf8)
{
    // C1 controls are found as the lead byte 0xC2 followed by a byte up to 0x9F, which is how
    // U+0080 to U+009F are encoded.
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x20 || c == 0x7F)
            return true;
        if (c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) <= 0x9F)
            return true;
    }
    return false;
}

std::string Dotted(std::uint32_t word)
{
    return DecimalText(word >> 24) + "." + DecimalText((word >> 16) & 0xFF) + "." + DecimalText((word >> 8) & 0xFF) + "."
        + DecimalText(word & 0xFF);
}

// Packs the four bytes most significant first, the inverse of Dotted.
std::uint32_t Word(const TIPv4Bytes& b)
{
    return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
}

// Checks address, mask and gateway together; `option` is the one named in a refusal.
TSetCheck CheckPlan(const std::string& ip, const std::string& mask, const std::string& gateway, const char* ipOption,
                    const char* gatewayOption)
{
    const std::optional<TIPv4Bytes> a = IPStrToBytes(ip);
    const std::optional<TIPv4Bytes> m = IPStrToBytes(mask);
    const std::optional<TIPv4Bytes> g = IPStrToBytes(gateway);
    TSetCheck check;
    // An unparsable value or a non-contiguous mask passes here with Ok and no warning.
    if (!a || !m || !g || !IsContiguousMask(*m))
        return check; // what the device reported cannot be judged; the command builders check it
    const std::uint32_t maskWord = Word(*m);
    const std::string subnet = Dotted(Word(*a) & maskWord) + "/" + DecimalText(std::popcount(maskWord));
    const TAddressPlan plan = CheckAddressPlan(*a, *m, *g);
    switch (plan.Fault) {
    case TAddressFault::None:
        break;
    case TAddressFault::AddressIsGateway:
        return Refuse(ipOption, "the address " + ip + " is the gateway's address");
    case TAddressFault::AddressIsNetwork:
        return Refuse(ipOption, "the address " + ip + " is the network address of its subnet " + subnet);
    case TAddressFault::AddressIsBroadcast:
        return Refuse(ipOption, "the address " + ip + " is the broadcast address of its subnet " + subnet);
    case TAddressFault::GatewayIsNetwork:
        return Refuse(gatewayOption, "the gateway " + gateway + " is the network address of the subnet " + subnet);
    case TAddressFault::GatewayIsBroadcast:
        return Refuse(gatewayOption, "the gateway " + gateway + " is the broadcast address of the subnet " + subnet);
    }
    // An outside gateway is not refused; the flag only reaches the caller for a warning.
    check.GatewayOutsideSubnet = plan.GatewayOutsideSubnet;
    return check;
}

// Refuses a typed text the command cannot carry: longer than `room` bytes, or holding a
// character that would change the command's structure.
TSetCheck CheckText(F family, const std::string& option, const std::string& text, std::size_t room,
                    const char* what)
{
    // The byte length is tested before the separators, so an overlong text holding a comma is
    // reported as too long. Only the separator refusals carry an outcome the window has a message
    // for.
    if (text.size() > room)
        return Refuse(option, "the settings command of " + FamilyText(family) + " holds at most " + DecimalText(
                                  static_cast<std::int64_t>(room)) + " bytes of the " + what + "; this one has "
                                  + DecimalText(static_cast<std::int64_t>(text.size())));
    if (CommaFamily(family) && text.find(',') != std::string::npos)
        return Refuse(option, "a comma", ApplyOutcome::CommaInText);
    if (LineFamily(family) && text.find_first_of("\r\n") != std::string::npos)
        return Refuse(option, "a line break", ApplyOutcome::LineBreakInText);
    return {};
}

} // namespace

// Trimming removes only the outer whitespace; a space left inside the text makes it not a MAC.
std::optional<std::string> TypedMacKey(std::string_view text)
{
    text = TrimView(text);
    if (text.find(' ') != std::string_view::npos)
        return std::nullopt;
    const std::string key = NormalizeMac(text);
    const auto isHex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
    // The result must be exactly twelve characters, each 0-9 or upper-case A-F, after
    // NormalizeMac.
    if (key.size() != 12 || !std::all_of(key.begin(), key.end(), isHex))
        return std::nullopt;
    return key;
}

TSetCheck CheckSetSyntax(const TSetRequest& request)
{
    // Only the first failing rule is reported, in the order the checks appear below.
    if (!request.ChangesSomething())
        return Refuse("", "give at least one setting to change (--name, --ip, --mask, --gateway, --port, --mode or "
                          "--dns)");
    const std::pair<const char*, const std::optional<std::string>*> addresses[] = {
        {"--ip", &request.IP}, {"--mask", &request.SubMask}, {"--gateway", &request.Gateway}};
    for (const auto& [option, value] : addresses)
        if (*value && !IsTypedAddress(**value))
            return Refuse(option, "\"" + **value
                                      + "\" is not an IPv4 address (four numbers from 0 to 255 separated by \".\", "
                                        "without leading zeros)");
    // The address loop above has already proved that this text parses, so dereferencing
    // ParseTypedAddress is sound here.
    if (request.SubMask && !IsContiguousMask(*ParseTypedAddress(*request.SubMask)))
        return Refuse("--mask", "\"" + *request.SubMask + "\" is not a subnet mask (ones, then zeros only)");
    if (request.Port) {
        // Text that is not a number becomes 0 and so falls below the range. The space test refuses
        // text such as "80 81" in case StrToIntDef accepts it.
        const std::int32_t port = StrToIntDef(*request.Port, 0);
        if (port < 1 || port > 65535 || request.Port->find(' ') != std::string::npos)
            return Refuse("--port", "the HTTP port must be a number from 1 to 65535");
    }
    if (request.Mode && !ModeTag(*request.Mode))
        return Refuse("--mode", "the mode must be pppoe, dhcp or fixed");
    if (request.Dns) {
        const TDnsOption dns = ParseDns(*request.Dns);
        if (!dns.Auto && (!IsTypedAddress(dns.First) || (dns.Second && !IsTypedAddress(*dns.Second))))
            return Refuse("--dns", "give auto, or one or two IPv4 addresses separated by a comma (four numbers from 0 "
                                   "to 255 separated by \".\", without leading zeros)");
    }
    // The plan is only judged when all three values are typed. BuildSetEdits judges mixed cases
    // later, against the device's own values.
    if (request.IP && request.SubMask && request.Gateway) {
        TSetCheck plan = CheckPlan(*request.IP, *request.SubMask, *request.Gateway, "--ip", "--gateway");
        if (!plan.Ok)
            return plan;
    }
    return {};
}

TSetCheck BuildSetEdits(const TDevInfo& found, const TSetRequest& request)
{
    // Passing the syntax check is what makes the later ModeTag dereference and the ParseDns
    // results sound.
    TSetCheck syntax = CheckSetSyntax(request);
    if (!syntax.Ok)
        return syntax;
    const F family = found.DevType;
    const std::string familyName = "a device of " + FamilyText(family);
    const std::string command = "the settings command of " + FamilyText(family);
    const TPanelRules panel = PanelRulesFor(family);
    const TCarried carried = CarriedBy(family);
    TSetCheck check;
    TEdits& e = check.Edits;
    // Options not given keep the device's reported values, and later rules (fixed mode, PPPoE, the
    // address plan) see this merged state.
    e = EditsFromRecord(found);

    if (request.Name) {
        if (!panel.NameEditable)
            return Refuse("--name", "the name of " + familyName + " cannot be changed");
        if (!carried.Name)
            return Refuse("--name", command + " carries no name");
        // The name is trimmed before every test and before it is stored, so surrounding spaces
        // count neither as characters nor as bytes.
        const std::string name = Trim(*request.Name);
        if (CharacterCount(name) > kNameChars)
            return Refuse("--name", "a name has at most 15 characters");
        if (HoldsControlCharacter(name))
            return Refuse("--name", "a name cannot hold a control character");
        if (TSetCheck text = CheckText(family, "--name", name, carried.NameBytes, "name"); !text.Ok)
            return text;
        e.Name = name;
    }
    if (request.Port) {
        // Only this family has the lower limit; the syntax check already bounded the port to 1 to
        // 65535.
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
        if (mode == kModePppoe && !carried.Pppoe)
            return Refuse("--mode", command + " carries no PPPoE mode, only dhcp or fixed");
        e.Mode = mode;
        // dhcp leaves DnsAuto as the device reported it; only fixed and PPPoE force it.
        if (mode == kModeFixed)
            e.DnsAuto = false; // fixed addresses take their DNS servers by hand
        if (mode == kModePppoe)
            e.DnsAuto = true;
    }
    // Taken from the merged edits, so a device already in fixed mode accepts addresses without
    // --mode, and a request that switches to dhcp refuses them.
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
    if (request.IP || request.SubMask || request.Gateway) {
        // The option blamed is the typed one nearest to the fault. For example, with only
        // --gateway given and a new gateway equal to the device's address, the AddressIsGateway
        // refusal names --gateway.
        const char* ipOption = request.IP ? "--ip" : (request.SubMask ? "--mask" : "--gateway");
        const char* gatewayOption = request.Gateway ? "--gateway" : (request.SubMask ? "--mask" : "--ip");
        const TSetCheck plan = CheckPlan(e.IP, e.SubMask, e.Gateway, ipOption, gatewayOption);
        if (!plan.Ok)
            return plan;
        check.GatewayOutsideSubnet = plan.GatewayOutsideSubnet;
    }
    if (request.Dns) {
        const TDnsOption dns = ParseDns(*request.Dns);
        if (dns.Auto) {
            if (!panel.DnsModeShown)
                return Refuse("--dns", familyName + " has no automatic DNS choice");
            if (!carried.DnsAuto)
                return Refuse("--dns", command + " carries no automatic DNS choice");
            // `fixed` and e.Mode include the device's own mode, so these refusals can apply even
            // when --mode is not given.
            if (fixed)
                return Refuse("--dns", "auto is not possible in fixed mode");
            e.DnsAuto = true;
        } else {
            if (e.Mode == kModePppoe)
                return Refuse("--dns", "DNS servers cannot be given in PPPoE mode");
            if (dns.Second && !panel.SecondDnsEnabled)
                return Refuse("--dns", familyName + " has no second DNS server");
            // With a single server the record's Dns2 stays as the device reported it.
            e.DnsAuto = false;
            e.Dns1 = dns.First;
            if (dns.Second)
                e.Dns2 = *dns.Second;
        }
    }
    return check;
}

TSetCheck CheckAccountTexts(DeviceFamily family, const std::optional<std::string>& user,
                            const std::optional<std::string>& password, std::string_view passwordOption)
{
    const TCarried carried = CarriedBy(family);
    const std::string command = "the settings command of " + FamilyText(family);
    // A password option name without "--", such as IPCF_PASSWORD, marks a password taken from the
    // environment. Such a password is ignored rather than refused where the command carries none.
    const bool fromEnvironment = !StartsWith(passwordOption, "--");
    if (user) {
        if (!carried.User)
            return Refuse("--user", command + " carries no account");
        if (TSetCheck text = CheckText(family, "--user", Trim(*user), carried.UserBytes, "account"); !text.Ok)
            return text;
    }
    // Both texts are trimmed before checking, matching what is sent.
    if (password && carried.Password) {
        if (TSetCheck text = CheckText(family, std::string(passwordOption), Trim(*password), carried.PasswordBytes,
                                       "password");
            !text.Ok)
            return text;
    } else if (password && !fromEnvironment) {
        return Refuse(std::string(passwordOption), command + " carries no password");
    }
    return {};
}

bool CommandCarriesAccount(DeviceFamily family)
{
    const TCarried carried = CarriedBy(family);
    return carried.User || carried.Password;
}

TSetVerification VerifySettings(const TDevInfo& listed, const TSetRequest& request)
{
    const TCarried carried = CarriedBy(listed.DevType);
    TSetVerification v;
    // A setting that is reported and equal lands in neither list. One that is not reported is
    // never compared, whatever its value.
    const auto compare = [&v](bool reported, bool same, const char* option) {
        if (!reported)
            v.NotChecked.push_back(option);
        else if (!same)
            v.NotTaken.push_back(option);
    };
    if (request.Name)
        compare(carried.Name, listed.Name == Trim(*request.Name), "--name");
    if (request.IP)
        compare(true, listed.IP == *request.IP, "--ip");
    if (request.SubMask)
        compare(true, listed.SubMask == *request.SubMask, "--mask");
    if (request.Gateway)
        compare(true, listed.Gateway == *request.Gateway, "--gateway");
    if (request.Port)
        compare(true, listed.HttpPort == StrToIntDef(*request.Port, 0), "--port");
    // For a family with ModeReported false, such as CTP, --mode always lands in NotChecked.
    if (request.Mode)
        compare(carried.Mode && carried.ModeReported, listed.IPMode == ModeTag(*request.Mode), "--mode");
    if (request.Dns) {
        const TDnsOption dns = ParseDns(*request.Dns);
        if (dns.Auto)
            compare(carried.DnsAuto, listed.DnsAuto, "--dns");
        else
            compare(true,
                    listed.Dns1 == dns.First && (!dns.Second || !carried.Dns2 || listed.Dns2 == *dns.Second)
                        && !(carried.DnsAuto && listed.DnsAuto),
                    "--dns");
    }
    return v;
}

} // namespace ipcam
