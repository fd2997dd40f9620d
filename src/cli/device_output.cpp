#include "cli/device_output.h"

#include "cli/cli_io.h"

#include "discovery/dev_info.h"
#include "ui/export.h"
#include "util/text.h"
#include "util/qt/device_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QStringList>

namespace ipcam {

namespace {

class TObjectWriter {
public:
    void Text(const char* key, const std::string& bytes) { Raw(key, JsonString(DeviceText(bytes))); }
    void Number(const char* key, long long value) { Raw(key, QByteArray::number(value)); }
    void Flag(const char* key, bool value) { Raw(key, value ? "true" : "false"); }
    void TextList(const char* key, const std::vector<std::string>& items)
    {
        QByteArray list = "[";
        for (std::size_t i = 0; i < items.size(); ++i)
            list += (i ? ", " : "") + JsonString(DeviceText(items[i]));
        Raw(key, list + "]");
    }
    QByteArray Done() const { return "{" + FOut + "}"; }

private:
    void Raw(const char* key, const QByteArray& value)
    {
        if (!FOut.isEmpty())
            FOut += ", ";
        FOut += "\"" + QByteArray(key) + "\": " + value;
    }
    QByteArray FOut;
};

// An ONVIF row's MAC text is its key; only the neighbour table's MAC is shown.
std::string ShownMacKey(const TDevInfo& d)
{
    if (d.DevType == DeviceFamily::dfOnvif)
        return d.MacKey;
    return d.MacKey.empty() ? NormalizeMac(d.Mac) : d.MacKey;
}

std::string Utf8(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toString().toStdString(); }

} // namespace

QByteArray DeviceJson(const TDevInfo& d, bool showSecrets)
{
    TObjectWriter w;
    w.Text("Family", std::string(FamilyCaption(d.DevType)));
    w.Number("DevType", static_cast<int>(d.DevType));
    w.Number("SubType", d.SubType);
    w.Text("Mac", d.Mac);
    w.Text("MacKey", d.MacKey);
    w.Text("DevId", d.DevId);
    w.Text("Name", d.Name);
    w.Text("Version", d.Version);
    w.Text("IP", d.IP);
    w.Text("SubMask", d.SubMask);
    w.Text("Gateway", d.Gateway);
    w.Flag("DnsAuto", d.DnsAuto);
    w.Text("Dns1", d.Dns1);
    w.Text("Dns2", d.Dns2);
    w.Number("HttpPort", d.HttpPort);
    w.Number("DataPort", d.DataPort);
    w.Number("IPMode", d.IPMode);
    w.Flag("DdnsEnabled", d.DdnsEnabled);
    w.Text("DdnsUser", d.DdnsUser);
    if (showSecrets)
        w.Text("DdnsPassword", d.DdnsPassword);
    w.Text("DdnsServer", d.DdnsServer);
    w.Number("DdnsPort", d.DdnsPort);
    w.Number("OuterPortFlag", d.OuterPortFlag);
    w.Text("AuthUser", d.AuthUser);
    if (showSecrets)
        w.Text("AuthPassword", d.AuthPassword);
    w.Text("SeenOn", d.SeenOn);
    if (d.Onvif) {
        w.TextList("Scopes", d.Onvif->Scopes);
        w.Text("EndpointReference", d.Onvif->EndpointReference);
    }
    return w.Done();
}

TDevInfo DeviceFromJson(const QByteArray& objectText)
{
    const QJsonObject o = QJsonDocument::fromJson(objectText).object();
    TDevInfo d;
    d.DevType = static_cast<DeviceFamily>(o.value(QLatin1String("DevType")).toInt(-1));
    d.SubType = o.value(QLatin1String("SubType")).toInt();
    d.Mac = Utf8(o, "Mac");
    d.MacKey = Utf8(o, "MacKey");
    d.DevId = Utf8(o, "DevId");
    d.Name = Utf8(o, "Name");
    d.Version = Utf8(o, "Version");
    d.IP = Utf8(o, "IP");
    d.SubMask = Utf8(o, "SubMask");
    d.Gateway = Utf8(o, "Gateway");
    d.Extra = Utf8(o, "Extra");
    d.DnsAuto = o.value(QLatin1String("DnsAuto")).toBool();
    d.Dns1 = Utf8(o, "Dns1");
    d.Dns2 = Utf8(o, "Dns2");
    d.HttpPort = static_cast<std::uint16_t>(o.value(QLatin1String("HttpPort")).toInt());
    d.DataPort = static_cast<std::uint16_t>(o.value(QLatin1String("DataPort")).toInt());
    d.ExtraWord = static_cast<std::uint16_t>(o.value(QLatin1String("ExtraWord")).toInt());
    d.IPMode = static_cast<std::uint8_t>(o.value(QLatin1String("IPMode")).toInt());
    d.DdnsEnabled = o.value(QLatin1String("DdnsEnabled")).toBool();
    d.DdnsUser = Utf8(o, "DdnsUser");
    d.DdnsPassword = Utf8(o, "DdnsPassword");
    d.DdnsServer = Utf8(o, "DdnsServer");
    d.DdnsPort = o.value(QLatin1String("DdnsPort")).toInt();
    d.OuterPortFlag = o.value(QLatin1String("OuterPortFlag")).toInt();
    d.AuthUser = Utf8(o, "AuthUser");
    d.AuthPassword = Utf8(o, "AuthPassword");
    d.SeenOn = Utf8(o, "SeenOn");
    if (o.contains(QLatin1String("EndpointReference"))) {
        TOnvifIdentity onvif;
        onvif.EndpointReference = Utf8(o, "EndpointReference");
        for (const QJsonValue& scope : o.value(QLatin1String("Scopes")).toArray())
            onvif.Scopes.push_back(scope.toString().toStdString());
        d.Onvif = onvif;
    }
    return d;
}

QByteArray FormatDevices(const TDeviceList& list, TOutputFormat format, bool showSecrets)
{
    switch (format) {
    case TOutputFormat::Tsv:
        return QByteArray::fromStdString(ExportLines(list));
    case TOutputFormat::Json: {
        QByteArray out = "[";
        for (std::size_t i = 0; i < list.Count(); ++i)
            out += (i ? ",\n  " : "\n  ") + DeviceJson(list.At(i), showSecrets);
        out += list.Count() ? "\n]\n" : "]\n";
        return out;
    }
    case TOutputFormat::Table:
        break;
    }
    QList<QStringList> rows = {{QStringLiteral("Mode"), QStringLiteral("Name"), QStringLiteral("IP"),
                                QStringLiteral("Port"), QStringLiteral("MAC")}};
    for (std::size_t i = 0; i < list.Count(); ++i) {
        const TDevInfo& d = list.At(i);
        rows.append({QString::fromLatin1(FamilyCaption(d.DevType).data(), static_cast<qsizetype>(FamilyCaption(d.DevType).size())),
                     ForTerminal(DeviceText(d.Name)), ForTerminal(DeviceText(d.IP)), QString::number(d.HttpPort),
                     ForTerminal(QString::fromStdString(DisplayMac(ShownMacKey(d))))});
    }
    return AlignedTable(rows);
}

} // namespace ipcam
