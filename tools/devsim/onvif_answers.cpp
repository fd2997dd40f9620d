/*
 * Builds WS-Discovery SOAP messages for a simulated ONVIF device: ProbeMatches in answer to a
 * probe, Hello and Bye. All three go through Envelope, which adds a fresh MessageID and an Action
 * under the discovery namespace. ProbeMatches and Hello carry Details, Bye only the endpoint
 * reference. That reference is derived from the device's MAC, so it stays the same across messages
 * and runs.
 */
#include "onvif_answers.h"

#include <QUuid>

namespace ipcam::devsim {

namespace {

// Serves both as the namespace declaration and as the prefix of every Action URI.
const QByteArray kDiscoveryNs = "http://schemas.xmlsoap.org/ws/2005/04/discovery";

// header goes between MessageID and Action. Each call creates a new random UUID, so no two
// messages share a MessageID.
QByteArray Envelope(const QByteArray& action, const QByteArray& header, const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://www.w3.org/2003/05/soap-envelope\" "
           "xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" xmlns:d=\"" +
           kDiscoveryNs + "\" xmlns:dn=\"http://www.onvif.org/ver10/network/wsdl\">"
           "<SOAP-ENV:Header><wsa:MessageID>" +
           QUuid::createUuid().toByteArray(QUuid::WithoutBraces).prepend("urn:uuid:") + "</wsa:MessageID>" + header +
           "<wsa:Action>" + kDiscoveryNs + "/" + action + "</wsa:Action></SOAP-ENV:Header><SOAP-ENV:Body>" + body +
           "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// Percent-encodes everything but unreserved characters, as a scope must be.
QByteArray ScopeValue(const QByteArray& text) { return text.toPercentEncoding(); }

QByteArray Reference(const TSimDevice& d)
{
    return "<wsa:EndpointReference><wsa:Address>" + OnvifEndpointReference(d) +
           "</wsa:Address></wsa:EndpointReference>";
}

QByteArray Details(const TSimDevice& d)
{
    // The name scope is added only when the device has a name; its leading space separates it from
    // the hardware scope.
    const QByteArray name = d.Name.isEmpty() ? QByteArray() : " onvif://www.onvif.org/name/" + ScopeValue(d.Name);
    // A device without a model reports hardware "IPC".
    const QByteArray hardware = d.DeviceModel.isEmpty() ? QByteArray("IPC") : d.DeviceModel;
    QByteArray xaddr = "http://" + DottedText(d.IP);
    if (d.HttpPort != 80)
        xaddr += ":" + QByteArray::number(d.HttpPort);
    xaddr += "/onvif/device_service";
    return Reference(d) + "<d:Types>dn:NetworkVideoTransmitter</d:Types><d:Scopes>"
           "onvif://www.onvif.org/type/video_encoder onvif://www.onvif.org/hardware/" +
           ScopeValue(hardware) + name + " onvif://www.onvif.org/location/lab</d:Scopes><d:XAddrs>" + xaddr +
           "</d:XAddrs><d:MetadataVersion>1</d:MetadataVersion>";
}

} // namespace

QByteArray OnvifEndpointReference(const TSimDevice& d)
{
    // The fixed prefix plus the MAC's hex in lower case gives the same reference for the same MAC
    // on every run.
    return "urn:uuid:6e766f6e-7669-4600-8000-" + HexMacText(d.MacBytes).toLower();
}

QByteArray OnvifProbeMatches(const TSimDevice& d, const QByteArray& relatesTo)
{
    // relatesTo is the ClientId recognised from the probe, so the answer names the probe it
    // replies to.
    return Envelope("ProbeMatches",
                    "<wsa:RelatesTo>" + relatesTo +
                        "</wsa:RelatesTo><wsa:To>http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous"
                        "</wsa:To>",
                    "<d:ProbeMatches><d:ProbeMatch>" + Details(d) + "</d:ProbeMatch></d:ProbeMatches>");
}

QByteArray OnvifHello(const TSimDevice& d)
{
    return Envelope("Hello", "<wsa:To>urn:schemas-xmlsoap-org:ws:2005:04:discovery</wsa:To>",
                    "<d:Hello>" + Details(d) + "</d:Hello>");
}

QByteArray OnvifBye(const TSimDevice& d)
{
    return Envelope("Bye", "<wsa:To>urn:schemas-xmlsoap-org:ws:2005:04:discovery</wsa:To>",
                    "<d:Bye>" + Reference(d) + "</d:Bye>");
}

} // namespace ipcam::devsim
