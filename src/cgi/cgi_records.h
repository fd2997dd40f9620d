#pragma once
// The records the camera series' CGI pages fill: the Wi-Fi settings, one access point of a Wi-Fi
// scan, and the factory parameters.

#include <array>
#include <cstdint>
#include <string>

namespace ipcam {

// The camera's Wi-Fi settings, each read from "var wifi_<name>" of the parameters page.
struct WifiSettings {
    std::int32_t Enable = 0;
    std::string Ssid;
    std::int32_t Mode = 0;
    std::int32_t Encrypt = 0;
    std::int32_t AuthType = 0;
    std::int32_t DefKey = 0;
    std::int32_t KeyFormat = 0;
    std::array<std::string, 4> Keys;      // key1 to key4
    std::array<std::int32_t, 4> KeyBits{}; // key1_bits to key4_bits
    std::string WpaPsk;

    bool operator==(const WifiSettings&) const = default;
};

// One access point a Wi-Fi scan found.
struct TWiFiRecord {
    std::string Ssid;
    std::int32_t Mode = 0;
    std::int32_t Security = 0;
    std::string Dbm0;
    std::string Dbm1;
    std::string Mac;

    bool operator==(const TWiFiRecord&) const = default;
};

// An entry of the scan's list: the text ssid "(" dbm0 ")" with its access point.
struct TWifiListEntry {
    std::string Text;
    TWiFiRecord Record;

    bool operator==(const TWifiListEntry&) const = default;
};

enum class FactoryStatus : std::int32_t {
    Complete = 0,     // index "10", server and port (not "0") and user present
    NoIndex = 1,      // the answer has no factory index
    WrongIndex = 2,   // the factory index is not "10"
    NoServer = 3,     // server or port missing, or the port is "0"
    NoUser = 4,       // no factory user
    NoVariables = 5,  // the answer does not contain "var"
    NotRead = 6,      // the page cannot be read
};

// The DDNS service the camera was given at the factory.
struct FactoryParams {
    std::string Index;
    std::string Server;
    std::string Port;
    std::string User;
    std::string Passwd;
    FactoryStatus Status = FactoryStatus::NotRead;

    bool operator==(const FactoryParams&) const = default;
};

} // namespace ipcam
