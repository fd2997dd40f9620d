// WS-Discovery messages read at the edge, and the ONVIF search of the engine on loopback.

#include "discovery/onvif.h"
#include "discovery/qt/onvif_reader.h"
#include "discovery/qt/onvif_search.h"
#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <QNetworkDatagram>

namespace ipcam {
namespace {

using test::FreePort;
using test::TLoopbackEngine;

// SOAP 1.2 envelope namespace, put on the SOAP-ENV prefix of every envelope built below.
const char* const kSoap = "http://www.w3.org/2003/05/soap-envelope";

// Wraps a body in a full SOAP envelope whose header Action always names ProbeMatches, even around
// Hello or Bye, so the Hello and Bye checks show that the kind is read from the body element and
// not from the Action; `discovery` binds the `d` prefix, letting a case use the 2009/01 discovery
// namespace or an unrelated one.
QByteArray Envelope(const QByteArray& body, const char* discovery = "http://schemas.xmlsoap.org/ws/2005/04/discovery")
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"") + kSoap +
           "\" xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" xmlns:d=\"" + discovery +
           "\"><SOAP-ENV:Header><wsa:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/ProbeMatches"
           "</wsa:Action></SOAP-ENV:Header><SOAP-ENV:Body>" +
           body + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// Builds one announcement element of the given name with its EndpointReference address; a null
// `scopes` or `xaddrs` (as a default `{}` is) leaves that element out entirely, Scopes always
// comes before XAddrs, and MetadataVersion is always 3.
QByteArray Announcement(const char* element, const QByteArray& reference, const QByteArray& xaddrs,
                        const QByteArray& scopes)
{
    QByteArray a = QByteArray("<d:") + element + "><wsa:EndpointReference><wsa:Address>" + reference +
                   "</wsa:Address></wsa:EndpointReference>";
    if (!scopes.isNull())
        a += "<d:Scopes>" + scopes + "</d:Scopes>";
    if (!xaddrs.isNull())
        a += "<d:XAddrs>" + xaddrs + "</d:XAddrs>";
    a += QByteArray("<d:MetadataVersion>3</d:MetadataVersion></d:") + element + ">";
    return a;
}

// Puts the concatenated matches in one ProbeMatches container inside an envelope with the default
// 2005/04 namespace.
QByteArray ProbeMatches(const QByteArray& matches) { return Envelope("<d:ProbeMatches>" + matches + "</d:ProbeMatches>"); }

// With the default null `scopes`, the match has no Scopes element at all.
QByteArray Match(const QByteArray& reference, const QByteArray& xaddrs, const QByteArray& scopes = {})
{
    return Announcement("ProbeMatch", reference, xaddrs, scopes);
}

TEST(OnvifReader, ReadsProbeMatchesHelloAndBye)
{
    // The XAddrs are split by two spaces and the scopes by a newline and a space, so the expected
    // lists below show that any run of whitespace separates items, with no empty items left over.
    const QByteArray twoMatches = ProbeMatches(
        Match("urn:uuid:a", "http://10.0.0.5/onvif/device_service  http://[fe80::1]/x",
              "onvif://www.onvif.org/name/Gate%20Cam\n onvif://www.onvif.org/hardware/X1") +
        Match("urn:uuid:b", "http://10.0.0.6:8080/onvif/device_service"));
    const std::vector<TOnvifAnnouncement> read = ReadOnvifMessage(twoMatches);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].Kind, TOnvifKind::ProbeMatch);
    EXPECT_EQ(read[0].EndpointReference, "urn:uuid:a");
    EXPECT_EQ(read[0].XAddrs, (std::vector<std::string>{"http://10.0.0.5/onvif/device_service", "http://[fe80::1]/x"}));
    // Scope text is kept as written, so "%20" stays percent-encoded in the read value.
    EXPECT_EQ(read[0].Scopes, (std::vector<std::string>{"onvif://www.onvif.org/name/Gate%20Cam",
                                                        "onvif://www.onvif.org/hardware/X1"}));
    EXPECT_EQ(read[0].MetadataVersion, "3");
    EXPECT_EQ(read[1].EndpointReference, "urn:uuid:b");
    EXPECT_TRUE(read[1].Scopes.empty());

    // A Hello under the 2009/01 discovery namespace is accepted as well as the 2005/04 one.
    const std::vector<TOnvifAnnouncement> hello =
        ReadOnvifMessage(Envelope(Announcement("Hello", "urn:uuid:h", "http://10.0.0.7/", {}),
                                  "http://docs.oasis-open.org/ws-dd/ns/discovery/2009/01"));
    ASSERT_EQ(hello.size(), 1u);
    EXPECT_EQ(hello[0].Kind, TOnvifKind::Hello);
    // A Bye carrying only its reference still gives one announcement.
    const std::vector<TOnvifAnnouncement> bye = ReadOnvifMessage(Envelope(Announcement("Bye", "urn:uuid:h", {}, {})));
    ASSERT_EQ(bye.size(), 1u);
    EXPECT_EQ(bye[0].Kind, TOnvifKind::Bye);
    EXPECT_EQ(bye[0].EndpointReference, "urn:uuid:h");
}

// Every case below must give an empty result, so nothing from a partly acceptable message is kept.
TEST(OnvifReader, DropsWholeWhatIsMalformedOversizedOrNotAnAnnouncement)
{
    const QByteArray good = ProbeMatches(Match("urn:uuid:a", "http://10.0.0.5/"));
    ASSERT_EQ(ReadOnvifMessage(good).size(), 1u);

    QByteArray manyMatches;
    // With `<=`, this makes kOnvifMaxMatches + 1 matches, one over the limit; the scope loop does
    // the same for kOnvifMaxScopes.
    for (std::size_t i = 0; i <= kOnvifMaxMatches; ++i)
        manyMatches += Match("urn:uuid:" + QByteArray::number(static_cast<int>(i)), "http://10.0.0.5/");
    QByteArray manyScopes;
    for (std::size_t i = 0; i <= kOnvifMaxScopes; ++i)
        manyScopes += "onvif://www.onvif.org/name/x ";
    QByteArray oversized = good;
    // kOnvifMaxMessage spaces inserted between the header and the body keep the XML well formed
    // but make the message longer than that limit by the whole size of `good`.
    oversized.insert(oversized.indexOf("<SOAP-ENV:Body>"), QByteArray(static_cast<qsizetype>(kOnvifMaxMessage), ' '));
    // Wraps "<x>" in 40 levels of <n>; this is appended after the match inside ProbeMatches.
    QByteArray deep = "<x>";
    for (int i = 0; i < 40; ++i)
        deep = "<n>" + deep + "</n>";
    struct Case {
        const char* Name;
        QByteArray Message;
    } const cases[] = {
        {"empty", {}},
        {"cut", good.left(good.size() - 10)},
        {"notXml", "PROBE 10.0.0.5"},
        {"wrongRoot", "<Other>" + good.mid(good.indexOf("<SOAP-ENV:Body>")) + "</Other>"},
        {"mismatchedTag", ProbeMatches(Match("urn:uuid:a", "http://10.0.0.5/") + "</d:Scopes>")},
        {"tooManyMatches", ProbeMatches(manyMatches)},
        {"tooManyScopes", ProbeMatches(Match("urn:uuid:a", "http://10.0.0.5/", manyScopes))},
        {"longReference", ProbeMatches(Match(QByteArray(static_cast<qsizetype>(kOnvifMaxText + 1), 'r'), "http://10.0.0.5/"))},
        {"oversized", oversized},
        {"documentType", "<!DOCTYPE e [<!ENTITY x \"urn:uuid:x\">]>" + good.mid(good.indexOf("<SOAP-ENV:Envelope"))},
        {"tooDeep", ProbeMatches(Match("urn:uuid:a", "http://10.0.0.5/") + deep)},
        {"elementInsideXAddrs", ProbeMatches(Match("urn:uuid:a", "<b>http://10.0.0.5/</b>"))},
        {"otherNamespace", Envelope("<d:ProbeMatches><d:ProbeMatch/></d:ProbeMatches>", "urn:other")},
        {"ourOwnProbe", QByteArray::fromStdString(OnvifProbe("urn:uuid:1"))},
        {"outsideTheBody", Envelope({}).replace("<SOAP-ENV:Header>", "<SOAP-ENV:Header>" + Match("urn:uuid:a", "http://10.0.0.5/"))},
    };
    // The streamed name labels whichever case produced a non-empty result.
    for (const Case& c : cases)
        EXPECT_TRUE(ReadOnvifMessage(c.Message).empty()) << c.Name;
}

// A device port that answers every Probe with `Reply`, from the loopback.
struct TOnvifLab : TLoopbackEngine {
    // Onvif and Reply are constructed before this body runs, so Onvif.Port() can be read here; the
    // group is the loopback address, so probes reach that port directly, and the local port 0 is
    // replaced by a nonzero one, as the Hello check asserts after Start.
    TOnvifLab()
    {
        Settings.Onvif = true;
        Settings.OnvifGroup = QHostAddress(QHostAddress::LocalHost);
        Settings.OnvifPort = Onvif.Port();
        Settings.OnvifLocalPort = 0;
        // Only a probe naming NetworkVideoTransmitter gets a reply, so a probe without that type
        // is left unanswered.
        Onvif.Answer = [this](const QByteArray& probe) {
            return probe.contains("NetworkVideoTransmitter") ? std::vector<QByteArray>{Reply} : std::vector<QByteArray>{};
        };
    }
    test::TFakeDevicePort Onvif;
    QByteArray Reply;
};

// Runs once with ONVIF off and once with it on, each time in a fresh lab with the same single
// ProbeMatch reply.
TEST(OnvifSearch, ListsProbeMatchesOncePerCycleAndNothingGoesOutWhenOff)
{
    for (const bool on : {false, true}) {
        TOnvifLab lab;
        lab.Settings.Onvif = on;
        lab.Reply = ProbeMatches(Match("urn:uuid:cam", "http://127.0.0.1:8080/onvif/device_service",
                                       "onvif://www.onvif.org/name/Yard"));
        lab.Start();
        lab.Engine->SearchCycle(0, false);
        lab.Engine->SearchCycle(1, false);
        if (!on) {
            // The pause gives any datagram time to arrive before it is asserted that none did.
            QTest::qWait(150);
            EXPECT_TRUE(lab.Onvif.Received.empty());
            EXPECT_EQ(lab.Engine->Onvif(), nullptr);
            EXPECT_EQ(lab.List.Count(), 0u);
            continue;
        }
        // One probe per cycle, and one directed probe to the sender, whose MAC the neighbour table
        // cannot know (the loopback has none).
        ASSERT_TRUE(lab.WaitFor([&] { return lab.List.Count() == 1 && lab.Onvif.Received.size() >= 3; }));
        // The extra pause lets any fourth datagram arrive, so the count of three rules out further
        // sends.
        QTest::qWait(50);
        EXPECT_EQ(lab.Onvif.Received.size(), 3u);
        EXPECT_NE(lab.Onvif.Received[0], lab.Onvif.Received[1]); // a new message ID each time
        const TDevInfo& d = lab.List.At(0);
        EXPECT_EQ(d.DevType, DeviceFamily::dfOnvif);
        // The name comes from the "name/Yard" scope and the HTTP port from the 8080 in the XAddr;
        // with no MAC known, the MAC field is "onvif:" followed by the endpoint reference.
        EXPECT_EQ(d.Name, "Yard");
        EXPECT_EQ(d.HttpPort, 8080);
        EXPECT_EQ(d.Mac, "onvif:urn:uuid:cam");

        // Turned off: the socket is closed and the next cycle sends nothing to the port.
        lab.Engine->SetOnvif(false);
        lab.Engine->SearchCycle(2, false);
        QTest::qWait(100);
        EXPECT_EQ(lab.Onvif.Received.size(), 3u);
    }
}

// Drives a TOnvifSearch directly on a copy of the lab settings, without starting the lab's engine;
// its callback counts each call and returns an empty string.
TEST(OnvifSearch, HelloListsByeRemovesAndAnUnknownSenderIsProbedOnce)
{
    TOnvifLab lab;
    int asked = 0;
    TEngineSettings settings = lab.Settings;
    TOnvifSearch search(lab.List, settings, nullptr, [&](const QString&) {
        ++asked;
        return std::string();
    });
    ASSERT_TRUE(search.Start({}));
    ASSERT_NE(search.LocalPort(), 0);

    QUdpSocket device;
    ASSERT_TRUE(device.bind(QHostAddress::LocalHost, 0));
    const auto send = [&](const QByteArray& message) {
        device.writeDatagram(message, QHostAddress::LocalHost, search.LocalPort());
    };
    // With no name scope present, the listed name below is taken from the hardware scope "H2".
    const QByteArray hello = Envelope(Announcement("Hello", "urn:uuid:h", "http://127.0.0.1/", "onvif://www.onvif.org/hardware/H2"));
    send(hello);
    ASSERT_TRUE(lab.WaitFor([&] { return lab.List.Count() == 1; }));
    EXPECT_EQ(lab.List.At(0).Name, "H2");
    // The directed probe arrives at lab.Onvif and not at the `device` socket, so it goes to the
    // configured ONVIF port at the sender's address rather than to the port the Hello came from.
    ASSERT_TRUE(lab.WaitFor([&] { return lab.Onvif.Received.size() == 1; })); // the directed probe
    send(hello);
    QTest::qWait(100);
    EXPECT_EQ(lab.Onvif.Received.size(), 1u); // once per sender
    // The callback was called for both Hellos even though only the first one led to a probe.
    EXPECT_GE(asked, 2);

    send(Envelope(Announcement("Bye", "urn:uuid:h", {}, {})));
    ASSERT_TRUE(lab.WaitFor([&] { return lab.List.Count() == 0; }));
}

} // namespace
} // namespace ipcam
