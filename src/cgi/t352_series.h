#pragma once
// The camera series' client interface: everything the program does with these cameras, the
// series' own UDP search and settings exchange and the operations on their CGI pages, behind one
// interface with the operations in a fixed order. The program has one object behind it
// (SeriesClient, in cgi/qt/t352_series.h); the search engine and the apply runner know only
// this interface.
//
// Every operation but Search blocks its caller for its exchange (up to 20 s per page and 60 s per
// step of an upload): a window runs them on a worker thread and shows a busy state meanwhile.
// The kept records (the Wi-Fi settings, the factory parameters) belong to one thread at a time.

#include "cgi/cgi_records.h"
#include "config/http_request.h"
#include "discovery/dev_info.h"
#include "discovery/probes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ipcam {

// An adapter a series broadcast leaves through.
struct TSeriesAdapter {
    int InterfaceIndex = 0;
    std::string Name;
    std::string Address;
    std::string Broadcast;
};

// Where the series' sockets bind and where their broadcasts go: the product's values by
// default. Tests give loopback addresses and free ports.
struct TSeriesLink {
    std::string BindAddress = "0.0.0.0";
    std::uint16_t SearchLocalPort = 3565; // the search socket's own port
    std::uint16_t SeriesPort = 8600;      // the cameras' port; the settings exchange binds it too
    std::vector<std::string> Targets;     // when given, one copy to each instead of a broadcast
    std::vector<TSeriesAdapter> Adapters; // one broadcast through each; none: through the default route
    std::string ViaAdapter;               // only through the adapter of this address, when it is one
    int WaitMs = 30;                      // a wait for the next datagram
    int SearchWaits = 10;                 // the search ends after this many quiet waits
};

// A datagram the series' search socket received.
struct TSeriesDatagram {
    TBytes Bytes;
    std::string Sender;
    std::uint16_t SenderPort = 0;
    std::string Local;  // the local adapter address it arrived on
    std::string Socket; // the search socket's address and port, "a.b.c.d:port"
};

using TSeriesHandler = std::function<void(const TSeriesDatagram&)>;

class IT352Series {
public:
    virtual ~IT352Series() = default;

    // Binds the search socket, broadcasts the search request to `port` and hands every datagram
    // it receives to `handler` on the caller's thread (which must run an event loop) until the
    // waits pass; the caller parses them. `context` names the search for Searching and
    // StopSearch. 0 when the search runs; -1 when its socket could not be bound (a search of
    // the same context still holds it) or the request could not be sent.
    virtual int Search(std::uint16_t port, TSeriesHandler handler, const void* context,
                       const TSeriesLink& link = {}) = 0;
    // Broadcasts the edited record's settings with the account to the series' port and waits
    // for the camera's answer; true only when it answered with success. The address and port
    // given do not change where the request goes.
    virtual bool SetNetwork(const std::string& address, std::uint16_t port, const std::string& user,
                            const std::string& password, const TDevInfo& edited, const TDevInfo& found,
                            const TSeriesLink& link = {}) = 0;
    // The device the CGI operations address; the object keeps its own copy.
    virtual void SetDevice(const TDevInfo& device) = 0;
    // The current device, or null before SetDevice.
    virtual const TDevInfo* GetDevice() const = 0;
    // True when the parameters page, read on `base` with the account, does not say "Auth Failed".
    virtual bool CheckLogin(const std::string& base, const std::string& user, const std::string& password) = 0;
    // Gives the camera its MAC (the edited record's) and Wi-Fi MAC, then restarts it: with later
    // firmware by ResetDefaults, with earlier firmware through SetNetwork when the address or
    // port changed, else through its restart page.
    virtual bool SetFactoryParams(const std::string& user, const std::string& password, const TDevInfo& found,
                                  const TDevInfo& edited, const std::string& wifiMac) = 0;
    // True when the camera says "ok" to the return to factory defaults.
    virtual bool ResetDefaults(const std::string& user, const std::string& password) = 0;
    // Scans for access points: `list` is emptied, then holds one entry per access point; the
    // number of them, or -1 when the scan failed.
    virtual int ScanWifi(const std::string& user, const std::string& password, std::vector<TWifiListEntry>& list) = 0;
    // The camera's Wi-Fi settings, read once and kept (and changed by the caller before SetWifi);
    // null when the page could not be read or held no variables, and then read again next time.
    virtual WifiSettings* GetWifiParams(const std::string& user, const std::string& password) = 0;
    // Sends the kept Wi-Fi settings: 1 when the camera took them and its restart page was read,
    // 2 when it took them but the restart page was not read, 0 when it did not take them or
    // nothing was sent (no current device, or no settings read by GetWifiParams).
    virtual int SetWifi(const std::string& user, const std::string& password) = 0;
    // The factory parameters, read (again unless `reuse` and they were read before) and kept.
    virtual const FactoryParams& GetFactoryParams(const std::string& user, const std::string& password,
                                                  bool reuse) = 0;
    // Gives the camera the DDNS service of its kept factory parameters: 0 when it says "ok", 1
    // when it does not, 2 when the page cannot be read or nothing was sent (no current device,
    // or no factory parameters read by GetFactoryParams).
    virtual int SetDdnsFromFactory(const std::string& user, const std::string& password) = 0;
    // Uploads system firmware (UpgradeWebUI: web-interface firmware) from a file: to `base`, or
    // to port 8600 of the camera for later firmware. True when the upload completed.
    virtual bool UpgradeFirmware(const std::string& base, const std::string& user, const std::string& password,
                                 const std::string& filePath, const TUploadWatch& watch = {}) = 0;
    virtual bool UpgradeWebUI(const std::string& base, const std::string& user, const std::string& password,
                              const std::string& filePath, const TUploadWatch& watch = {}) = 0;
    // Fills `record` from the camera's parameters and status pages; true when both were read.
    virtual bool ReadDevice(const std::string& user, const std::string& password, TDevInfo& record) = 0;

    // Whether a search started with `context` still runs.
    virtual bool Searching(const void* context) const = 0;
    // Ends the searches started with `context`: nothing more is handed over from them.
    virtual void StopSearch(const void* context) = 0;
};

} // namespace ipcam
