/*
 * Classifies a received datagram for one device family as that family's search probe, a follow-up
 * request of the 0x10 0x10 exchange, a settings command, a malformed look-alike, or nothing.
 * Recognise hands the bytes to one recogniser per family. Probes are matched byte for byte against
 * texts or buffers built here once, while settings commands are matched only by their first bytes.
 * The HDS and ONVIF recognisers also keep an id from the search in ClientId, and KindName turns a
 * family and a kind into the log text.
 */
#include "probe_match.h"

#include "binary_answers.h"

namespace ipcam::devsim {

namespace {

// Reads past the end as zero, so the fixed-offset checks below need no separate length test; e.g.
// a datagram of just "MO_I" reads command 0 at offset 4 and so counts as a malformed search.
std::uint8_t At(QByteArrayView d, qsizetype i) { return i < d.size() ? static_cast<std::uint8_t>(d[i]) : 0; }

std::uint16_t U16le(QByteArrayView d, qsizetype i)
{
    return static_cast<std::uint16_t>(At(d, i) | At(d, i + 1) << 8);
}

// The SQ610 search probe: "SQ610", the items the finder asks for with zero values, zeros to 256.
QByteArray Sq610Probe()
{
    struct TItem { std::uint8_t Tag; std::uint8_t Length; };
    constexpr TItem kItems[] = {
        {0x10, 6}, {0x20, 16}, {0x21, 16}, {0x11, 4}, {0x12, 4}, {0x13, 4}, {0x14, 4},
        {0x1F, 4}, {0x22, 16}, {0x23, 16}, {0x24, 4}, {0x28, 4}, {0x25, 30}, {0x26, 1},
    };
    // Each item is a tag byte, a length byte and that many zero bytes, so the first item's tag and
    // length sit at 5 and 6, its value at 7-12 and the next tag at 13. The fourteen items end at
    // offset 162, and the rest of the 256 bytes stays zero.
    QByteArray probe(256, '\0');
    probe.replace(0, 5, "SQ610");
    int at = 5;
    for (const TItem& item : kItems) {
        probe[at] = static_cast<char>(item.Tag);
        probe[at + 1] = static_cast<char>(item.Length);
        at += 2 + item.Length;
    }
    return probe;
}

// The MO_I search probe: a 23-byte header (command 0, body length 4) and the body 0 0 0 1.
QByteArray MoiProbe()
{
    // Bytes 0-3 hold the magic, byte 15 the body length and byte 26 the last body byte; bytes 4-5,
    // which RecogniseMoi reads as the command, stay 0.
    QByteArray probe(27, '\0');
    probe.replace(0, 4, "MO_I");
    probe[15] = 4;
    probe[26] = 1;
    return probe;
}

const QByteArray kCtpSearch = "SEARCH * CTP/1.0\r\nFrom:0.0.0.0\r\n\r\n";
const QByteArray kHdsSearchHead = "SEARCH * HDS/1.0\r\nCSeq:1\r\nClient-ID:";
const QByteArray kHdsSearchTail = "\r\nAccept-Type:text/HDP\r\nContent-Length:0\r\n\r\n";
constexpr int kClientIdLength = 36;

TRecognised Malformed(const QString& note) { return {TMessageKind::Malformed, note, {}}; }
TRecognised Kind(TMessageKind kind) { return {kind, {}, {}}; }

TRecognised RecogniseSq610(QByteArrayView d)
{
    if (!d.startsWith("SQ610"))
        return {};
    // Built once on first use; a search must equal it in all 256 bytes, so a shorter or longer
    // probe does not count.
    static const QByteArray probe = Sq610Probe();
    if (d == probe)
        return Kind(TMessageKind::Search);
    // A settings command names its device in a first MAC item with a value.
    if (d.size() >= 13 && At(d, 5) == 0x10 && At(d, 6) == 6 && d.sliced(7, 6) != QByteArrayView("\0\0\0\0\0\0", 6))
        return Kind(TMessageKind::Settings);
    // Anything else that starts with SQ610, including a settings command whose MAC value is all
    // zero, is reported rather than ignored.
    return Malformed("begins with SQ610 but is neither the search probe nor a settings command");
}

// The exact search text is tested before the settings prefixes, so for PRAXO, whose prefix
// "PRAXOQUERY," also begins its search text, "PRAXOQUERY,0" stays a search; any other text gives
// None.
TRecognised RecogniseText(QByteArrayView d, QByteArrayView search, std::initializer_list<const char*> settings)
{
    if (d == search)
        return Kind(TMessageKind::Search);
    for (const char* prefix : settings)
        if (d.startsWith(prefix))
            return Kind(TMessageKind::Settings);
    return {};
}

TRecognised RecogniseMoi(QByteArrayView d)
{
    if (!d.startsWith("MO_I"))
        return {};
    static const QByteArray probe = MoiProbe();
    if (d == probe)
        return Kind(TMessageKind::Search);
    // Bytes 4-5 hold the command: 2 is a settings command and 0 a search, so a command-0 datagram
    // that is not the exact probe, e.g. the probe plus one byte, is reported as malformed.
    if (U16le(d, 4) == 2)
        return Kind(TMessageKind::Settings);
    if (U16le(d, 4) == 0)
        return Malformed("an MO_I search request that is not the 27-byte probe");
    return {}; // another device's answer
}

TRecognised RecogniseHds(QByteArrayView d)
{
    // An HDS command is taken by its first line alone. A search must be 116 bytes: 36 of head, the
    // 36-character client id and 44 of tail, with any bytes allowed in the id.
    if (d.startsWith("CMD * HDS/1.0"))
        return Kind(TMessageKind::Settings);
    if (!d.startsWith("SEARCH * HDS/1.0"))
        return {};
    const qsizetype size = kHdsSearchHead.size() + kClientIdLength + kHdsSearchTail.size();
    if (d.size() != size || !d.startsWith(kHdsSearchHead) || !d.endsWith(kHdsSearchTail))
        return Malformed(QString("an HDS search that is not the %1-byte search text").arg(size));
    TRecognised r = Kind(TMessageKind::Search);
    r.ClientId = d.sliced(kHdsSearchHead.size(), kClientIdLength).toByteArray();
    return r;
}

TRecognised RecogniseBin6801(QByteArrayView d)
{
    // The layout is 0x10 0x10, a little-endian command at 2-3 and a body length at 6-7. The header
    // is 8 bytes, so a query is 8 bytes in all and a request is 8 plus one block.
    if (d.size() < 2 || At(d, 0) != 0x10 || At(d, 1) != 0x10)
        return {};
    const std::uint16_t command = U16le(d, 2);
    switch (command) {
    case kBin6801Query:
        if (d.size() != 8 || U16le(d, 6) != 0)
            return Malformed("a 0x0F01 query that is not 8 bytes with an empty body");
        return Kind(TMessageKind::Search);
    case kBin6801SettingsRequest:
    case kBin6801DdnsRequest:
        if (d.size() != 8 + kBin6801BlockSize || U16le(d, 6) != kBin6801BlockSize)
            return Malformed("a request that is not 136 bytes with a body length of 128");
        return Kind(command == kBin6801SettingsRequest ? TMessageKind::Bin6801SettingsRequest
                                                       : TMessageKind::Bin6801DdnsRequest);
    // A 0x0F02 datagram counts as a settings command without any size check; its layout is left to
    // the settings reader.
    case 0x0F02:
        return Kind(TMessageKind::Settings);
    default:
        return {}; // answers of other devices, and commands this device does not know
    }
}

TRecognised RecogniseSeries(QByteArrayView d)
{
    if (!d.startsWith("DH"))
        return {};
    // Bytes 2-3 choose the message: 01 01 is the search, valid only at exactly 4 bytes, and 02 01
    // is a settings command of any length.
    if (At(d, 2) == 0x01 && At(d, 3) == 0x01)
        return d.size() == 4 ? Kind(TMessageKind::Search) : Malformed("a search request longer than 4 bytes");
    if (At(d, 2) == 0x02 && At(d, 3) == 0x01)
        return Kind(TMessageKind::Settings);
    return {};
}

} // namespace

// A WS-Discovery Probe for network video transmitters (or for any type); its MessageID is kept
// for the RelatesTo of the answer. Other WS-Discovery traffic (Hello, Bye, matches) is not ours.
TRecognised RecogniseOnvifProbe(QByteArrayView d)
{
    // ":Probe>" needs the '>' right after Probe, so a ":ProbeMatches>" element does not match; the
    // tag may be opening or closing, with any namespace prefix.
    const QByteArray text = d.toByteArray();
    const int probe = text.indexOf(":Probe>");
    if (probe < 0 || !text.contains("Envelope"))
        return {};
    // A Probe without Types asks for any type and passes. With Types, "NetworkVideoTransmitter"
    // must appear somewhere in the text.
    const int types = text.indexOf("Types>");
    if (types >= 0 && !text.contains("NetworkVideoTransmitter"))
        return {};
    TRecognised r;
    r.Kind = TMessageKind::Search;
    const int id = text.indexOf("MessageID>");
    if (id >= 0) {
        // 10 is the length of "MessageID>". The id runs to the next '<' and must be 1 to 128 bytes
        // long; e.g. ">uuid:abc</" gives "uuid:abc".
        const int start = id + 10;
        const int end = text.indexOf('<', start);
        if (end > start && end - start <= 128)
            r.ClientId = text.mid(start, end - start);
    }
    // An id holding '&' is refused, so no XML entity is copied into the answer's RelatesTo.
    if (r.ClientId.isEmpty() || r.ClientId.contains('<') || r.ClientId.contains('&'))
        return Malformed("a WS-Discovery Probe without a usable MessageID");
    return r;
}

TRecognised Recognise(TFamily family, QByteArrayView d)
{
    switch (family) {
    case TFamily::Sq610: return RecogniseSq610(d);
    case TFamily::Zebrin: return RecogniseText(d, "ZEBRINQUERY,0", {"ZEBRINQUERY,1,", "ZEBRINQUERY,3,"});
    // No PRAXO device is ever configured; anything else in its format counts as a command.
    case TFamily::Praxo: return RecogniseText(d, "PRAXOQUERY,0", {"PRAXOQUERY,"});
    case TFamily::Tolvenix: return RecogniseText(d, "TOLVENIXQUERY,0", {"TOLVENIXQUERY,1,"});
    case TFamily::Moi: return RecogniseMoi(d);
    case TFamily::Uiv2: return RecogniseText(d, "uicam query", {"uisp"});
    case TFamily::Ctp: {
        TRecognised r = RecogniseText(d, kCtpSearch, {"CMD setip CTP/1.0"});
        // The CTP search must be the full 34-byte text; any other text that starts with the search
        // line is reported as malformed instead of being ignored.
        if (r.Kind == TMessageKind::None && d.startsWith("SEARCH * CTP/1.0"))
            return Malformed("a CTP search that is not the 34-byte search text");
        return r;
    }
    case TFamily::Hds:
    case TFamily::HdsQv: return RecogniseHds(d);
    case TFamily::Bin6801: return RecogniseBin6801(d);
    case TFamily::Series: return RecogniseSeries(d);
    case TFamily::Onvif: return RecogniseOnvifProbe(d);
    }
    return {};
}

QString KindName(TFamily family, TMessageKind kind)
{
    const QString name = FamilyName(family);
    switch (kind) {
    // None gives an empty string; every other kind puts the family's name before a fixed suffix.
    case TMessageKind::None: return {};
    case TMessageKind::Search: return name + " search";
    case TMessageKind::Bin6801SettingsRequest: return name + " 0x0F12 request";
    case TMessageKind::Bin6801DdnsRequest: return name + " 0x0F0F request";
    case TMessageKind::Settings: return name + " settings command";
    case TMessageKind::Malformed: return name + " malformed";
    }
    return {};
}

} // namespace ipcam::devsim
