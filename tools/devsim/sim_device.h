#pragma once
// One simulated device: everything it reports about itself, in the form the JSON file gives
// it. A device's state is mutable and lives only in TSimDevices, so that a settings command
// can change what the device answers afterwards.

#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace ipcam::devsim {

// The families that answer on the wire.
enum class TFamily {
    Sq610,
    Zebrin,
    Praxo,
    Tolvenix,
    Moi,
    Uiv2,
    Ctp,
    Hds,
    HdsQv, // an HDS device whose Device-Model is QV_IPC
    Bin6801,
    Series,
    Onvif, // any make's ONVIF device, by WS-Discovery
};
constexpr int kFamilyCount = 12;
constexpr std::array<TFamily, kFamilyCount> kAllFamilies = {
    TFamily::Sq610, TFamily::Zebrin, TFamily::Praxo, TFamily::Tolvenix, TFamily::Moi, TFamily::Uiv2,
    TFamily::Ctp, TFamily::Hds, TFamily::HdsQv, TFamily::Bin6801, TFamily::Series, TFamily::Onvif,
};

// The name used in the JSON file ("family" and the keys of "ports").
QString FamilyName(TFamily family);
// Accepts the JSON names and a few aliases, without regard to letter case.
std::optional<TFamily> FamilyFromName(const QString& name);
// The UDP port on which the family's devices listen for its search probe.
quint16 DefaultFamilyPort(TFamily family);

enum class TAddressMode { Pppoe, Dhcp, Fixed };

using TMacBytes = std::array<std::uint8_t, 6>;

struct TSimDevice {
    TFamily Family = TFamily::Zebrin;
    QByteArray Mac;     // the MAC text as the JSON file writes it; text families send it as is
    TMacBytes MacBytes{}; // the six bytes of its twelve hexadecimal digits
    QHostAddress IP;
    QHostAddress SubMask;
    QHostAddress Gateway;
    QHostAddress Dns1;
    QHostAddress Dns2;
    bool DnsAuto = false;
    quint16 HttpPort = 80;
    quint16 DataPort = 0;
    QByteArray Name;    // UTF-8 bytes of the JSON text
    QByteArray Version; // family-specific form, checked when the file is read
    QByteArray DevId;
    TAddressMode Mode = TAddressMode::Fixed;
    bool DdnsEnabled = false;
    QByteArray DdnsUser;
    QByteArray DdnsPassword;
    QByteArray DdnsServer;
    int DdnsPort = 808;
    int OuterPortFlag = 0;
    int SubType = 0;
    // The account a settings command must carry (uiv2 and the camera series also report it).
    QByteArray AuthUser;
    QByteArray AuthPassword;

    // Family specifics.
    QByteArray DeviceModel;     // HDS: the Device-Model value (QV_IPC for HDS_QV)
    int MoiBodyLength = 195;    // MO_I: 64, 65 or 195
    int UiTextsAt = 54;         // uiv2: byte 52, the text list starts at 8 + this
    int UiLow4 = 0;             // uiv2: bits 0 to 3 of byte 53
    int UiMid2 = 0;             // uiv2: bits 4 and 5 of byte 53
    int UiTop1 = 0;             // uiv2: bit 7 of byte 53
    int UiLow3 = 0;             // uiv2: bits 0 to 2 of byte 54
    quint16 EchoWord = 0;       // 0x10 0x10 family: the word its settings command sends back
    bool SeriesIgnore = false;  // camera series: byte 302 set to 1 ("ignore this answer")
    bool SeriesRefuse = false;  // camera series: refuses every settings request
    bool HdsReplyToGroup = false; // HDS: answer the search to 239.255.255.250:8002

    // Test hook: every answer of this device is padded to this total size (0: no padding).
    int PadTo = 0;
};

// The settings one command sets; what it does not carry stays as it is.
struct TSettingsChange {
    std::optional<QHostAddress> IP;
    std::optional<QHostAddress> SubMask;
    std::optional<QHostAddress> Gateway;
    std::optional<QHostAddress> Dns1;
    std::optional<QHostAddress> Dns2;
    std::optional<bool> DnsAuto;
    std::optional<quint16> HttpPort;
    std::optional<QByteArray> Name;
    std::optional<TAddressMode> Mode;
    // Only the SQ610 command can carry these.
    std::optional<QByteArray> DdnsUser;
    std::optional<QByteArray> DdnsPassword;
    std::optional<QByteArray> DdnsServer;
    std::optional<int> OuterPortFlag;
};

// Dotted text of an IPv4 address (the null address gives "0.0.0.0").
QByteArray DottedText(const QHostAddress& address);
// The MAC as six upper-case pairs joined by ":".
QByteArray ColonMacText(const TMacBytes& mac);
// Twelve upper-case hexadecimal digits.
QByteArray HexMacText(const TMacBytes& mac);

} // namespace ipcam::devsim
