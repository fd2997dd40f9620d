#pragma once
// The camera series' client: the search and the settings exchange on UDP, the CGI operations on
// HTTP through the HTTP helper and the multipart upload. The requests and the reading of the
// answers are the core's (cgi/cgi_requests.h, cgi/cgi_answers.h); this class only exchanges them.
//
// Every operation needing the current device refuses with its failure result while none is set,
// and sends nothing then.

#include "cgi/cgi_requests.h"
#include "cgi/t352_series.h"

#include <QPointer>

#include <mutex>
#include <optional>
#include <vector>

namespace ipcam {

class TSeriesSearch;

struct TT352Settings {
    std::uint16_t UploadPort = kUploadPort; // where later firmware takes uploads
    int ScanPauseMs = 200;                  // between starting a Wi-Fi scan and reading its result
    int UploadTimeoutMs = 60000;
    TSeriesLink Link;                       // for the SetNetwork of SetFactoryParams
};

class TT352Series final : public IT352Series {
public:
    explicit TT352Series(TT352Settings settings = {});
    ~TT352Series() override;
    TT352Series(const TT352Series&) = delete;
    TT352Series& operator=(const TT352Series&) = delete;

    int Search(std::uint16_t port, TSeriesHandler handler, const void* context, const TSeriesLink& link = {}) override;
    bool SetNetwork(const std::string& address, std::uint16_t port, const std::string& user,
                    const std::string& password, const TDevInfo& edited, const TDevInfo& found,
                    const TSeriesLink& link = {}) override;
    void SetDevice(const TDevInfo& device) override;
    const TDevInfo* GetDevice() const override;
    bool CheckLogin(const std::string& base, const std::string& user, const std::string& password) override;
    bool SetFactoryParams(const std::string& user, const std::string& password, const TDevInfo& found,
                          const TDevInfo& edited, const std::string& wifiMac) override;
    bool ResetDefaults(const std::string& user, const std::string& password) override;
    int ScanWifi(const std::string& user, const std::string& password, std::vector<TWifiListEntry>& list) override;
    WifiSettings* GetWifiParams(const std::string& user, const std::string& password) override;
    int SetWifi(const std::string& user, const std::string& password) override;
    const FactoryParams& GetFactoryParams(const std::string& user, const std::string& password, bool reuse) override;
    int SetDdnsFromFactory(const std::string& user, const std::string& password) override;
    bool UpgradeFirmware(const std::string& base, const std::string& user, const std::string& password,
                         const std::string& filePath, const TUploadWatch& watch = {}) override;
    bool UpgradeWebUI(const std::string& base, const std::string& user, const std::string& password,
                      const std::string& filePath, const TUploadWatch& watch = {}) override;
    bool ReadDevice(const std::string& user, const std::string& password, TDevInfo& record) override;
    bool Searching(const void* context) const override;
    void StopSearch(const void* context) override;

    // POSTs the file as the part "file" (application/x-zip-compressed) to `url` (complete,
    // encoded), with the account trimmed as HTTP credentials, a 60 s time-out, no proxy and the
    // Accept and Accept-Encoding headers the cameras have always been sent. True when the camera
    // answered with a status below 400.
    bool UploadFile(const std::string& url, const std::string& user, const std::string& password,
                    const std::string& filePath, const TUploadWatch& watch = {});

private:
    struct TRunningSearch {
        const void* Context;
        QPointer<TSeriesSearch> Search;
    };

    bool Upgrade(bool webInterface, const std::string& base, const std::string& user, const std::string& password,
                 const std::string& filePath, const TUploadWatch& watch);
    std::string Base() const;

    TT352Settings FSettings;
    std::optional<TDevInfo> FDevice;
    std::optional<WifiSettings> FWifi;
    bool FWifiRead = false; // the kept Wi-Fi settings came from a page that was read
    std::optional<FactoryParams> FFactory;
    mutable std::mutex FSearchLock;
    std::vector<TRunningSearch> FSearches;
};

// The program's one camera-series object, made on first use.
IT352Series& SeriesClient();

} // namespace ipcam
