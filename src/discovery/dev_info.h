#pragma once
// The record of one found device, and the device families with their list captions.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ipcam {

enum class DeviceFamily : std::int32_t {
    dfNone = -1, // not recognised
    dfSQ610 = 0,
    dfZebrin = 1,
    dfMOI = 2,
    dfUiv2 = 3,
    dfHisi = 4,
    dfCTP = 5,
    dfHDS = 6,
    dfPraxo = 7,
    dfBin6801 = 8,
    dfT352 = 9,
    dfHDSQV = 10,
    dfTolvenix = 999,
    dfOnvif = 1000, // any make's camera found by WS-Discovery (an option); never configured here
};

// The caption of the list's first column; empty for a value that names no family.
std::string_view FamilyCaption(std::int32_t family);
inline std::string_view FamilyCaption(DeviceFamily family)
{
    return FamilyCaption(static_cast<std::int32_t>(family));
}

constexpr std::size_t kRawReplySize = 520;
using TRawReply = std::array<std::uint8_t, kRawReplySize>;

// An optional value kept on the heap and copied with its owner, so that a record that has no
// such value stays small.
template <typename T>
class TOptionalBox {
public:
    TOptionalBox() = default;
    TOptionalBox(std::nullopt_t) {}
    TOptionalBox(const T& value) : FValue(std::make_unique<T>(value)) {}
    TOptionalBox(const TOptionalBox& other) : FValue(other.FValue ? std::make_unique<T>(*other.FValue) : nullptr) {}
    TOptionalBox(TOptionalBox&&) noexcept = default;
    TOptionalBox& operator=(const TOptionalBox& other)
    {
        if (this != &other)
            FValue = other.FValue ? std::make_unique<T>(*other.FValue) : nullptr;
        return *this;
    }
    TOptionalBox& operator=(TOptionalBox&&) noexcept = default;
    TOptionalBox& operator=(std::nullopt_t)
    {
        FValue.reset();
        return *this;
    }

    bool has_value() const { return FValue != nullptr; }
    explicit operator bool() const { return has_value(); }
    const T& operator*() const { return *FValue; }
    T& operator*() { return *FValue; }
    const T* operator->() const { return FValue.get(); }
    T* operator->() { return FValue.get(); }

    friend bool operator==(const TOptionalBox& a, const TOptionalBox& b)
    {
        if (!a.FValue || !b.FValue)
            return !a.FValue && !b.FValue;
        return *a.FValue == *b.FValue;
    }

private:
    std::unique_ptr<T> FValue;
};

// Address assignment, also the item tags of the address-mode chooser.
constexpr std::uint8_t kModePppoe = 0;
constexpr std::uint8_t kModeDynamic = 1;
constexpr std::uint8_t kModeFixed = 2;

// What a WS-Discovery announcement told about an ONVIF device, kept for its row.
struct TOnvifIdentity {
    std::string EndpointReference;
    std::vector<std::string> XAddrs;
    std::vector<std::string> Scopes; // as sent (not decoded)
    std::string MetadataVersion;

    bool operator==(const TOnvifIdentity&) const = default;
};

// One device as one of its answers described it. Texts are the device's bytes, unconverted.
struct TDevInfo {
    std::int32_t SubType = 0;
    DeviceFamily DevType = DeviceFamily::dfNone;
    std::string Mac;    // as the family reports it; the identity of a list row
    std::string MacKey; // NormalizeMac(Mac)
    std::string DevId;
    std::string Name;
    std::string Version;
    std::string IP;
    std::string SubMask;
    std::string Gateway;
    std::string Extra; // video-server library only, handed back unchanged
    bool DnsAuto = false;
    std::string Dns1;
    std::string Dns2;
    std::uint16_t HttpPort = 0;
    std::uint16_t DataPort = 0;
    std::uint16_t ExtraWord = 0; // video-server library only
    std::uint8_t IPMode = 0;     // kModePppoe, kModeDynamic or kModeFixed
    bool DdnsEnabled = false;
    std::string DdnsUser;
    std::string DdnsPassword;
    std::string DdnsServer;
    std::int32_t DdnsPort = 0;
    std::int32_t UiLow4 = 0;
    std::int32_t OuterPortFlag = 0;
    std::int32_t UiLow3 = 0;
    std::int32_t UiTop1 = 0;
    std::int32_t UiMid2 = 0;
    std::string AuthUser;
    std::string AuthPassword;
    std::int32_t Age = 0;
    TOptionalBox<TRawReply> RawReply; // uiv2 only: the last 520-byte answer, owned
    std::uint16_t EchoWord = 0;        // 0x10 0x10 family only
    std::string SeenOn;                // local adapter address the answer arrived on
    TOptionalBox<TOnvifIdentity> Onvif; // ONVIF rows only

    bool operator==(const TDevInfo&) const = default;
};

// The fields whose change rewrites a list row.
bool SameListedFields(const TDevInfo& a, const TDevInfo& b);

} // namespace ipcam
