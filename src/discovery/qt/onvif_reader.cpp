/*
 * Reads a WS-Discovery message with a streaming XML reader and counts the element depth. The root
 * must be Envelope, and Body must sit at depth 2. Each ProbeMatch, Hello or Bye in a discovery
 * namespace opens an announcement, and the child elements fill it until its end element at the
 * same depth closes it. Any breach of a limit, a DTD or entity, or an XML error drops the whole
 * message.
 */
#include "discovery/qt/onvif_reader.h"

#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>

namespace ipcam {

namespace {

// Deeper nesting drops the message.
constexpr int kMaxDepth = 32;

const QLatin1String kDiscovery2005("http://schemas.xmlsoap.org/ws/2005/04/discovery");
const QLatin1String kDiscovery2009("http://docs.oasis-open.org/ws-dd/ns/discovery/2009/01");

bool IsDiscovery(QStringView ns) { return ns == kDiscovery2005 || ns == kDiscovery2009; }

// A list of URIs separated by white space; false when there are too many or one is too long.
bool SplitList(const QString& text, std::size_t maxItems, std::vector<std::string>& out)
{
    // The text is split on runs of white space with empty parts skipped, so "  a  b " gives two
    // items.
    const QStringList items = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // The count is checked before any copying. On failure `out` may be partly filled, but the
    // caller then drops everything.
    if (static_cast<std::size_t>(items.size()) > maxItems)
        return false;
    for (const QString& item : items) {
        std::string bytes = item.toStdString();
        if (bytes.size() > kOnvifMaxText)
            return false;
        out.push_back(std::move(bytes));
    }
    return true;
}

bool Bounded(const QString& text, std::string& out)
{
    // The text is trimmed first, and the limit is checked in UTF-8 bytes.
    out = text.trimmed().toStdString();
    return out.size() <= kOnvifMaxText;
}

} // namespace

std::vector<TOnvifAnnouncement> ReadOnvifMessage(const QByteArray& message)
{
    if (message.isEmpty() || static_cast<std::size_t>(message.size()) > kOnvifMaxMessage)
        return {};
    QXmlStreamReader xml(message);
    std::vector<TOnvifAnnouncement> found;
    TOnvifAnnouncement* current = nullptr;
    int depth = 0;
    // -1 means no announcement is open.
    int announcementDepth = -1;
    bool inReference = false;
    bool sawEnvelope = false;
    bool inBody = false;

    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
            return {}; // no document types, no entities of the sender's
        if (token == QXmlStreamReader::EndElement) {
            if (depth == announcementDepth) {
                current = nullptr;
                announcementDepth = -1;
            }
            if (xml.name() == QLatin1String("EndpointReference"))
                inReference = false;
            if (depth == 2 && xml.name() == QLatin1String("Body"))
                inBody = false;
            // The depth goes down only after the checks above, so they compare against the depth
            // of the matching start element.
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        // Depth counts the open elements, and the root is 1.
        if (++depth > kMaxDepth)
            return {};
        const QStringView name = xml.name();
        if (depth == 1) {
            if (name != QLatin1String("Envelope"))
                return {};
            sawEnvelope = true;
            continue;
        }
        if (depth == 2 && name == QLatin1String("Body")) {
            inBody = true;
            continue;
        }
        if (!inBody)
            continue;
        // Only announcement elements need a discovery namespace; Envelope and Body are matched by
        // their local name alone.
        if (!current) {
            if (!IsDiscovery(xml.namespaceUri()))
                continue;
            TOnvifKind kind = TOnvifKind::ProbeMatch;
            if (name == QLatin1String("ProbeMatch"))
                kind = TOnvifKind::ProbeMatch;
            else if (name == QLatin1String("Hello"))
                kind = TOnvifKind::Hello;
            else if (name == QLatin1String("Bye"))
                kind = TOnvifKind::Bye;
            else
                continue;
            // Going over the limit drops the whole message instead of truncating it.
            if (found.size() >= kOnvifMaxMatches)
                return {};
            found.push_back({});
            current = &found.back();
            current->Kind = kind;
            announcementDepth = depth;
            continue;
        }
        if (name == QLatin1String("EndpointReference")) {
            inReference = true;
        } else if (name == QLatin1String("Address") && inReference) {
            if (!Bounded(xml.readElementText(), current->EndpointReference))
                return {};
            // readElementText leaves the reader on the end element, which the loop then never
            // sees, so the depth is lowered here.
            --depth; // readElementText consumed the end element
        } else if (name == QLatin1String("XAddrs") && IsDiscovery(xml.namespaceUri())) {
            // A second XAddrs element replaces the first list instead of adding to it.
            current->XAddrs.clear();
            if (!SplitList(xml.readElementText(), kOnvifMaxXAddrs, current->XAddrs))
                return {};
            --depth;
        } else if (name == QLatin1String("Scopes") && IsDiscovery(xml.namespaceUri())) {
            current->Scopes.clear();
            if (!SplitList(xml.readElementText(), kOnvifMaxScopes, current->Scopes))
                return {};
            --depth;
        } else if (name == QLatin1String("MetadataVersion") && IsDiscovery(xml.namespaceUri())) {
            if (!Bounded(xml.readElementText(), current->MetadataVersion))
                return {};
            --depth;
        }
    }
    // A truncated document sets hasError. A document with no elements never sets sawEnvelope.
    if (xml.hasError() || !sawEnvelope)
        return {};
    return found;
}

} // namespace ipcam
