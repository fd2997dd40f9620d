// The settings commands of the text families: the comma-separated ZEBRIN and TOLVENIX commands
// and ZEBRIN command 3, the CTP "setip" command and the HDS commands. PRAXO devices take none.

#include "settings_fields.h"

#include <array>
#include <initializer_list>

namespace ipcam::devsim {

namespace {

// The MAC text as digits only, upper case, so that "00-1a-2b-3c-4d-5e" names 001A2B3C4D5E.
QByteArray MacDigits(QByteArrayView text)
{
    // Only ':' and '-' are dropped, so "00:1a:2b:3c:4d:5e" becomes "001A2B3C4D5E". Any other
    // separator stays in and keeps the text from matching.
    QByteArray out;
    for (const char c : text)
        if (c != ':' && c != '-')
            out.append(c);
    return out.toUpper();
}

// The device of the three comma families whose MAC the text names, in any of its written forms.
std::optional<int> FindCommaDevice(const TSimDevices& devices, QByteArrayView macText)
{
    const QByteArray digits = MacDigits(macText);
    // Families are searched in this order and the first match returns. If two families share a
    // MAC, the earlier family wins.
    for (const TFamily family : {TFamily::Zebrin, TFamily::Praxo, TFamily::Tolvenix})
        for (const int i : devices.OfFamily(family))
            if (HexMacText(devices.At(i).MacBytes) == digits)
                return i;
    return std::nullopt;
}

// Names the device of a comma command by the MAC in its first field; false when the command
// names none, or one that must not take it.
bool NameCommaDevice(const TSimDevices& devices, TFamily family, QByteArrayView macText, TSettingsReading& r)
{
    // With no match, this returns false without recording a problem, so the caller sees an unnamed
    // device and no reason.
    const std::optional<int> index = FindCommaDevice(devices, macText);
    if (!index)
        return false;
    // The device is recorded before the family checks, so a rejected reading still says which
    // device the command reached.
    r.Device = *index;
    const TSimDevice& d = devices.At(*index);
    if (d.Family == TFamily::Praxo) {
        r.Problems.append("names a PRAXO device, and PRAXO devices are never configured");
        return false;
    }
    if (d.Family != family) {
        r.Problems.append(QString("names a %1 device").arg(FamilyName(d.Family)));
        return false;
    }
    // The match above used digits only, but the command must write the MAC exactly as the device
    // reports it. For example, "00-1A-…" against a reported "00:1A:…" finds the device and is then
    // refused.
    if (macText != d.Mac) {
        r.Problems.append(QString("names the device as %1, not as it reports its MAC (%2)")
                              .arg(Quoted(macText), Quoted(d.Mac)));
        return false;
    }
    return true;
}

// The fields of the ZEBRIN command, in order; the TOLVENIX command has all but the name.
enum TCommaField {
    // The values index kCommaFieldNames and give each field's position in the ZEBRIN command.
    // kCommaFieldCount is 17.
    kFoundMac, kMac, kIP, kPort, kMask, kGateway, kName, kDdnsServer, kDdnsUser, kDdnsPassword,
    kPppoeFlag, kDynamicFlag, kDnsAutoFlag, kDns1, kDns2, kAccount, kPassword, kCommaFieldCount,
};
constexpr std::array<const char*, kCommaFieldCount> kCommaFieldNames = {
    "target MAC", "MAC", "IP", "HTTP port", "mask", "gateway", "name", "DDNS server", "DDNS user",
    "DDNS password", "PPPoE flag", "dynamic flag", "automatic-DNS flag", "DNS 1", "DNS 2", "account", "password",
};

// Wraps the fields that follow the prefix, so both families' readers can ask for a field by
// TCommaField whether or not the name is present.
class TCommaFields {
public:
    TCommaFields(QList<QByteArray> fields, bool withName) : FFields(std::move(fields)), FWithName(withName) {}

    // 17 fields for ZEBRIN and 16 for TOLVENIX, which lacks kName.
    int Expected() const { return FWithName ? kCommaFieldCount : kCommaFieldCount - 1; }
    int Count() const { return static_cast<int>(FFields.size()); }
    // The field's number in this family's command, counted from 1 after the prefix.
    int Number(TCommaField f) const { return FWithName || f < kName ? f + 1 : f; }
    // There is no bounds check. Before the count check, callers read only kFoundMac, and split
    // always yields at least one element, so index 0 exists.
    const QByteArray& operator[](TCommaField f) const { return FFields[Number(f) - 1]; }
    QString Describe(TCommaField f) const
    {
        // For example, a bad IP reads as "field 3 (IP)" followed by the quoted value.
        return QString("field %1 (%2) %3").arg(Number(f)).arg(kCommaFieldNames[f], Quoted((*this)[f]));
    }

private:
    QList<QByteArray> FFields;
    bool FWithName;
};

bool IsFlag(QByteArrayView text) { return text == "0" || text == "1"; }

} // namespace

TSettingsReading ReadCommaSettings(const TSimDevices& devices, TFamily family, QByteArrayView datagram)
{
    // The reader handles ZEBRIN and TOLVENIX. Any family other than ZEBRIN takes the TOLVENIX
    // prefix and the nameless layout.
    const bool zebrin = family == TFamily::Zebrin;
    const QByteArray prefix = zebrin ? "ZEBRINQUERY,1," : "TOLVENIXQUERY,1,";
    TSettingsReading r;
    r.What = FamilyName(family) + " settings";
    // The prefix is skipped by length only and its text is not compared. What remains is split on
    // every comma.
    const TCommaFields f(datagram.toByteArray().mid(prefix.size()).split(','), zebrin);
    // Naming, the sub-type and the field count each stop the reading at the first failure. The
    // field checks after them only collect problems, so one reading can report several.
    if (!NameCommaDevice(devices, family, f[kFoundMac], r))
        return r;
    const TSimDevice& d = devices.At(r.Device);
    // Only sub-type 2 ZEBRIN devices accept settings. TOLVENIX devices have no such check.
    if (zebrin && d.SubType != 2) {
        r.Problems.append(QString("a ZEBRIN device of sub-type %1 is never configured").arg(d.SubType));
        return r;
    }
    if (f.Count() != f.Expected()) {
        r.Problems.append(QString("carries %1 fields after the prefix, not %2").arg(f.Count()).arg(f.Expected()));
        return r;
    }

    const auto problem = [&](TCommaField field, const QString& why) {
        r.Problems.append(f.Describe(field) + " " + why);
    };
    // With mayBeEmpty and an empty field, the optional stays unset. Otherwise it is set from the
    // text, and stays empty when the text is not an address.
    const auto address = [&](TCommaField field, std::optional<QHostAddress>& into, bool mayBeEmpty) {
        if (mayBeEmpty && f[field].isEmpty())
            return; // a DNS server the device did not report: it keeps its own
        into = DottedAddress(f[field]);
        if (!into)
            problem(field, "is not a dotted IPv4 address");
    };
    const auto unchanged = [&](TCommaField field, const QByteArray& value) {
        if (f[field] != value)
            problem(field,
                    QString("differs from the device's %1, which the command carries unchanged").arg(Quoted(value)));
    };

    // The command must carry the MAC text exactly as reported, the same rule as for the first
    // field.
    if (f[kMac] != d.Mac)
        problem(kMac, "changes the MAC, which the device keeps");
    address(kIP, r.Change.IP, false);
    r.Change.HttpPort = DecimalPort(f[kPort]);
    if (!r.Change.HttpPort)
        problem(kPort, "is not a port from 1 to 65535");
    address(kMask, r.Change.SubMask, false);
    address(kGateway, r.Change.Gateway, false);
    // TOLVENIX has no name field, so Change.Name stays unset for it.
    if (zebrin)
        r.Change.Name = f[kName];
    // The DDNS fields cannot be changed here. Each must repeat the device's current value byte for
    // byte.
    unchanged(kDdnsServer, d.DdnsServer);
    unchanged(kDdnsUser, d.DdnsUser);
    unchanged(kDdnsPassword, d.DdnsPassword);
    for (const TCommaField flag : {kPppoeFlag, kDynamicFlag, kDnsAutoFlag})
        if (!IsFlag(f[flag]))
            problem(flag, "is neither 0 nor 1");
    // A conflict is reported, but Mode is still set below. PPPoE is tested first, so it wins.
    if (f[kPppoeFlag] == "1" && f[kDynamicFlag] == "1")
        r.Problems.append("asks for the PPPoE and the dynamic mode at once");
    // For example, PPPoE "0" and dynamic "0" give Fixed. A flag that is neither "0" nor "1" counts
    // as not set.
    r.Change.Mode = f[kPppoeFlag] == "1" ? TAddressMode::Pppoe
        : f[kDynamicFlag] == "1"         ? TAddressMode::Dhcp
                                         : TAddressMode::Fixed;
    r.Change.DnsAuto = f[kDnsAutoFlag] == "1";
    address(kDns1, r.Change.Dns1, true);
    address(kDns2, r.Change.Dns2, true);
    // A wrong account or password is kept apart from Problems, so the command's layout can be
    // valid while the login fails.
    r.WrongAccount = f[kAccount] != d.AuthUser || f[kPassword] != d.AuthPassword;
    return r;
}

TSettingsReading ReadZebrinCommand3(const TSimDevices& devices, QByteArrayView datagram)
{
    // "ZEBRINQUERY,3," and the MAC text, nothing else. It changes no setting, and any ZEBRIN
    // device takes it, whatever its sub-type.
    TSettingsReading r;
    r.What = "ZEBRIN command 3";
    const QByteArrayView prefix = "ZEBRINQUERY,3,";
    // The datagram must be at least as long as the prefix for sliced to be valid.
    // NameCommaDevice's result is ignored, because any refusal already sits in r.Problems and
    // nothing else is read.
    NameCommaDevice(devices, TFamily::Zebrin, datagram.sliced(prefix.size()), r);
    return r;
}

TSettingsReading ReadPraxoCommand(const TSimDevices& devices, QByteArrayView datagram)
{
    TSettingsReading r;
    r.What = "PRAXO command";
    // Every field, the prefix included, is tried as a MAC. The first one naming a PRAXO device
    // records it, so the refusal below can name the device.
    for (const QByteArray& field : datagram.toByteArray().split(',')) {
        const std::optional<int> index = FindCommaDevice(devices, field);
        if (index && devices.At(*index).Family == TFamily::Praxo) {
            r.Device = *index;
            break;
        }
    }
    // Added in every case, whether or not a device was found.
    r.Problems.append("PRAXO devices are never configured");
    return r;
}

TSettingsReading ReadCtpSettings(const TSimDevices& devices, QByteArrayView datagram)
{
    TSettingsReading r;
    r.What = "CTP setip";
    const QByteArray text = datagram.toByteArray();

    // The command names its device by the address it has now.
    const QByteArray interfaceKey = "\r\n-interface ";
    // The key includes the CR LF before it, so it matches only at the start of a line after the
    // first.
    const qsizetype interfaceAt = text.indexOf(interfaceKey);
    if (interfaceAt < 0) {
        r.Problems.append("has no \"-interface\" line, so it names no device");
        return r;
    }
    const qsizetype valueAt = interfaceAt + interfaceKey.size();
    const QByteArray interface = text.mid(valueAt, text.indexOf("\r\n", valueAt) - valueAt);
    // If several CTP devices have that IP, the last one wins.
    for (const int i : devices.OfFamily(TFamily::Ctp))
        if (DottedText(devices.At(i).IP) == interface)
            r.Device = i;
    // An address that belongs to no CTP device returns with no problem and no device.
    if (r.Device < 0)
        return r;
    const TSimDevice& d = devices.At(r.Device);

    const QByteArray head = "CMD setip CTP/1.0\r\nContent-Length: ";
    // The search begins where the length value would start. The startsWith check confirms the head
    // is really there.
    const qsizetype lengthEnd = text.indexOf("\r\n", head.size());
    if (!text.startsWith(head) || lengthEnd < 0) {
        r.Problems.append("does not begin with \"CMD setip CTP/1.0\" and a \"Content-Length: \" line");
        return r;
    }
    const QByteArray lengthText = text.mid(head.size(), lengthEnd - head.size());
    const QByteArray body = text.mid(lengthEnd + 2);
    // A length mismatch is recorded but does not stop the reading.
    if (DecimalNumber(lengthText) != body.size())
        r.Problems.append(
            QString("Content-Length is %1, but %2 bytes follow").arg(Quoted(lengthText)).arg(body.size()));

    // An empty line, twelve "-key value" lines in this order, an empty line.
    constexpr std::array<const char*, 12> keys = {
        "-sn ", "-interface ", "-pswd ", "-dhcpen ", "-ip ", "-netmask ", "-defgw ", "-name ",
        "-mdns ", "-sdns ", "-mac ", "-port ",
    };
    const QList<QByteArray> lines = SplitCrLf(body);
    // A correct body splits into 15 pieces: the empty first line, the twelve key lines, the
    // closing empty line and the empty piece after its CR LF. That is why indices 0, 13 and 14
    // must be empty.
    if (lines.size() != qsizetype(keys.size()) + 3 || !lines[0].isEmpty() || !lines[13].isEmpty()
        || !lines[14].isEmpty()) {
        r.Problems.append("the body is not an empty line, twelve lines and an empty line, each ended by CR LF");
        return r;
    }
    QList<QByteArray> values;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const QByteArray& line = lines[qsizetype(i) + 1];
        if (!line.startsWith(keys[i])) {
            r.Problems.append(
                QString("line %1 of the body is %2, not a \"%3\" line").arg(i + 2).arg(Quoted(line), keys[i]));
            return r;
        }
        // Each key ends in a space, so this takes everything after "key ", spaces in the value
        // included.
        values.append(line.mid(qsizetype(qstrlen(keys[i]))));
    }
    // values[1] is the "-interface" address, which named the device.
    const QByteArray& sn = values[0];
    const QByteArray& password = values[2];
    const QByteArray& dhcp = values[3];
    const QByteArray& mac = values[10];
    const QByteArray& port = values[11];
    const auto address = [&](const char* key, const QByteArray& value, std::optional<QHostAddress>& into) {
        into = DottedAddress(value);
        if (!into)
            r.Problems.append(QString("\"%1\" %2 is not a dotted IPv4 address").arg(key, Quoted(value)));
    };

    if (sn != d.DevId)
        r.Problems.append(QString("\"-sn\" %1 is not the device's serial number %2").arg(Quoted(sn), Quoted(d.DevId)));
    if (dhcp != "0" && dhcp != "1")
        r.Problems.append(QString("\"-dhcpen\" %1 is neither 0 nor 1").arg(Quoted(dhcp)));
    // Only "1" selects the dynamic mode. The device's current mode goes to ModeFromDynamicFlag
    // along with the flag.
    r.Change.Mode = ModeFromDynamicFlag(dhcp == "1", d.Mode);
    address("-ip", values[4], r.Change.IP);
    address("-netmask", values[5], r.Change.SubMask);
    address("-defgw", values[6], r.Change.Gateway);
    r.Change.Name = values[7];
    address("-mdns", values[8], r.Change.Dns1);
    address("-sdns", values[9], r.Change.Dns2);
    if (mac != ColonMacText(d.MacBytes))
        r.Problems.append(
            QString("\"-mac\" %1 is not the device's MAC %2").arg(Quoted(mac), Quoted(ColonMacText(d.MacBytes))));
    r.Change.HttpPort = DecimalPort(port);
    if (!r.Change.HttpPort)
        r.Problems.append(QString("\"-port\" %1 is not a port from 1 to 65535").arg(Quoted(port)));
    r.WrongAccount = password != d.AuthPassword; // the account itself is not sent
    return r;
}

TSettingsReading ReadHdsSettings(const TSimDevices& devices, TFamily family, QByteArrayView datagram)
{
    TSettingsReading r;
    r.What = "HDS command";
    const QByteArray text = datagram.toByteArray();

    // The command names its device by the Device-ID header.
    const QByteArray idKey = "\r\nDevice-ID:";
    // The key includes the CR LF before it, so the request line itself is never taken for the
    // header.
    const qsizetype idAt = text.indexOf(idKey);
    if (idAt < 0) {
        r.Problems.append("has no \"Device-ID:\" header, so it names no device");
        return r;
    }
    const qsizetype valueAt = idAt + idKey.size();
    const QByteArray id = text.mid(valueAt, text.indexOf("\r\n", valueAt) - valueAt);
    // Only devices of the given family are searched. If IDs repeat, the last match wins.
    for (const int i : devices.OfFamily(family))
        if (devices.At(i).DevId == id)
            r.Device = i;
    if (r.Device < 0)
        return r;
    const TSimDevice& d = devices.At(r.Device);

    // Seven header lines, an empty line, the body, CR LF CR LF.
    const qsizetype headerEnd = text.indexOf("\r\n\r\n");
    // With no blank line, headerEnd is -1 and this splits an empty text. header() then returns an
    // empty array for any missing index, so the combined check below runs without going out of
    // range.
    const QList<QByteArray> headers = SplitCrLf(text.left(std::max<qsizetype>(headerEnd, 0)));
    const auto header = [&headers](int i) { return i < headers.size() ? headers[i] : QByteArray(); };
    const QByteArray clientKey = "Client-ID:";
    const QByteArray authorizationKey = "Authorization:Basic ";
    const QByteArray lengthKey = "Content-Length:";
    // Parsed before the layout check, because the check needs it. A missing or malformed value
    // leaves length empty, which fails the check.
    const std::optional<int> length = DecimalNumber(header(6).mid(lengthKey.size()));
    // The Client-ID value must be exactly 36 characters, and its content is not examined.
    if (headerEnd < 0 || headers.size() != 7 || header(0) != "CMD * HDS/1.0" || header(1) != "CSeq:2"
        || !header(2).startsWith(clientKey) || header(2).size() != clientKey.size() + 36
        || header(3) != "Accept-Type:text/HDP" || !header(4).startsWith(authorizationKey)
        || header(5) != "Device-ID:" + d.DevId || !header(6).startsWith(lengthKey) || !length) {
        r.Problems.append("the header lines are not \"CMD * HDS/1.0\", \"CSeq:2\", \"Client-ID:\" and 36 characters, "
                          "\"Accept-Type:text/HDP\", \"Authorization:Basic \", \"Device-ID:\" and "
                          "\"Content-Length:\", in this order, each ended by CR LF, then an empty line");
        return r;
    }
    // The datagram must be the headers, CR LF CR LF (4 bytes), the body and a closing CR LF CR LF
    // (4 bytes). For example, headerEnd 150 and length 20 require exactly 178 bytes.
    if (text.size() != headerEnd + 4 + *length + 4 || !text.endsWith("\r\n\r\n")) {
        r.Problems.append(QString("Content-Length is %1, but the body and its CR LF CR LF are %2 bytes")
                              .arg(*length)
                              .arg(text.size() - headerEnd - 4));
        return r;
    }
    const QByteArray body = text.mid(headerEnd + 4, *length);
    // The Authorization value is compared as raw text with "user:password". It is not decoded
    // first.
    r.WrongAccount = header(4).mid(authorizationKey.size()) != d.AuthUser + ':' + d.AuthPassword;

    const auto unknown = [&r, &body] {
        r.Problems.append(QString("the body %1 is no command the device knows").arg(Quoted(body)));
    };
    if (body.startsWith("netconf set ")) {
        r.What = "HDS netconf";
        // netconf set -ipaddr A -netmask M -gateway G -dhcp on|off -fdnsip D -sdnsip E -dnsstat 0|1 -hwaddr MAC
        const QList<QByteArray> words = body.split(' ');
        constexpr std::array<const char*, 8> keys = {"-ipaddr", "-netmask", "-gateway", "-dhcp",
                                                     "-fdnsip", "-sdnsip", "-dnsstat", "-hwaddr"};
        // "netconf" and "set", then eight key/value pairs, make 18 words. A value holding a space,
        // or a doubled space, breaks the layout and the body counts as unknown.
        bool laidOut = words.size() == 2 + 2 * int(keys.size());
        for (std::size_t i = 0; laidOut && i < keys.size(); ++i)
            laidOut = words[2 + 2 * qsizetype(i)] == keys[i];
        if (!laidOut) {
            unknown();
            return r;
        }
        // Value i sits right after key i, at word 3 + 2i.
        const auto value = [&words](int i) { return words[3 + 2 * i]; };
        const auto address = [&](int i, std::optional<QHostAddress>& into) {
            into = DottedAddress(value(i));
            if (!into)
                r.Problems.append(QString("\"%1\" %2 is not a dotted IPv4 address")
                                      .arg(keys[std::size_t(i)], Quoted(value(i))));
        };
        address(0, r.Change.IP);
        address(1, r.Change.SubMask);
        address(2, r.Change.Gateway);
        if (value(3) != "on" && value(3) != "off")
            r.Problems.append(QString("\"-dhcp\" %1 is neither on nor off").arg(Quoted(value(3))));
        // As with CTP, only "on" selects the dynamic mode, and the device's current mode is passed
        // along.
        r.Change.Mode = ModeFromDynamicFlag(value(3) == "on", d.Mode);
        address(4, r.Change.Dns1);
        address(5, r.Change.Dns2);
        if (value(6) != "0" && value(6) != "1")
            r.Problems.append(QString("\"-dnsstat\" %1 is neither 0 nor 1").arg(Quoted(value(6))));
        r.Change.DnsAuto = value(6) == "1";
        if (value(7) != d.Mac)
            r.Problems.append(QString("\"-hwaddr\" %1 is not the device's MAC as it reports it (%2)")
                                  .arg(Quoted(value(7)), Quoted(d.Mac)));
    } else if (body.startsWith("dnameset set -name ")) {
        r.What = "HDS dnameset";
        // The name is the rest of the body, spaces included, and may be empty.
        r.Change.Name = body.mid(qsizetype(qstrlen("dnameset set -name ")));
    } else if (body.startsWith("ddnsset set ")) {
        // The name change sends the device's own DDNS settings back unchanged.
        r.What = "HDS ddnsset";
        // The body must equal this text byte for byte. For example, a device with DDNS off on port
        // 80 expects "-fenable off -fport 80" followed by its user, password and host.
        const QByteArray expected = "ddnsset set -fenable " + QByteArray(d.DdnsEnabled ? "on" : "off") + " -fport "
            + QByteArray::number(d.DdnsPort) + " -fuser " + d.DdnsUser + " -fpasswd " + d.DdnsPassword + " -fhost "
            + d.DdnsServer;
        if (body != expected)
            r.Problems.append(
                QString("%1 differs from the device's DDNS settings %2").arg(Quoted(body), Quoted(expected)));
    } else if (body.startsWith("httpport set -httpport ")) {
        r.What = "HDS httpport";
        // Everything after the prefix must be the port, so trailing text fails DecimalPort.
        const QByteArray port = body.mid(qsizetype(qstrlen("httpport set -httpport ")));
        r.Change.HttpPort = DecimalPort(port);
        if (!r.Change.HttpPort)
            r.Problems.append(QString("\"-httpport\" %1 is not a port from 1 to 65535").arg(Quoted(port)));
    } else {
        unknown();
    }
    return r;
}

} // namespace ipcam::devsim
