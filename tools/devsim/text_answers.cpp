/*
 * Builds the bytes a simulated device sends back to a search, with one function per text family,
 * each reading only the given TSimDevice. The comma families put their fields in a fixed-order
 * list and join it with commas. CTP and HDS first build a body of key/value lines, then put in
 * front a header whose Content-Length is that body's byte count. The two padding helpers take a
 * finished answer and lengthen it to a requested size, so they run after the answer functions.
 */
#include "text_answers.h"

#include <QList>

namespace ipcam::devsim {

namespace {

QByteArray Flag(bool set) { return set ? "1" : "0"; }

QByteArray Number(int value) { return QByteArray::number(value); }

} // namespace

// Field 12 onward hold the version pieces by position: "4.2" gives "4" and "2", and
// version.value(2) returns an empty array, so field 14 is empty but still present and the reply
// keeps its 22 fields.
QByteArray ZebrinAnswer(const TSimDevice& d)
{
    // "A.B.C" travels as three fields.
    const QList<QByteArray> version = d.Version.split('.');
    // The number beside each entry is its position once the reply is split on commas, so inserting
    // an entry moves every later field.
    const QList<QByteArray> fields = {
        d.Family == TFamily::Praxo ? "PRAXOREPLY" : "ZEBRINREPLY", // 0
        "0",                                                    // 1: not read by the finder
        d.Mac,                                                  // 2
        DottedText(d.IP),                                       // 3
        Number(d.HttpPort),                                     // 4
        DottedText(d.SubMask),                                  // 5
        DottedText(d.Gateway),                                  // 6
        d.Name,                                                 // 7
        d.DdnsServer,                                           // 8
        d.DdnsUser,                                             // 9
        d.DdnsPassword,                                         // 10
        Number(d.OuterPortFlag),                                // 11
        version.value(0),                                       // 12
        version.value(1),                                       // 13
        version.value(2),                                       // 14
        Flag(d.Mode == TAddressMode::Pppoe),                    // 15
        Flag(d.Mode == TAddressMode::Dhcp),                     // 16
        Flag(d.DnsAuto),                                        // 17
        DottedText(d.Dns1),                                     // 18: sent even when automatic
        DottedText(d.Dns2),                                     // 19
        "0",                                                    // 20: not read by the finder
        Number(d.SubType),                                      // 21
    };
    return fields.join(',');
}

QByteArray TolvenixAnswer(const TSimDevice& d)
{
    // Same layout as ZEBRIN up to field 10, but without the outer-port flag and sub-type, and with
    // the whole version string as one last field.
    const QList<QByteArray> fields = {
        "TOLVENIXREPLY",                      // 0
        "0",                                  // 1: not read by the finder
        d.Mac,                                // 2
        DottedText(d.IP),                     // 3
        Number(d.HttpPort),                   // 4
        DottedText(d.SubMask),                // 5
        DottedText(d.Gateway),                // 6
        d.Name,                               // 7
        d.DdnsServer,                         // 8
        d.DdnsUser,                           // 9
        d.DdnsPassword,                       // 10
        Flag(d.Mode == TAddressMode::Pppoe),  // 11
        Flag(d.Mode == TAddressMode::Dhcp),   // 12
        Flag(d.DnsAuto),                      // 13
        DottedText(d.Dns1),                   // 14
        DottedText(d.Dns2),                   // 15
        d.Version,                            // 16
    };
    return fields.join(',');
}

QByteArray CtpAnswer(const TSimDevice& d)
{
    // Keys are looked up by prefix, so "-ddns " (the server) comes before "-ddnsuser".
    QByteArray body = "\r\n";
    // Each call appends "key value" and CR LF. The leading "\r\n" in body makes the first line
    // empty.
    const auto line = [&body](const char* key, const QByteArray& value) {
        body += key;
        body += ' ';
        body += value;
        body += "\r\n";
    };
    line("-sn", d.DevId);
    line("-name", d.Name);
    line("-ip", DottedText(d.IP));
    line("-netmask", DottedText(d.SubMask));
    line("-gw", DottedText(d.Gateway));
    line("-portctp", Number(d.HttpPort));
    line("-mdns", DottedText(d.Dns1));
    line("-sdns", DottedText(d.Dns2));
    line("-mac", ColonMacText(d.MacBytes));
    line("-ddns", d.DdnsServer);
    line("-ddnsuser", d.DdnsUser);
    line("-ddnspswd", d.DdnsPassword);
    line("-version", d.Version);
    // Closes the body with an empty line, before its size is taken below.
    body += "\r\n";
    // Content-Length counts the whole body, including its leading and closing CR LF. For example,
    // a 200-byte body gives "Content-Length: 200".
    return "REPLY * CTP/1.0\r\nContent-Length: " + Number(static_cast<int>(body.size())) + "\r\n" + body;
}

QByteArray HdsAnswer(const TSimDevice& d, const QByteArray& clientId)
{
    QByteArray body;
    // Unlike CTP, no space goes between key and value, because each key already ends in '='.
    const auto line = [&body](const char* key, const QByteArray& value) {
        body += key;
        body += value;
        body += "\r\n";
    };
    line("Device-Model=", d.DeviceModel);
    line("Device-ID=", d.DevId);
    line("Device-Name=", d.Name);
    line("Software-Version=", d.Version);
    line("MAC=", d.Mac);
    line("IP=", DottedText(d.IP));
    line("MASK=", DottedText(d.SubMask));
    line("Gateway=", DottedText(d.Gateway));
    line("DHCP=", d.Mode == TAddressMode::Dhcp ? "on" : "off");
    line("Ddns=", Flag(d.DnsAuto)); // whether the DNS servers are automatic
    line("Fdns=", DottedText(d.Dns1));
    line("Sdns=", DottedText(d.Dns2));
    line("Http-Port=", Number(d.HttpPort));
    line("DDNS-Enable=", d.DdnsEnabled ? "y" : "n");
    line("DDNS-Host=", d.DdnsServer);
    line("DDNS-Port=", Number(d.DdnsPort));
    line("DDNS-User=", d.DdnsUser);
    line("DDNS-Passwd=", d.DdnsPassword);
    // Content-Length counts only the body. The final "\r\n" sits outside it, so the body, which
    // ends in CR LF, is followed by an empty line.
    return "HDS/1.0 200 OK\r\nCSeq:1\r\nClient-ID:" + clientId + "\r\nContent-Type:text/HDP\r\nContent-Length:"
        + Number(static_cast<int>(body.size())) + "\r\n\r\n" + body + "\r\n";
}

QByteArray PadCommaAnswer(QByteArray answer, int total)
{
    if (answer.size() >= total)
        return answer;
    // The comma opens a new last field. For example, a 10-byte answer padded to 16 becomes 11
    // bytes with the comma, then gets 5 'x'. An answer of total - 1 bytes gets only the comma, so
    // its new last field is empty.
    answer.append(',');
    answer.append(QByteArray(total - answer.size(), 'x'));
    return answer;
}

QByteArray PadLineAnswer(QByteArray answer, int total)
{
    if (answer.size() >= total)
        return answer;
    // No CR LF is added, so the 'x' run becomes an unterminated last line after the answer's own
    // closing CR LF. For example, a 100-byte answer padded to 120 gets 20 'x'.
    answer.append(QByteArray(total - answer.size(), 'x'));
    return answer;
}

} // namespace ipcam::devsim
