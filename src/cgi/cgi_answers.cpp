/*
 * Reads the camera series' CGI answers into settings, factory parameters, a Wi-Fi scan list and
 * device records, all built on the two pickers VarValue and StatusValue. The scan reader takes the
 * announced count from the first variable, drops every ";", splits the rest into lines and routes
 * each line by its bracketed number to TakeScanLine, which fills one record. Nothing is shared
 * between calls: each function works only on its arguments, and the two Fill functions write only
 * into the record they are given.
 */
#include "cgi/cgi_answers.h"

#include "config/outer_address.h"
#include "util/text.h"

#include <limits>

namespace ipcam {

namespace {

constexpr std::string_view kVariables = "var";
// Used as the HTTP port when the status page's port is missing, not a number or outside 0 to
// 65535.
constexpr std::uint16_t kPortWhenUnreadable = 81;

// A decimal number as StrToIntDef reads one; none when the text is not one.
std::optional<std::int32_t> Decimal(std::string_view text)
{
    // StrToIntDef is run with two different defaults, and the two results agree only when the text
    // really parsed: "12" gives 12 both times, while "x" gives the minimum once and the maximum
    // once, so it yields none.
    const std::int32_t low = StrToIntDef(text, std::numeric_limits<std::int32_t>::min());
    const std::int32_t high = StrToIntDef(text, std::numeric_limits<std::int32_t>::max());
    if (low != high)
        return std::nullopt;
    return low;
}

// Anything that does not parse reads as 0, so a missing or garbled value cannot be told apart from
// a real 0.
std::int32_t Number(std::string_view text) { return StrToIntDef(text, 0); }

// The text between the first two `quote` characters; empty when there are fewer than two.
std::string_view Quoted(std::string_view line, char quote)
{
    // For example, `ap_ssid[0]="home"` with quote '"' gives home.
    const std::size_t open = line.find(quote);
    if (open == std::string_view::npos)
        return {};
    const std::size_t close = line.find(quote, open + 1);
    if (close == std::string_view::npos)
        return {};
    return line.substr(open + 1, close - open - 1);
}

// The text after the first "=" (the whole line when it has none).
std::string_view AfterEquals(std::string_view line)
{
    const std::size_t eq = line.find('=');
    return eq == std::string_view::npos ? line : line.substr(eq + 1);
}

// Splits at CR, at LF or at one CRLF pair, so "a\r\nb\nc" gives a, b and c. "a\n\nb" keeps an
// empty line in the middle, and a line break at the very end adds no empty line after it.
std::vector<std::string_view> Lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Fills the field of record `k` that `line` names, if it names one.
void TakeScanLine(TWiFiRecord& r, std::string_view line, std::int32_t k)
{
    // For k = 3 the tag is "[3]", so only names such as ap_ssid[3] match. The first name that
    // matches decides which field is filled; Ssid and Dbm0 are trimmed, while Mac and Dbm1 are
    // kept as quoted.
    std::string tag = "[";
    tag += DecimalText(k);
    tag += ']';
    if (Contains(line, "ap_ssid" + tag))
        r.Ssid = Trim(Quoted(line, '"'));
    else if (Contains(line, "ap_mac" + tag))
        r.Mac = std::string(Quoted(line, '"'));
    else if (Contains(line, "ap_security" + tag))
        r.Security = Number(AfterEquals(line));
    else if (Contains(line, "ap_dbm0" + tag))
        r.Dbm0 = Trim(Quoted(line, '\''));
    else if (Contains(line, "ap_dbm1" + tag))
        r.Dbm1 = std::string(Quoted(line, '\''));
    else if (Contains(line, "ap_mode" + tag))
        r.Mode = Number(AfterEquals(line));
}

} // namespace

std::string VarValue(std::string_view answer, std::string_view name)
{
    // The value is assumed to start exactly one character after the name. For "var x=5;", at = 0,
    // start = 6 and end = 7, giving "5". For "var x=;", start and end are both 6, giving empty.
    const std::size_t at = answer.find(name);
    if (at == std::string_view::npos)
        return {};
    const std::size_t start = at + name.size() + 1; // past the "="
    const std::size_t end = answer.find(';', at);
    if (end == std::string_view::npos || end <= start)
        return {};
    std::string value;
    // Every quote is removed, including ones inside the value, not only the surrounding pair.
    for (const char c : answer.substr(start, end - start))
        if (c != '"' && c != '\'')
            value.push_back(c);
    return value;
}

std::string StatusValue(std::string_view answer, std::string_view name)
{
    // With no "=" after the name, the value starts at the name itself. With no carriage return, it
    // runs to the end of the answer, taking in any later lines separated by a bare LF.
    const std::size_t at = answer.find(name);
    if (at == std::string_view::npos)
        return {};
    std::string_view rest = answer.substr(at);
    if (const std::size_t eq = rest.find('='); eq != std::string_view::npos)
        rest.remove_prefix(eq + 1);
    if (!rest.empty() && rest.front() == '"')
        rest.remove_prefix(1);
    if (const std::size_t cr = rest.find('\r'); cr != std::string_view::npos)
        rest = rest.substr(0, cr);
    return Trim(rest);
}

bool HasVariables(std::string_view answer) { return Contains(answer, kVariables); }

WifiSettings ReadWifiSettings(std::string_view answer)
{
    const auto text = [answer](std::string_view name) { return VarValue(answer, name); };
    const auto number = [answer](std::string_view name) { return Number(VarValue(answer, name)); };
    WifiSettings w;
    w.Enable = number("var wifi_enable");
    w.Ssid = text("var wifi_ssid");
    w.Mode = number("var wifi_mode");
    w.Encrypt = number("var wifi_encrypt");
    w.AuthType = number("var wifi_authtype");
    w.DefKey = number("var wifi_defkey");
    w.KeyFormat = number("var wifi_keyformat");
    // The keys are numbered from 1 (wifi_key1 and up), and each key's bit count is looked up under
    // the same name followed by "_bits".
    for (std::size_t i = 0; i < w.Keys.size(); ++i) {
        const std::string key = "var wifi_key" + DecimalText(static_cast<std::int64_t>(i + 1));
        w.Keys[i] = text(key);
        w.KeyBits[i] = number(key + "_bits");
    }
    w.WpaPsk = text("var wifi_wpa_psk");
    return w;
}

FactoryParams ReadFactoryParams(FactoryParams p, bool read, std::string_view answer)
{
    // The checks run in a fixed order. An early return leaves Index, Server, Port, User and Passwd
    // as they were in `p`. Once the fields are read, the first failing rule sets the status: for
    // example, index "10" with port "0" gives NoServer even when no user is set.
    if (!read) {
        p.Status = FactoryStatus::NotRead;
        return p;
    }
    if (!HasVariables(answer)) {
        p.Status = FactoryStatus::NoVariables;
        return p;
    }
    p.Index = VarValue(answer, "factory_index");
    if (p.Index.empty()) {
        p.Status = FactoryStatus::NoIndex;
        return p;
    }
    p.Server = VarValue(answer, "factory_server");
    p.Port = VarValue(answer, "factory_port");
    p.User = VarValue(answer, "factory_user");
    p.Passwd = VarValue(answer, "factory_passwd");
    if (p.Index != "10")
        p.Status = FactoryStatus::WrongIndex;
    else if (p.Server.empty() || p.Port.empty() || p.Port == "0")
        p.Status = FactoryStatus::NoServer;
    else if (p.User.empty())
        p.Status = FactoryStatus::NoUser;
    else
        p.Status = FactoryStatus::Complete;
    return p;
}

std::optional<std::vector<TWifiListEntry>> ReadWifiScan(std::string_view answer)
{
    // The number of access points is the first variable's value.
    std::int32_t count = 0;
    // The count runs from the first "=" to the next ";": "var ap_number=3;" gives 3. An answer
    // with no "=", or a count that is not a number, reads as 0 and gives an empty list.
    if (const std::size_t eq = answer.find('='); eq != std::string_view::npos) {
        const std::size_t end = answer.find(';', eq + 1);
        count = Number(answer.substr(eq + 1, end == std::string_view::npos ? std::string_view::npos : end - eq - 1));
    }
    if (count < 0 || count > kMaxAccessPoints)
        return std::nullopt;
    std::vector<TWifiListEntry> list;
    if (count == 0)
        return list;

    std::string_view rest = answer;
    // When "ap_ssid[0]" is absent, the whole answer is read, so the count line itself must carry a
    // bracketed number or the whole result fails.
    if (const std::size_t first = answer.find("ap_ssid[0]"); first != std::string_view::npos)
        rest = answer.substr(first);
    std::string text;
    // With the semicolons gone, each value ends where its line ends.
    for (const char c : rest)
        if (c != ';')
            text.push_back(c);

    std::vector<TWiFiRecord> records(static_cast<std::size_t>(count));
    for (const std::string_view line : Lines(text)) {
        if (TrimView(line).empty())
            continue;
        const std::size_t open = line.find('[');
        const std::size_t close = line.find(']');
        // A non-blank line needs a "[" before a "]"; without that, the whole scan fails instead of
        // skipping the line.
        if (open == std::string_view::npos || close == std::string_view::npos || close < open)
            return std::nullopt;
        const std::optional<std::int32_t> k = Decimal(line.substr(open + 1, close - open - 1));
        if (!k)
            return std::nullopt;
        // A well-formed number outside 0 to count-1 is skipped without failing the scan.
        if (*k < 0 || *k >= count)
            continue; // no such access point
        TakeScanLine(records[static_cast<std::size_t>(*k)], line, *k);
    }
    // Each entry reads "Ssid(Dbm0)", for example "home(-40)"; an access point that had no lines
    // still gets an entry, "()".
    list.reserve(records.size());
    for (TWiFiRecord& r : records) {
        std::string entry = r.Ssid + "(" + r.Dbm0 + ")";
        list.push_back({std::move(entry), std::move(r)});
    }
    return list;
}

std::string StatusPageVersion(std::string_view answer)
{
    // `sys_ver="1.2.3";` gives 1.2.3. Each step that finds nothing leaves the text as it was,
    // which leads to the fallbacks listed in the header.
    std::string_view s = answer;
    if (const std::size_t at = s.find("sys_ver=\""); at != std::string_view::npos)
        s.remove_prefix(at);
    if (const std::size_t open = s.find('"'); open != std::string_view::npos)
        s.remove_prefix(open + 1);
    if (const std::size_t close = s.find('"'); close != std::string_view::npos)
        s = s.substr(0, close);
    return std::string(s);
}

std::string BaseHost(std::string_view base)
{
    std::string_view s = base;
    if (const std::size_t slashes = s.find("//"); slashes != std::string_view::npos)
        s.remove_prefix(slashes + 2);
    if (const std::size_t colon = s.find(':'); colon != std::string_view::npos)
        s = s.substr(0, colon);
    return std::string(s);
}

bool VersionBefore(std::string_view version, std::string_view than) { return version.compare(than) < 0; }

std::string BaseAddress(const TDevInfo& device) { return InnerAddress(device); }

std::string ScanBase(const TDevInfo& device)
{
    return "Http://" + device.IP + ":" + DecimalText(device.HttpPort) + "/";
}

std::string FactoryMac(std::string_view mac)
{
    // Only ASCII A to Z are lowered; any other character is kept as is. "00-1A-2B-3C-4D-5E"
    // becomes 00:1a:2b:3c:4d:5e.
    std::string digits;
    for (const char c : TrimView(mac))
        if (c != ':' && c != '-')
            digits.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    std::string out;
    // Digits are taken in pairs, so an odd last digit is dropped: "ABC" gives "ab".
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
        if (!out.empty())
            out += ':';
        out += digits.substr(i, 2);
    }
    return Trim(out);
}

void FillFromParams(TDevInfo& record, std::string_view answer, std::string_view user, std::string_view password)
{
    // Overwrites every network and DDNS field with the page's values. DnsAuto, DdnsPort and
    // OuterPortFlag get fixed values whatever the page says.
    record.DevType = DeviceFamily::dfT352;
    record.SubType = 0;
    record.IP = StatusValue(answer, "ip");
    record.SubMask = StatusValue(answer, "mask");
    record.Gateway = StatusValue(answer, "geteway"); // the page's own spelling
    record.Dns1 = StatusValue(answer, "dns1");
    record.Dns2 = StatusValue(answer, "dns2");
    record.DnsAuto = false;
    const std::optional<std::int32_t> port = Decimal(StatusValue(answer, "port"));
    // "8080" gives 8080, while "abc", "-1" or "70000" all fall back to port 81.
    record.HttpPort = port && *port >= 0 && *port <= 65535 ? static_cast<std::uint16_t>(*port) : kPortWhenUnreadable;
    // Only the exact value "1" selects dynamic addressing; a missing or other value selects fixed.
    record.IPMode = StatusValue(answer, "dhcpen") == "1" ? kModeDynamic : kModeFixed;
    record.AuthUser = std::string(user);
    record.AuthPassword = std::string(password);
    record.DdnsEnabled = StatusValue(answer, "ddns_service") == "1";
    record.DdnsUser = StatusValue(answer, "ddns_user");
    record.DdnsPassword = StatusValue(answer, "ddns_pwd");
    record.DdnsServer = StatusValue(answer, "ddns_proxy_svr");
    record.DdnsPort = 808;
    record.OuterPortFlag = 0;
}

void FillFromStatus(TDevInfo& record, std::string_view answer)
{
    // The MAC key is derived from the text just read, so a page without "mac" leaves both fields
    // holding whatever NormalizeMac makes of an empty text.
    record.Mac = StatusValue(answer, "mac");
    record.MacKey = NormalizeMac(record.Mac);
    record.Name = StatusValue(answer, "alias");
    record.Version = StatusValue(answer, "sys_ver");
    record.DevId = StatusValue(answer, "deviceid");
}

} // namespace ipcam
