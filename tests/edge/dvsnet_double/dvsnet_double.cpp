// A stand-in for the closed video-server library, for tests only. Its devices come from the
// JSON file named by IPCF_DVSNET_DEVICES: [{"mac": "0011223344AA", "name": ..., "ip": ...,
// "httpPort": ..., "dataPort": ..., "mask": ..., "gateway": ..., "extra": ..., "dns": ...,
// "extraWord": ..., "dhcp": 0|1, "user": ..., "password": ...}]. The search reports each device
// from a thread of its own (after IPCF_DVSNET_DELAY_MS, default 0); a configuration with the
// device's account and password rewrites that device in the file.

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// C linkage and default visibility export each entry point under its plain name.
#define DVSNET_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using TFound = void (*)(std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                        std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                        std::intptr_t, std::intptr_t, std::intptr_t);

// Serialises the three entry points; the search thread itself never takes it.
std::mutex GMutex;
std::thread GSearch;
// Checked before each device, so a stop takes effect only between callbacks.
std::atomic<bool> GStop{false};
// Set before the thread starts and cleared by the thread once its loop ends, so a search requested
// meanwhile starts nothing.
std::atomic<bool> GRunning{false};
// Together with GCallbacksReturned, a difference shows that a callback is still running.
std::atomic<int> GCallbacksEntered{0};
std::atomic<int> GCallbacksReturned{0};

QString DevicesPath() { return QString::fromLocal8Bit(qgetenv("IPCF_DVSNET_DEVICES")); }

// Without IPCF_DVSNET_DEVICES the library knows no device (and opens no file: a QFile without a
// name warns on the program's standard error).
QJsonArray ReadDevices()
{
    const QString path = DevicesPath();
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).array();
}

// Truncates the file and rewrites the whole array; without the variable nothing is written.
void WriteDevices(const QJsonArray& devices)
{
    const QString path = DevicesPath();
    if (path.isEmpty())
        return;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QJsonDocument(devices).toJson());
}

// Decodes hex text into exactly six bytes, padding a short result with zeros; "0011223344CC" gives
// 00 11 22 33 44 CC.
std::vector<std::uint8_t> MacBytes(const QString& hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    std::vector<std::uint8_t> out(6, 0);
    for (int i = 0; i < 6 && i < bytes.size(); ++i)
        out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bytes[i]);
    return out;
}

// Clears the stop flag after the join so the next search is not stopped at its first device.
void Join()
{
    GStop = true;
    if (GSearch.joinable())
        GSearch.join();
    GStop = false;
}

} // namespace

// Only the callback and context are used; the integer arguments are ignored.
DVSNET_EXPORT std::int32_t DVSNET_SearchServers(std::int32_t, std::int32_t, TFound found, void* context, std::int32_t)
{
    std::lock_guard lock(GMutex);
    if (GRunning)
        return 0; // the running search goes on; its thread may be waiting for the caller
    if (GSearch.joinable())
        GSearch.join(); // finished already
    // The device list is read once under the lock and copied into the thread, so a later rewrite
    // of the file does not change a search already running.
    const QJsonArray devices = ReadDevices();
    GRunning = true;
    const int delayMs = qEnvironmentVariableIntValue("IPCF_DVSNET_DELAY_MS");
    GSearch = std::thread([devices, found, context, delayMs] {
        if (delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        for (const QJsonValue& value : devices) {
            if (GStop)
                break;
            const QJsonObject d = value.toObject();
            const QByteArray name = d.value(QLatin1String("name")).toString().toUtf8();
            const QByteArray ip = d.value(QLatin1String("ip")).toString().toUtf8();
            const QByteArray mask = d.value(QLatin1String("mask")).toString().toUtf8();
            const QByteArray gateway = d.value(QLatin1String("gateway")).toString().toUtf8();
            const QByteArray extra = d.value(QLatin1String("extra")).toString().toUtf8();
            const QByteArray dns = d.value(QLatin1String("dns")).toString().toUtf8();
            const std::vector<std::uint8_t> mac = MacBytes(d.value(QLatin1String("mac")).toString());
            ++GCallbacksEntered;
            // Passes 15 arguments. Strings are pointers to UTF-8 buffers that live only until this
            // iteration ends, the MAC is a pointer to six bytes, and the second, fourth and
            // thirteenth arguments are zero.
            found(0, reinterpret_cast<std::intptr_t>(name.constData()), 0, reinterpret_cast<std::intptr_t>(ip.constData()),
                  reinterpret_cast<std::intptr_t>(mac.data()), d.value(QLatin1String("httpPort")).toInt(),
                  d.value(QLatin1String("dataPort")).toInt(), reinterpret_cast<std::intptr_t>(mask.constData()),
                  reinterpret_cast<std::intptr_t>(gateway.constData()), reinterpret_cast<std::intptr_t>(extra.constData()),
                  reinterpret_cast<std::intptr_t>(dns.constData()), d.value(QLatin1String("extraWord")).toInt(), 0,
                  d.value(QLatin1String("dhcp")).toInt(), reinterpret_cast<std::intptr_t>(context));
            ++GCallbacksReturned;
        }
        GRunning = false;
    });
    return 0;
}

// Finds the device by MAC, compared case-insensitively as hex. It returns -2 if user or password
// differs, -1 if no device matches, and 0 after rewriting every configurable field and saving the
// file.
DVSNET_EXPORT std::int32_t DVSNET_ConfigServer(const std::uint8_t* mac, const char* user, const char* password,
                                              const char* name, const char* ip, std::int32_t httpPort,
                                              std::int32_t dataPort, const char* mask, const char* gateway,
                                              const char* extra, const char* dns, std::int32_t extraWord,
                                              std::int32_t dhcp)
{
    std::lock_guard lock(GMutex);
    // The six MAC bytes become uppercase hex, so bytes 00 11 22 33 44 CC give "0011223344CC".
    const QString macText = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(mac), 6).toHex()).toUpper();
    QJsonArray devices = ReadDevices();
    for (qsizetype i = 0; i < devices.size(); ++i) {
        QJsonObject d = devices[i].toObject();
        if (d.value(QLatin1String("mac")).toString().toUpper() != macText)
            continue;
        if (d.value(QLatin1String("user")).toString() != QString::fromUtf8(user)
            || d.value(QLatin1String("password")).toString() != QString::fromUtf8(password))
            return -2; // refused: wrong account
        d[QLatin1String("name")] = QString::fromUtf8(name);
        d[QLatin1String("ip")] = QString::fromUtf8(ip);
        d[QLatin1String("httpPort")] = httpPort;
        d[QLatin1String("dataPort")] = dataPort;
        d[QLatin1String("mask")] = QString::fromUtf8(mask);
        d[QLatin1String("gateway")] = QString::fromUtf8(gateway);
        d[QLatin1String("extra")] = QString::fromUtf8(extra);
        d[QLatin1String("dns")] = QString::fromUtf8(dns);
        d[QLatin1String("extraWord")] = extraWord;
        d[QLatin1String("dhcp")] = dhcp;
        // toObject returned a copy, so the edited object must be stored back before the array is
        // written.
        devices[i] = d;
        WriteDevices(devices);
        return 0;
    }
    return -1; // no such device
}

DVSNET_EXPORT std::int32_t DVSNET_StopSearch()
{
    std::lock_guard lock(GMutex);
    // Stopping and joining under the lock keeps a new search from starting until the old thread
    // has ended.
    Join();
    return 0;
}

// For tests: how many found callbacks were entered and how many returned.
DVSNET_EXPORT std::int32_t DVSNETTEST_CallbacksEntered() { return GCallbacksEntered; }
DVSNET_EXPORT std::int32_t DVSNETTEST_CallbacksReturned() { return GCallbacksReturned; }
