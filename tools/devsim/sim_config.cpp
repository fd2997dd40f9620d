/*
 * Reads the simulator's JSON configuration into a TSimConfig, rejecting unknown keys and any value
 * of the wrong type or range with a message naming where it is. ParseSimConfig first fills every
 * family's port, then reads the listed devices, then expands each generator through
 * AppendGenerated, then the address pool and the answer spread. AppendGenerated builds a JSON
 * object per generated device from the generator's template and passes it through the same
 * ReadDevice as listed devices, so generated devices get the same checks. ParseGenerateOption
 * reads the command-line form of one generator; AddressesToHold lists the distinct addresses of
 * devices and pool.
 */
#include "sim_config.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QRegularExpression>
#include <QSet>

namespace ipcam::devsim {

namespace {

// The keys a device object may hold; anything else is a typing mistake worth reporting.
const QSet<QString>& DeviceKeys()
{
    // "comment" is accepted and ignored, so a file can annotate a device without tripping the
    // unknown-key check.
    static const QSet<QString> keys = {
        "family", "mac", "ip", "mask", "gateway", "dns1", "dns2", "dnsAuto", "httpPort", "dataPort",
        "name", "version", "devId", "mode", "ddnsEnabled", "ddnsUser", "ddnsPassword", "ddnsServer",
        "ddnsPort", "outerPortFlag", "subType", "authUser", "authPassword", "deviceModel",
        "moiBodyLength", "uiTextsAt", "uiLow4", "uiMid2", "uiTop1", "uiLow3", "echoWord",
        "seriesIgnore", "seriesRefuse", "hdsReplyToGroup", "padTo", "comment",
    };
    return keys;
}

// Each default passes VersionProblem for its own family, e.g. "1.0.0" has two dots and "01-02" is
// two upper-case hex bytes.
QByteArray DefaultVersion(TFamily family)
{
    switch (family) {
    case TFamily::Zebrin:
    case TFamily::Praxo: return "1.0.0";
    case TFamily::Moi: return "1.0.0.0:1.0.0.0";
    case TFamily::Uiv2: return "01-02";
    case TFamily::Bin6801: return "10.0.1";
    default: return "V1.0.0";
    }
}

// The account a device expects in its settings commands, unless the file names one: the
// finder's own defaults. SQ610, PRAXO and uiv2 commands carry no account (uiv2 reports its own).
QByteArray DefaultAccount(TFamily family)
{
    switch (family) {
    case TFamily::Sq610:
    case TFamily::Praxo:
    case TFamily::Uiv2: return "";
    default: return "admin";
    }
}

QByteArray DefaultPassword(TFamily family)
{
    // Only the CTP, HDS and HDS_QV families get a non-empty default password.
    switch (family) {
    case TFamily::Ctp:
    case TFamily::Hds:
    case TFamily::HdsQv: return "kepru";
    default: return "";
    }
}

// A family's version must have the form its answer can carry, or the answer would not say
// what the file says.
QString VersionProblem(TFamily family, const QByteArray& version)
{
    const QString text = QString::fromUtf8(version);
    switch (family) {
    case TFamily::Zebrin:
    case TFamily::Praxo:
        if (version.count('.') != 2 || version.contains(','))
            return "must be three parts A.B.C without commas";
        break;
    case TFamily::Moi:
        if (!QRegularExpression(R"(^(\d{1,3}\.){3}\d{1,3}:(\d{1,3}\.){3}\d{1,3}$)").match(text).hasMatch())
            return "must be two dotted quads joined by \":\" (a.b.c.d:e.f.g.h)";
        for (const QString& part : text.split(QRegularExpression("[.:]")))
            if (part.toInt() > 255)
                return "has a part above 255";
        break;
    case TFamily::Uiv2:
        // Lower-case hex is refused: "1a-2b" fails while "1A-2B" passes.
        if (!QRegularExpression("^[0-9A-F]{2}-[0-9A-F]{2}$").match(text).hasMatch())
            return "must be two upper-case hex bytes joined by \"-\" (1A-2B)";
        break;
    case TFamily::Bin6801:
        if (version.contains('\0'))
            return "must not hold a zero byte";
        break;
    default:
        break;
    }
    return {};
}

std::optional<TMacBytes> MacBytesOf(const QString& text)
{
    // Every ':' and '-' is dropped wherever it stands, so mixed separators are accepted as long as
    // twelve hex digits remain; "00:1A:2B:3C:4D:5E" gives the bytes 00 1A 2B 3C 4D 5E.
    QString digits;
    for (const QChar c : text)
        if (c != ':' && c != '-')
            digits.append(c);
    if (!QRegularExpression("^[0-9A-Fa-f]{12}$").match(digits).hasMatch())
        return std::nullopt;
    TMacBytes bytes{};
    for (int i = 0; i < 6; ++i)
        bytes[i] = static_cast<std::uint8_t>(digits.mid(2 * i, 2).toUInt(nullptr, 16));
    return bytes;
}

QString MacText(quint64 value)
{
    // Only the low 48 bits are kept, written as twelve upper-case digits without separators; e.g.
    // 0x001A2B3C4D5E plus 1 gives "001A2B3C4D5F".
    return QString("%1").arg(value & 0xFFFFFFFFFFFFull, 12, 16, QChar('0')).toUpper();
}

std::optional<QHostAddress> Ipv4Of(const QJsonValue& value)
{
    // A JSON number or an absent value is refused before any text is looked at.
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    QHostAddress address;
    // The regex requires four dotted groups of one to three digits before setAddress sees the
    // text, so short or IPv6 forms never reach it.
    if (!QRegularExpression(R"(^\d{1,3}(\.\d{1,3}){3}$)").match(text).hasMatch() || !address.setAddress(text)
        || address.protocol() != QAbstractSocket::IPv4Protocol)
        return std::nullopt;
    return address;
}

// Reads one device object; `where` names it in error messages.
bool ReadDevice(const QJsonObject& object, TSimDevice& d, const QString& where, QString& error)
{
    // Unknown keys are checked before any field is set, so the error names the first unknown key
    // in the object's iteration order.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!DeviceKeys().contains(it.key())) {
            error = QString("%1: unknown key \"%2\"").arg(where, it.key());
            return false;
        }
    }
    // Sets error and returns false, so each "return fail(...)" ends the read with a message such
    // as devices[2]: "ip" is missing.
    const auto fail = [&](const QString& key, const QString& why) {
        error = QString("%1: \"%2\" %3").arg(where, key, why);
        return false;
    };

    const std::optional<TFamily> family = FamilyFromName(object.value("family").toString());
    if (!family)
        return fail("family", "is missing or names no family");
    d.Family = *family;
    // The model is set from the family before the text keys are read, so a "deviceModel" key can
    // replace it; for HDS_QV the value is checked afterwards.
    if (d.Family == TFamily::HdsQv)
        d.DeviceModel = "QV_IPC";
    else if (d.Family == TFamily::Hds)
        d.DeviceModel = "IPC";

    const QString mac = object.value("mac").toString();
    const std::optional<TMacBytes> macBytes = MacBytesOf(mac);
    if (!macBytes)
        return fail("mac", "must hold twelve hexadecimal digits (\":\" or \"-\" between pairs allowed)");
    // The MAC is kept twice: as written, separators included, in Mac, and as six bytes in
    // MacBytes.
    d.Mac = mac.toUtf8();
    d.MacBytes = *macBytes;

    struct TAddressKey { const char* Key; QHostAddress* Field; bool Required; };
    // The table holds pointers into d so one loop can fill every address; "ip" alone is required.
    const TAddressKey addresses[] = {
        {"ip", &d.IP, true}, {"mask", &d.SubMask, false}, {"gateway", &d.Gateway, false},
        {"dns1", &d.Dns1, false}, {"dns2", &d.Dns2, false},
    };
    // Defaults are set before the loop, so an optional key that is absent keeps them.
    d.SubMask = QHostAddress("255.255.0.0");
    d.Gateway = QHostAddress("0.0.0.0");
    d.Dns1 = QHostAddress("0.0.0.0");
    d.Dns2 = QHostAddress("0.0.0.0");
    for (const TAddressKey& a : addresses) {
        if (!object.contains(a.Key)) {
            if (a.Required)
                return fail(a.Key, "is missing");
            continue;
        }
        const std::optional<QHostAddress> address = Ipv4Of(object.value(a.Key));
        if (!address)
            return fail(a.Key, "must be a dotted IPv4 address");
        *a.Field = *address;
    }

    struct TIntKey { const char* Key; int Min; int Max; int* Field; };
    // The ports and the echo word pass through int locals because their fields are quint16; when
    // absent they default to 80, 0 and 0. Other integer fields keep their TSimDevice values.
    int httpPort = 80, dataPort = 0, echoWord = 0;
    const TIntKey integers[] = {
        {"httpPort", 0, 65535, &httpPort}, {"dataPort", 0, 65535, &dataPort},
        {"ddnsPort", 0, 65535, &d.DdnsPort}, {"outerPortFlag", 0, 255, &d.OuterPortFlag},
        {"subType", -1000000, 1000000, &d.SubType}, {"moiBodyLength", 0, 1000, &d.MoiBodyLength},
        {"uiTextsAt", 47, 255, &d.UiTextsAt}, {"uiLow4", 0, 15, &d.UiLow4}, {"uiMid2", 0, 3, &d.UiMid2},
        {"uiTop1", 0, 1, &d.UiTop1}, {"uiLow3", 0, 7, &d.UiLow3}, {"echoWord", 0, 65535, &echoWord},
        {"padTo", 0, 65507, &d.PadTo},
    };
    for (const TIntKey& k : integers) {
        if (!object.contains(k.Key))
            continue;
        const QJsonValue v = object.value(k.Key);
        // Must be a JSON number equal to its toInt(): 8080 passes, while 80.5 does not equal its
        // toInt() and fails; it must also lie in the key's range.
        if (!v.isDouble() || v.toDouble() != static_cast<double>(v.toInt()) || v.toInt() < k.Min || v.toInt() > k.Max)
            return fail(k.Key, QString("must be a whole number from %1 to %2").arg(k.Min).arg(k.Max));
        *k.Field = v.toInt();
    }
    d.HttpPort = static_cast<quint16>(httpPort);
    d.DataPort = static_cast<quint16>(dataPort);
    d.EchoWord = static_cast<quint16>(echoWord);
    // Checked after the loop so that an absent key is checked too; e.g. 100 passes the 0-1000
    // range but fails here for an MO_I device.
    if (d.Family == TFamily::Moi && d.MoiBodyLength != 64 && d.MoiBodyLength != 65 && d.MoiBodyLength != 195)
        return fail("moiBodyLength", "must be 64, 65 or 195");

    struct TBoolKey { const char* Key; bool* Field; };
    const TBoolKey flags[] = {
        {"dnsAuto", &d.DnsAuto}, {"ddnsEnabled", &d.DdnsEnabled}, {"seriesIgnore", &d.SeriesIgnore},
        {"seriesRefuse", &d.SeriesRefuse}, {"hdsReplyToGroup", &d.HdsReplyToGroup},
    };
    for (const TBoolKey& k : flags) {
        if (!object.contains(k.Key))
            continue;
        // Only JSON true or false counts; 0 and 1 are refused.
        if (!object.value(k.Key).isBool())
            return fail(k.Key, "must be true or false");
        *k.Field = object.value(k.Key).toBool();
    }

    struct TTextKey { const char* Key; QByteArray* Field; };
    const TTextKey texts[] = {
        {"name", &d.Name}, {"version", &d.Version}, {"devId", &d.DevId}, {"ddnsUser", &d.DdnsUser},
        {"ddnsPassword", &d.DdnsPassword}, {"ddnsServer", &d.DdnsServer}, {"authUser", &d.AuthUser},
        {"authPassword", &d.AuthPassword}, {"deviceModel", &d.DeviceModel},
    };
    // Defaults are set before the text loop so the file's values replace them, and the version
    // check after the loop covers both cases.
    d.Version = DefaultVersion(d.Family);
    d.AuthUser = DefaultAccount(d.Family);
    d.AuthPassword = DefaultPassword(d.Family);
    for (const TTextKey& k : texts) {
        if (!object.contains(k.Key))
            continue;
        if (!object.value(k.Key).isString())
            return fail(k.Key, "must be a text");
        *k.Field = object.value(k.Key).toString().toUtf8();
    }
    // E.g. "1.0" for a ZEBRIN device gives: "version" must be three parts A.B.C without commas for
    // this family.
    if (const QString why = VersionProblem(d.Family, d.Version); !why.isEmpty())
        return fail("version", why + " for this family");
    if (d.Family == TFamily::HdsQv && d.DeviceModel != "QV_IPC")
        return fail("deviceModel", "of an HDS_QV device is QV_IPC");

    // The default devId is the MAC without separators, upper-cased, plus "00": "00:1a:2b:3c:4d:5e"
    // gives "001A2B3C4D5E00". A devId from the file is used as written and must also be fourteen
    // hex digits.
    if (d.Family == TFamily::Bin6801) {
        // Seven bytes written as fourteen hexadecimal digits; by default the MAC and a zero byte.
        if (!object.contains("devId"))
            d.DevId = QByteArray(d.Mac).replace(":", "").replace("-", "").toUpper() + "00";
        if (!QRegularExpression("^[0-9A-Fa-f]{14}$").match(QString::fromUtf8(d.DevId)).hasMatch())
            return fail("devId", "of this family must be fourteen hexadecimal digits");
    }

    // An absent "mode" means fixed; the names are compared case-sensitively, so "DHCP" fails.
    const QString mode = object.value("mode").toString("fixed");
    if (mode == "pppoe")
        d.Mode = TAddressMode::Pppoe;
    else if (mode == "dhcp")
        d.Mode = TAddressMode::Dhcp;
    else if (mode == "fixed")
        d.Mode = TAddressMode::Fixed;
    else
        return fail("mode", "must be pppoe, dhcp or fixed");
    return true;
}

bool ReadAddressPool(const QJsonValue& value, std::vector<QHostAddress>& pool, QString& error)
{
    if (value.isUndefined())
        return true;
    if (!value.isArray()) {
        error = "\"addressPool\" must be an array of addresses or ranges A-B";
        return false;
    }
    for (const QJsonValue& entry : value.toArray()) {
        const QStringList ends = entry.toString().split('-');
        const std::optional<QHostAddress> from = Ipv4Of(QJsonValue(ends.value(0)));
        // With one part, both ends are the same address; more than two parts, a reversed range, or
        // a span of kMaxGeneratedDevices addresses or more is refused.
        const std::optional<QHostAddress> to = Ipv4Of(QJsonValue(ends.value(ends.size() == 2 ? 1 : 0)));
        if (ends.size() > 2 || !from || !to || to->toIPv4Address() < from->toIPv4Address()
            || to->toIPv4Address() - from->toIPv4Address() >= kMaxGeneratedDevices) {
            error = QString("\"addressPool\": \"%1\" is neither an address nor a range A-B").arg(entry.toString());
            return false;
        }
        for (quint32 a = from->toIPv4Address(); a <= to->toIPv4Address(); ++a)
            pool.emplace_back(a);
    }
    return true;
}

// A missing "count" reads as -1 and fails, while 0 is allowed. The six MAC bytes are folded
// big-endian into one number: 00:00:00:00:01:FF gives 0x1FF. An absent template gives an empty
// object.
bool ReadGenerator(const QJsonObject& object, TGenerator& generator, QString& error)
{
    const std::optional<TFamily> family = FamilyFromName(object.value("family").toString());
    const std::optional<QHostAddress> ipFrom = Ipv4Of(object.value("ipFrom"));
    const std::optional<TMacBytes> macFrom = MacBytesOf(object.value("macFrom").toString());
    const int count = object.value("count").toInt(-1);
    if (!family || !ipFrom || !macFrom || count < 0 || count > kMaxGeneratedDevices) {
        error = QString("\"generate\" needs \"family\", \"count\" (0 to %1), \"ipFrom\" and \"macFrom\"")
                    .arg(kMaxGeneratedDevices);
        return false;
    }
    generator.Family = *family;
    generator.Count = count;
    generator.IPFrom = *ipFrom;
    generator.MacFrom = 0;
    for (const std::uint8_t b : *macFrom)
        generator.MacFrom = generator.MacFrom << 8 | b;
    generator.Template = object.value("template").toObject();
    return true;
}

} // namespace

// Generated devices are appended after the listed ones, so the device limit AppendGenerated checks
// includes the listed devices. Any error discards the whole configuration.
std::optional<TSimConfig> ParseSimConfig(const QByteArray& json, QString& error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (document.isNull() || !document.isObject()) {
        error = "not a JSON object: " + parseError.errorString();
        return std::nullopt;
    }
    const QJsonObject root = document.object();
    // "comment" is accepted at the root too and ignored.
    const QSet<QString> rootKeys = {"devices", "generate", "ports", "addressPool", "answerSpreadMs", "comment"};
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (!rootKeys.contains(it.key())) {
            error = QString("unknown key \"%1\"").arg(it.key());
            return std::nullopt;
        }
    }

    TSimConfig config;
    // Every family starts with its default port; the "ports" object then replaces them one family
    // name at a time.
    for (const TFamily family : kAllFamilies)
        config.Ports[family] = DefaultFamilyPort(family);
    const QJsonObject ports = root.value("ports").toObject();
    for (auto it = ports.begin(); it != ports.end(); ++it) {
        const std::optional<TFamily> family = FamilyFromName(it.key());
        const int port = it.value().toInt(-1);
        // The isDouble test refuses a port written as a string, e.g. "80"; port 0 is accepted.
        if (!family || !it.value().isDouble() || port < 0 || port > 65535) {
            error = QString("\"ports\": \"%1\" is not a family with a port from 0 to 65535").arg(it.key());
            return std::nullopt;
        }
        config.Ports[*family] = static_cast<quint16>(port);
    }

    const QJsonArray devices = root.value("devices").toArray();
    // An absent "devices" gives an empty array. An entry that is not an object reads as an empty
    // object and so fails on "family".
    for (int i = 0; i < devices.size(); ++i) {
        TSimDevice device;
        if (!ReadDevice(devices.at(i).toObject(), device, QString("devices[%1]").arg(i), error))
            return std::nullopt;
        config.Devices.push_back(std::move(device));
    }

    // "generate" is one object or an array of them.
    QJsonArray generators;
    if (root.value("generate").isObject())
        generators.append(root.value("generate"));
    else if (root.value("generate").isArray())
        generators = root.value("generate").toArray();
    for (const QJsonValue& g : generators) {
        TGenerator generator;
        if (!ReadGenerator(g.toObject(), generator, error) || !AppendGenerated(config, generator, error))
            return std::nullopt;
    }

    if (!ReadAddressPool(root.value("addressPool"), config.AddressPool, error))
        return std::nullopt;
    // An absent value means 0; the range is 0 to 60000.
    config.AnswerSpreadMs = root.value("answerSpreadMs").toInt(0);
    if (config.AnswerSpreadMs < 0 || config.AnswerSpreadMs > 60000) {
        error = "\"answerSpreadMs\" must be from 0 to 60000";
        return std::nullopt;
    }
    return config;
}

// The four comma-separated parts become a "generate" object and go through the same ReadGenerator
// checks, with an empty template; the caller appends the devices with AppendGenerated.
std::optional<TGenerator> ParseGenerateOption(const QString& text, QString& error)
{
    const QStringList parts = text.split(',');
    if (parts.size() != 4) {
        error = "--generate takes FAMILY,COUNT,IPFROM,MACFROM";
        return std::nullopt;
    }
    QJsonObject object;
    object["family"] = parts[0];
    object["count"] = parts[1].toInt();
    object["ipFrom"] = parts[2];
    object["macFrom"] = parts[3];
    TGenerator generator;
    if (!ReadGenerator(object, generator, error))
        return std::nullopt;
    return generator;
}

bool AppendGenerated(TSimConfig& config, const TGenerator& generator, QString& error)
{
    // The total is checked before anything is added. A ReadDevice failure later in the loop still
    // leaves the devices generated before it in config.Devices.
    if (config.Devices.size() + static_cast<std::size_t>(generator.Count) > kMaxGeneratedDevices) {
        error = QString("more than %1 devices").arg(kMaxGeneratedDevices);
        return false;
    }
    // Each device is named after the template's "name" or, failing that, the family name, plus
    // "-n" counting from 1.
    const QString baseName = generator.Template.contains("name") ? generator.Template.value("name").toString()
                                                            : FamilyName(generator.Family);
    quint32 ip = generator.IPFrom.toIPv4Address();
    for (int n = 1; n <= generator.Count; ++n) {
        while ((ip & 0xFF) == 0 || (ip & 0xFF) == 0xFF)
            ++ip;
        // The template is copied and its family, mac, ip and name keys are overwritten. Any other
        // template key is validated by ReadDevice, so an unknown key fails with "generated FAMILY
        // #n".
        QJsonObject object = generator.Template;
        object["family"] = FamilyName(generator.Family);
        // Device n gets the MAC macFrom plus n-1, so MACs rise by one across the devices.
        object["mac"] = MacText(generator.MacFrom + static_cast<quint64>(n - 1));
        object["ip"] = QHostAddress(ip).toString();
        object["name"] = QString("%1-%2").arg(baseName).arg(n);
        TSimDevice device;
        if (!ReadDevice(object, device, QString("generated %1 #%2").arg(FamilyName(generator.Family)).arg(n), error))
            return false;
        config.Devices.push_back(std::move(device));
        ++ip;
    }
    return true;
}

std::vector<QHostAddress> AddressesToHold(const TSimConfig& config)
{
    // Duplicates are dropped by IPv4 value while order is kept: device IPs come first, then pool
    // addresses, and a pool address equal to a device IP appears once.
    std::vector<QHostAddress> out;
    QSet<quint32> seen;
    const auto add = [&](const QHostAddress& a) {
        if (!seen.contains(a.toIPv4Address())) {
            seen.insert(a.toIPv4Address());
            out.push_back(a);
        }
    };
    for (const TSimDevice& d : config.Devices)
        add(d.IP);
    for (const QHostAddress& a : config.AddressPool)
        add(a);
    return out;
}

} // namespace ipcam::devsim
