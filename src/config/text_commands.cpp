/*
 * Builds the settings datagrams for the text-based families: one comma-separated query for ZEBRIN
 * or TOLVENIX, one CTP "setip" command, or a series of HDS/1.0 commands. Each builder first
 * refuses, with CommaInText or LineBreakInText, when a typed text holds that command's separator.
 * It compares the edited record with the found one to learn which fields were typed, and always
 * counts the account and password as typed. A builder then returns a TSettingsCommand whose
 * datagrams are sent in order.
 */
#include "config/text_commands.h"

#include "config/field_writer.h"
#include "util/address.h"
#include "util/text.h"

#include <initializer_list>
#include <string>

namespace ipcam {

namespace {

constexpr std::string_view kCommaText = ",";
constexpr std::string_view kLineBreaks = "\r\n";
constexpr std::string_view kCrLf = "\r\n";

bool Holds(std::string_view text, std::string_view chars) { return text.find_first_of(chars) != std::string_view::npos; }

// True when one of the texts the user typed holds one of `chars`. A record field counts as
// typed only when it differs from what the device reported.
bool TypedTextHolds(const TDevInfo& found, const TDevInfo& edited, std::initializer_list<std::string TDevInfo::*> fields,
                    std::initializer_list<std::string_view> dialogTexts, std::string_view chars)
{
    // A field equal to what the device reported is skipped even if it holds the separator, since
    // it was not typed.
    for (const auto field : fields)
        if (edited.*field != found.*field && Holds(edited.*field, chars))
            return true;
    // The dialog texts are always checked, since nothing reported can be compared with them.
    for (const std::string_view text : dialogTexts)
        if (Holds(text, chars))
            return true;
    return false;
}

std::string_view Flag(bool on) { return on ? "1" : "0"; }

// The comma-separated fields after the prefix; `withName` adds field 7.
TBytes CommaCommand(std::string_view prefix, const TDevInfo& found, const TDevInfo& edited, bool withName,
                    std::string_view account, std::string_view password)
{
    // The found MAC comes first, followed by the edited MAC. The name, when present, is the
    // seventh field. The ten texts and flags that follow make 16 fields without the name and 17
    // with it.
    std::vector<std::string> fields = {
        found.Mac,
        edited.Mac,
        edited.IP,
        DecimalText(edited.HttpPort),
        edited.SubMask,
        edited.Gateway,
    };
    if (withName)
        fields.push_back(edited.Name);
    for (const std::string_view value : {
             std::string_view(edited.DdnsServer),
             std::string_view(edited.DdnsUser),
             std::string_view(edited.DdnsPassword),
             Flag(edited.IPMode == kModePppoe),
             Flag(edited.IPMode == kModeDynamic),
             Flag(edited.DnsAuto),
             std::string_view(edited.Dns1),
             std::string_view(edited.Dns2),
             account,
             password,
         })
        fields.emplace_back(value);
    TBytes out;
    AppendText(out, prefix);
    // The prefix already ends in a comma, so commas go only between fields and none trails the
    // last.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            AppendText(out, kCommaText);
        AppendText(out, fields[i]);
    }
    return out;
}

// One HDS command around `body`.
TBytes HdsCommand(const TDevInfo& edited, std::string_view account, std::string_view password,
                  std::string_view clientId, std::string_view body)
{
    // The Authorization line carries the account and password joined by ":" exactly as given, with
    // no encoding applied here.
    std::string text = "CMD * HDS/1.0\r\nCSeq:2\r\nClient-ID:";
    text.append(clientId);
    text.append("\r\nAccept-Type:text/HDP\r\nAuthorization:Basic ");
    text.append(account);
    text.append(":");
    text.append(password);
    text.append("\r\nDevice-ID:");
    text.append(edited.DevId);
    text.append("\r\nContent-Length:");
    // Content-Length counts only the body bytes; the CRLF pair after the body is not included.
    text.append(DecimalText(static_cast<std::int64_t>(body.size())));
    text.append("\r\n\r\n");
    text.append(body);
    text.append("\r\n\r\n");
    return TextBytes(text);
}

std::string_view OnOff(bool on) { return on ? "on" : "off"; }

} // namespace

TSettingsCommand BuildZebrinSettings(const TDevInfo& found, const TDevInfo& edited, std::string_view account,
                                     std::string_view password)
{
    // The name is among the checked fields because this command carries it.
    if (TypedTextHolds(found, edited,
                       {&TDevInfo::Name, &TDevInfo::IP, &TDevInfo::SubMask, &TDevInfo::Gateway, &TDevInfo::Dns1,
                        &TDevInfo::Dns2},
                       {account, password}, kCommaText))
        return Refused(ApplyOutcome::CommaInText);
    return {ApplyOutcome::Ok, {CommaCommand("ZEBRINQUERY,1,", found, edited, true, account, password)}};
}

TSettingsCommand BuildTolvenixSettings(const TDevInfo& found, const TDevInfo& edited, std::string_view account,
                                       std::string_view password)
{
    // The name is neither checked nor sent, since CommaCommand is called without it.
    if (TypedTextHolds(found, edited,
                       {&TDevInfo::IP, &TDevInfo::SubMask, &TDevInfo::Gateway, &TDevInfo::Dns1, &TDevInfo::Dns2},
                       {account, password}, kCommaText))
        return Refused(ApplyOutcome::CommaInText);
    return {ApplyOutcome::Ok, {CommaCommand("TOLVENIXQUERY,1,", found, edited, false, account, password)}};
}

// The MAC is appended as given, with no separator check.
TBytes BuildZebrinCommand3(std::string_view mac)
{
    TBytes out = TextBytes("ZEBRINQUERY,3,");
    AppendText(out, mac);
    return out;
}

TSettingsCommand BuildCtpSettings(const TDevInfo& found, const TDevInfo& edited, std::string_view password)
{
    if (TypedTextHolds(found, edited,
                       {&TDevInfo::Name, &TDevInfo::IP, &TDevInfo::SubMask, &TDevInfo::Gateway, &TDevInfo::Dns1,
                        &TDevInfo::Dns2},
                       {password}, kLineBreaks))
        return Refused(ApplyOutcome::LineBreakInText);

    // The body starts with CRLF and ends with an extra CRLF, and both count toward Content-Length.
    // Each option is one "key value" line.
    std::string body(kCrLf);
    const auto line = [&body](std::string_view key, std::string_view value) {
        body.append(key);
        body.append(value);
        body.append(kCrLf);
    };
    line("-sn ", edited.DevId);
    line("-interface ", found.IP); // the address the device answers on now
    line("-pswd ", password);
    // Only dynamic gives 1; PPPoE and fixed both send 0. The account is not part of this command.
    line("-dhcpen ", edited.IPMode == kModeDynamic ? "1" : "0");
    line("-ip ", edited.IP);
    line("-netmask ", edited.SubMask);
    line("-defgw ", edited.Gateway);
    line("-name ", edited.Name);
    line("-mdns ", edited.Dns1);
    line("-sdns ", edited.Dns2);
    line("-mac ", ColonMac(edited.Mac));
    line("-port ", DecimalText(edited.HttpPort));
    body.append(kCrLf);

    std::string text = "CMD setip CTP/1.0\r\nContent-Length: ";
    text.append(DecimalText(static_cast<std::int64_t>(body.size())));
    text.append(kCrLf);
    text.append(body);
    return {ApplyOutcome::Ok, {TextBytes(text)}};
}

TSettingsCommand BuildHdsSettings(const TDevInfo& found, const TDevInfo& edited, std::string_view account,
                                  std::string_view password, std::string_view clientId)
{
    if (TypedTextHolds(found, edited,
                       {&TDevInfo::Name, &TDevInfo::IP, &TDevInfo::SubMask, &TDevInfo::Gateway, &TDevInfo::Dns1,
                        &TDevInfo::Dns2},
                       {account, password}, kLineBreaks))
        return Refused(ApplyOutcome::LineBreakInText);

    TSettingsCommand result;
    const auto add = [&](std::string_view body) {
        result.Datagrams.push_back(HdsCommand(edited, account, password, clientId, body));
    };
    // Unchanged settings send nothing. If no group below has changed, the result is Ok with no
    // datagrams.
    if (edited.IP != found.IP || edited.SubMask != found.SubMask || edited.Gateway != found.Gateway
        || edited.IPMode != found.IPMode || edited.Dns1 != found.Dns1 || edited.Dns2 != found.Dns2
        || edited.DnsAuto != found.DnsAuto || edited.Mac != found.Mac) {
        std::string body = "netconf set -ipaddr " + edited.IP;
        body += " -netmask " + edited.SubMask;
        body += " -gateway " + edited.Gateway;
        body += " -dhcp ";
        body += OnOff(edited.IPMode == kModeDynamic);
        body += " -fdnsip " + edited.Dns1;
        body += " -sdnsip " + edited.Dns2;
        body += " -dnsstat ";
        body += Flag(edited.DnsAuto);
        body += " -hwaddr " + edited.Mac;
        add(body);
    }
    // A name change sends two commands: the name, then the DDNS settings taken from the edited
    // record.
    if (edited.Name != found.Name) {
        add("dnameset set -name " + edited.Name);
        std::string body = "ddnsset set -fenable ";
        body += OnOff(edited.DdnsEnabled);
        body += " -fport " + DecimalText(edited.DdnsPort);
        body += " -fuser " + edited.DdnsUser;
        body += " -fpasswd " + edited.DdnsPassword;
        body += " -fhost " + edited.DdnsServer;
        add(body);
    }
    if (edited.HttpPort != found.HttpPort)
        add("httpport set -httpport " + DecimalText(edited.HttpPort));
    // Holds up to four datagrams, in the order network, name, DDNS and port.
    return result;
}

} // namespace ipcam
