/*
 * Writes a search to a file as one JSON object a line, and reads such a file back into a device
 * list. TRecorder stamps every line with TDeviceWatch::Now() and keeps that stamp as LastTime, so
 * a merge handled right after a line can take the same time. Replay reads the lines in order and
 * passes each one through the same receive functions that live answers use. Ticks age the list,
 * library records go to ReceiveLibraryRecord, and hex datagrams go to ReceiveDatagram with the
 * receiver taken from the recorded endpoint name. An optional TSightings gets each merge and tick
 * at the time read from its line.
 */
#include "cli/recording.h"

#include "discovery/qt/device_export.h"
#include "discovery/qt/device_watch.h"
#include "discovery/receive.h"
#include "ui/lang/qt/lang_runtime.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

namespace ipcam {

namespace {

// Three decimals keep the milliseconds of the stamp, so 12.3456 becomes "12.346".
QByteArray TimeText(double seconds) { return QByteArray::number(seconds, 'f', 3); }

QByteArray Quoted(const QString& text)
{
    // Building a one-key object lets QJsonDocument do the string escaping. For "abc" the compact
    // text is {"v":"abc"}, 11 bytes, so mid(5, 5) keeps just "abc" with its quotes.
    const QByteArray doc = QJsonDocument(QJsonObject{{QStringLiteral("v"), text}}).toJson(QJsonDocument::Compact);
    return doc.mid(5, doc.size() - 6); // {"v":...}
}

TReceiver ReceiverOf(const QString& endpoint)
{
    // Any other endpoint name, an empty one included, counts as a listener.
    if (endpoint.startsWith(QLatin1String("SeriesSearch")))
        return TReceiver::SeriesSearch;
    if (endpoint.startsWith(QLatin1String("IdIPMCastClient")))
        return TReceiver::MulticastReceiver;
    return TReceiver::Listener;
}

} // namespace

bool TRecorder::Open(const QString& path)
{
    FFile.setFileName(path);
    // Truncate makes an existing file start over rather than grow.
    return FFile.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

void TRecorder::Line(const QByteArray& json)
{
    // Without a successful Open every line is dropped, so the engine's signals can stay connected
    // when --record was not given.
    if (FFile.isOpen())
        FFile.write(json + "\n");
}

double TRecorder::Stamp()
{
    // FLastTime is set before the line is written, so a merge handled right after this datagram or
    // tick reads the same time through LastTime.
    FLastTime = TDeviceWatch::Now();
    return FLastTime;
}

void TRecorder::Datagram(const TDatagramEvent& d)
{
    // The payload is hex-encoded, so binary bytes survive in JSON text.
    Line("{\"time\": " + TimeText(Stamp()) + ", \"local\": " + Quoted(d.Local) + ", \"sender\": " + Quoted(d.Sender) +
         ", \"sender_port\": " + QByteArray::number(d.SenderPort) + ", \"endpoint\": " + Quoted(d.Endpoint) +
         ", \"hex\": \"" + d.Bytes.toHex() + "\"}");
}

void TRecorder::Tick(int cycle) { Line("{\"time\": " + TimeText(Stamp()) + ", \"tick\": " + QByteArray::number(cycle) + "}"); }

void TRecorder::LibraryRecord(const TDevInfo& record)
{
    // The record is written in the form DeviceJson produces; Replay reads it back through
    // DeviceFromJson.
    Line("{\"time\": " + TimeText(Stamp()) + ", \"library\": " + DeviceJson(record, true) + "}");
}

void TRecorder::Close() { FFile.close(); }

TReplayResult Replay(const QString& path, TDeviceList& list, const std::function<bool()>& stop,
                     TSightings* sightings)
{
    TReplayResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.Error = GetText("IDS_CLI_CANNOTREAD").arg(path);
        return result;
    }
    int lineNumber = 0;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        // Blank lines are counted too, so the error names the file's own line number.
        ++lineNumber;
        if (line.isEmpty())
            continue;
        QJsonParseError error{};
        const QJsonObject o = QJsonDocument::fromJson(line, &error).object();
        // The replay stops at the first line that is not JSON, with Ok false. The lines before it
        // have already been merged into the list.
        if (error.error != QJsonParseError::NoError) {
            result.Error = GetText("IDS_CLI_BADRECORDING").arg(lineNumber).arg(path);
            return result;
        }
        // A line without "time" counts as time 0.
        const double time = o.value(QLatin1String("time")).toDouble();
        // The keys are checked in the order tick, library, hex. A line with none of them is
        // skipped but still asks `stop`.
        if (o.contains(QLatin1String("tick"))) {
            list.AgeDevices();
            if (sightings)
                sightings->Tick(list, time);
            ++result.Ticks;
        } else if (o.contains(QLatin1String("library"))) {
            // DeviceFromJson takes bytes, so the recorded object is serialized again.
            const QByteArray object = QJsonDocument(o.value(QLatin1String("library")).toObject()).toJson();
            const TDevInfo record = DeviceFromJson(object);
            ReceiveLibraryRecord(list, record);
            if (sightings)
                sightings->Seen(record, time);
        } else if (o.contains(QLatin1String("hex"))) {
            const QByteArray bytes = QByteArray::fromHex(o.value(QLatin1String("hex")).toString().toLatin1());
            const TReceiveResult received =
                ReceiveDatagram(list, ReceiverOf(o.value(QLatin1String("endpoint")).toString()),
                                std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                          static_cast<std::size_t>(bytes.size())),
                                o.value(QLatin1String("sender")).toString().toStdString(),
                                o.value(QLatin1String("local")).toString().toStdString());
            // Every hex line counts as a datagram, but only one that merged a record reaches the
            // sightings.
            if (sightings && received.Merged)
                sightings->Seen(received.Record, time);
            ++result.Datagrams;
        }
        if (stop && stop())
            break;
    }
    // Ok also holds when `stop` ended the replay early or the file had no lines.
    result.Ok = true;
    return result;
}

} // namespace ipcam
