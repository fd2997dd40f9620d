#pragma once
// Reading the JSON description of the simulated devices (format in README.md).

#include "sim_device.h"

#include <QByteArray>
#include <QHostAddress>
#include <QJsonObject>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace ipcam::devsim {

// A run of generated devices: `Count` devices of one family, addresses counting up from
// `IPFrom` (skipping host numbers .0 and .255), MACs counting up from `MacFrom`, every other
// field from `Template`.
struct TGenerator {
    TFamily Family = TFamily::Zebrin;
    int Count = 0;
    QHostAddress IPFrom;
    quint64 MacFrom = 0;
    QJsonObject Template;
};

struct TSimConfig {
    std::vector<TSimDevice> Devices;
    // The port each family listens on; families given the same port share one socket, and 0
    // asks the system for a free port (one socket per such family).
    std::map<TFamily, quint16> Ports;
    // Addresses the lab gives the device namespace besides the devices' own, for settings
    // commands that move a device to another address.
    std::vector<QHostAddress> AddressPool;
    // Each answer leaves after a random delay below this many milliseconds (0: at once).
    int AnswerSpreadMs = 0;
};

constexpr int kMaxGeneratedDevices = 100000;

// Reads the whole file; on failure returns nullopt and says why in `error`.
std::optional<TSimConfig> ParseSimConfig(const QByteArray& json, QString& error);
// The command-line form of a generator: "FAMILY,COUNT,IPFROM,MACFROM".
std::optional<TGenerator> ParseGenerateOption(const QString& text, QString& error);
// Appends the generated devices to `config`.
bool AppendGenerated(TSimConfig& config, const TGenerator& generator, QString& error);
// Every address the device namespace must hold: the devices' own, then the pool, once each.
std::vector<QHostAddress> AddressesToHold(const TSimConfig& config);

} // namespace ipcam::devsim
