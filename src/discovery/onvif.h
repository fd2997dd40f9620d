#pragma once
// ONVIF devices of any make, found by WS-Discovery on port 3702 when the user asks for them:
// the Probe for network video transmitters, and the rule that turns the fields of one
// announcement (a probe match, a Hello or a Bye) into a list row, or takes a row away. The XML
// is read at the edge; this code only sees its plain fields.

#include "discovery/device_list.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ipcam {

constexpr std::uint16_t kOnvifPort = 3702;
constexpr std::string_view kOnvifGroup = "239.255.255.250";
constexpr std::string_view kOnvifKeyPrefix = "onvif:";

// What one message may carry; a message beyond any of these is dropped whole.
constexpr std::size_t kOnvifMaxMessage = 65507; // the largest IPv4 UDP payload
constexpr std::size_t kOnvifMaxMatches = 16;    // announcements in one message
constexpr std::size_t kOnvifMaxXAddrs = 8;
constexpr std::size_t kOnvifMaxScopes = 64;
constexpr std::size_t kOnvifMaxText = 1024;     // one reference, address, scope or version

enum class TOnvifKind { ProbeMatch = 1, Hello = 2, Bye = 3 };

// One announcement as the message states it; texts are the message's, unconverted.
struct TOnvifAnnouncement {
    TOnvifKind Kind = TOnvifKind::ProbeMatch;
    std::string EndpointReference;
    std::vector<std::string> XAddrs;
    std::vector<std::string> Scopes;
    std::string MetadataVersion;

    bool operator==(const TOnvifAnnouncement&) const = default;
};

// The SOAP 1.2 Probe for dn:NetworkVideoTransmitter with the given message ID
// ("urn:uuid:..."); each probe gets a new one.
std::string OnvifProbe(std::string_view messageId);

// The list key of an ONVIF row: "onvif:" and the endpoint reference, so that it never meets a
// row of another family.
std::string OnvifKey(std::string_view endpointReference);

// %XX sequences decoded (a "%" not followed by two hexadecimal digits stays as it is).
std::string PercentDecode(std::string_view text);

// The value of the first scope onvif://www.onvif.org/<category>/<value>, percent-decoded;
// empty when there is none.
std::string OnvifScope(const std::vector<std::string>& scopes, std::string_view category);

struct TOnvifAddress {
    std::string IP;
    std::uint16_t Port = 80;
};

// The first http:// address whose host is a dotted IPv4 address gives the device's address and
// HTTP port (80 when none is given).
std::optional<TOnvifAddress> OnvifHttpAddress(const std::vector<std::string>& xaddrs);

// The row a probe match or Hello stands for: name from the name scope (else the hardware scope),
// address and port from XAddrs, empty version; `neighbourMac` (twelve hexadecimal digits from
// the PC's neighbour table, or empty) is the MAC shown. None for a Bye, an announcement without
// an endpoint reference or without a usable http address, or one beyond the limits above.
std::optional<TDevInfo> OnvifRecord(const TOnvifAnnouncement& announcement, std::string_view neighbourMac,
                                    std::string_view seenOn);

struct TOnvifResult {
    bool Merged = false;   // a record went to the list
    bool Inserted = false; // ... and it added a row
    bool Removed = false;  // a Bye took a row away
    // A Hello or match whose sender's MAC the neighbour table does not know: probe the sender
    // directly, once, so that the PC learns its hardware address (a device known only from its
    // multicast Hello, or one that answered without asking for the PC's).
    bool ProbeSender = false;
};

// One announcement into the list. A Bye removes only the ONVIF row of its endpoint reference.
TOnvifResult ReceiveOnvif(TDeviceList& list, const TOnvifAnnouncement& announcement, std::string_view neighbourMac,
                          std::string_view seenOn);

} // namespace ipcam
