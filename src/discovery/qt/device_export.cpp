/*
 * Builds one ordered list of typed fields per device and renders it as a JSON object or as a CSV
 * row, so both exports share key order and values. DeviceFields gives the record's own keys, and
 * ExportFields appends reachability and the first and last sighting times. ExportDevices either
 * joins the objects into an array, or writes a CSV header taken from an empty record followed by
 * one line per device. DeviceFromJson reads the keys of an object back into a record. TSV is
 * handed to ExportLines unchanged.
 */
#include "discovery/qt/device_export.h"

#include "discovery/address_marks.h"
#include "ui/export.h"
#include "util/csv.h"
#include "util/qt/device_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>
#include <string>
#include <vector>

namespace ipcam {

namespace {

// A JSON string literal, escaped as QJsonDocument escapes it.
QByteArray JsonString(const QString& text)
{
    // Wrapping the text in a one-element array and compacting it yields ["..."]; mid(1, size - 2)
    // strips the brackets and leaves the quoted, escaped literal, e.g. a"b gives ["a\"b"] and then
    // "a\"b".
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// Always three decimals, so 12.5 is written as 12.500 in both JSON and CSV.
QByteArray Seconds(double seconds) { return QByteArray::number(seconds, 'f', 3); }

// One value of a device, kept as both forms need it.
struct TField {
    // Key is stored as a raw pointer and written unescaped into JSON; every call in this file
    // passes a string literal.
    const char* Key = nullptr;
    // Kind picks which of the members below holds the value; the others keep their defaults.
    enum class TKind { Text, Number, Flag, Seconds, TextList } Kind = TKind::Text;
    QString Text{};
    long long Number = 0;
    bool Flag = false;
    std::optional<double> Time{}; // Seconds: none when unknown
    std::vector<QString> Items{}; // TextList
    bool JsonOnly = false;      // a key only some rows have: the JSON object's, never a CSV column

    // Text is quoted and escaped, Number and Flag are bare, an unknown time is null, and a list
    // becomes a bracketed array joined by ", ".
    QByteArray Json() const
    {
        switch (Kind) {
        case TKind::Text: return JsonString(Text);
        case TKind::Number: return QByteArray::number(Number);
        case TKind::Flag: return Flag ? "true" : "false";
        case TKind::Seconds: return Time ? Seconds(*Time) : QByteArray("null");
        case TKind::TextList: {
            QByteArray list = "[";
            for (std::size_t i = 0; i < Items.size(); ++i)
                list += (i ? ", " : "") + JsonString(Items[i]);
            return list + "]";
        }
        }
        // Reached only when Kind holds a value outside the enumerators.
        return {};
    }
    // The value is returned unquoted; quoting is left to the line writer. An unknown time gives an
    // empty cell.
    std::string Csv() const
    {
        switch (Kind) {
        case TKind::Text: return Text.toStdString();
        case TKind::Number: return std::to_string(Number);
        case TKind::Flag: return Flag ? "true" : "false";
        case TKind::Seconds: return Time ? Seconds(*Time).toStdString() : std::string();
        case TKind::TextList: return {};
        }
        return {};
    }
};

// The order of the calls on this object is the key order of both the JSON object and the CSV row.
class TFields {
public:
    void Text(const char* key, const std::string& bytes, bool jsonOnly = false)
    {
        // Device bytes pass through DeviceText before they are stored.
        FFields.push_back({.Key = key, .Kind = TField::TKind::Text, .Text = DeviceText(bytes), .JsonOnly = jsonOnly});
    }
    void Number(const char* key, long long value)
    {
        FFields.push_back({.Key = key, .Kind = TField::TKind::Number, .Number = value});
    }
    void Flag(const char* key, bool value) { FFields.push_back({.Key = key, .Kind = TField::TKind::Flag, .Flag = value}); }
    void Time(const char* key, std::optional<double> value)
    {
        FFields.push_back({.Key = key, .Kind = TField::TKind::Seconds, .Time = value});
    }
    // Only in JSON: a CSV line keeps the same columns for every row.
    void TextList(const char* key, const std::vector<std::string>& items)
    {
        TField f{.Key = key, .Kind = TField::TKind::TextList, .JsonOnly = true};
        for (const std::string& item : items)
            f.Items.push_back(DeviceText(item));
        FFields.push_back(std::move(f));
    }
    const std::vector<TField>& All() const { return FFields; }

    // Joins "key": value pairs with ", " inside braces, e.g. {"Family": "x", "DevType": 3}; an
    // empty set gives {}.
    QByteArray Json() const
    {
        QByteArray out;
        for (const TField& f : FFields)
            out += (out.isEmpty() ? "" : ", ") + QByteArray("\"") + f.Key + "\": " + f.Json();
        return "{" + out + "}";
    }

private:
    std::vector<TField> FFields;
};

// Password keys exist only with showSecrets. The ONVIF keys, present only for records that have an
// identity, are both JSON-only, so CSV columns do not depend on them.
TFields DeviceFields(const TDevInfo& d, bool showSecrets)
{
    TFields w;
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
        w.Text("EndpointReference", d.Onvif->EndpointReference, true);
    }
    return w;
}

// Without a sightings store, or when it has no times for this Mac, both times are unknown: null in
// JSON, empty in CSV.
TFields ExportFields(const TDevInfo& d, const TExportExtras& extras)
{
    TFields w = DeviceFields(d, extras.ShowSecrets);
    w.Flag("Reachable", IsReachable(d, extras.Adapters));
    std::optional<TSeenTimes> times;
    if (extras.Sightings != nullptr)
        times = extras.Sightings->Times(d.Mac);
    w.Time("FirstSeen", times ? std::optional<double>(times->First) : std::nullopt);
    w.Time("LastSeen", times ? std::optional<double>(times->Last) : std::nullopt);
    return w;
}

// A missing key or a value that is not a string gives an empty string.
std::string Utf8(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toString().toStdString(); }

} // namespace

QByteArray DeviceJson(const TDevInfo& d, bool showSecrets) { return DeviceFields(d, showSecrets).Json(); }

// Text that is not a JSON object parses to an empty object, so every field keeps its default and
// DevType becomes -1. Numbers are narrowed by the casts, so a HttpPort of 70000 reads back as
// 4464.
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
    // The identity is rebuilt only when EndpointReference is present; if Scopes is missing, the
    // list stays empty.
    if (o.contains(QLatin1String("EndpointReference"))) {
        TOnvifIdentity onvif;
        onvif.EndpointReference = Utf8(o, "EndpointReference");
        for (const QJsonValue& scope : o.value(QLatin1String("Scopes")).toArray())
            onvif.Scopes.push_back(scope.toString().toStdString());
        d.Onvif = onvif;
    }
    return d;
}

QByteArray ExportDevices(const TDeviceList& list, TExportFormat format, const TExportExtras& extras)
{
    switch (format) {
    case TExportFormat::Tsv:
        // TSV ignores the extras.
        return QByteArray::fromStdString(ExportLines(list));
    case TExportFormat::Json: {
        // Layout is "[\n  {..},\n  {..}\n]\n"; an empty list gives "[]\n".
        QByteArray out = "[";
        for (std::size_t i = 0; i < list.Count(); ++i)
            out += (i ? ",\n  " : "\n  ") + ExportFields(list.At(i), extras).Json();
        out += list.Count() ? "\n]\n" : "]\n";
        return out;
    }
    case TExportFormat::Csv:
        break;
    }
    std::string out;
    std::vector<std::string> cells;
    // The header comes from an empty record with the same extras, so the secret columns match
    // every row's.
    const TFields header = ExportFields(TDevInfo{}, extras);
    for (const TField& f : header.All())
        if (!f.JsonOnly)
            cells.emplace_back(f.Key);
    out += CsvLine(cells);
    for (std::size_t i = 0; i < list.Count(); ++i) {
        cells.clear();
        const TFields fields = ExportFields(list.At(i), extras);
        for (const TField& f : fields.All())
            if (!f.JsonOnly)
                cells.push_back(f.Csv());
        out += CsvLine(cells);
    }
    return QByteArray::fromStdString(out);
}

} // namespace ipcam
