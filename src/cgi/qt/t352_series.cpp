/*
 * Runs the camera series' operations. Search and network setting go over UDP through the Qt search
 * helpers. Each CGI operation builds its request with cgi_requests, reads it with the HTTP helper
 * and judges the answer text. Most CGI operations need the device given to SetDevice, from which
 * Base derives the address. Wi-Fi settings and factory parameters are kept between calls.
 * GetWifiParams must succeed before SetWifi sends anything, and GetFactoryParams must have read
 * variables before SetDdnsFromFactory sends. Running searches are listed per context under
 * FSearchLock; a finished one deletes itself later and is pruned on the next Search.
 */
#include "cgi/qt/t352_series.h"

#include "cgi/cgi_answers.h"
#include "cgi/qt/series_link.h"
#include "config/binary_commands.h"
#include "config/qt/http_get.h"
#include "config/qt/http_upload.h"
#include "config/qt/series_set_network.h"
#include "discovery/qt/host_interfaces.h"
#include "discovery/qt/series_search.h"
#include "util/text.h"

#include <QNetworkDatagram>

#include <algorithm>
#include <chrono>
#include <thread>

namespace ipcam {

namespace {

constexpr char kUploadAccept[] =
    "image/gif, image/jpeg, image/pjpeg, image/pjpeg, application/x-shockwave-flash, */*";
constexpr char kUploadAcceptEncoding[] = "gzip,deflate";
constexpr char kUploadContentType[] = "application/x-zip-compressed";

// Read is the HTTP helper's Ok flag; callers check it before looking at Text.
struct TPage {
    bool Read = false;
    std::string Text;
};

// Passes the cancel flag only when one is given, otherwise using HttpGet's overload without it.
TPage Read(const TGetRequest& request, const std::atomic<bool>* cancel = nullptr)
{
    const THttpText answer = cancel ? HttpGet(request, cancel) : HttpGet(request);
    return {answer.Ok, answer.Text.toStdString()};
}

bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// Lowers ASCII letters only, so ResetDefaults accepts "OK" or "Ok" as "ok".
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace

TT352Series::TT352Series(TT352Settings settings) : FSettings(std::move(settings)) {}

// A search already removed through deleteLater has left its QPointer null, and deleting null does
// nothing.
TT352Series::~TT352Series()
{
    for (TRunningSearch& running : FSearches)
        delete running.Search.data();
}

// Dereferences FDevice, so every caller checks it first.
std::string TT352Series::Base() const { return BaseAddress(*FDevice); }

// Returns -1 when this context already has a running search or the socket fails to start, and 0
// otherwise.
int TT352Series::Search(std::uint16_t port, TSeriesHandler handler, const void* context, const TSeriesLink& link)
{
    const std::lock_guard lock(FSearchLock);
    // Drops searches that have finished or been deleted, so a context whose last search ended may
    // search again.
    std::erase_if(FSearches, [](const TRunningSearch& r) { return !r.Search || !r.Search->IsRunning(); });
    for (const TRunningSearch& running : FSearches)
        if (running.Context == context)
            return -1; // its socket still holds the port
    const TBroadcastRoute route = BroadcastRouteOf(link);
    auto* search = new TSeriesSearch(
        link.WaitMs, link.SearchWaits,
        [handler = std::move(handler), adapters = route.Adapters](const QNetworkDatagram& datagram, QUdpSocket& socket) {
            const QByteArray data = datagram.data();
            TSeriesDatagram d;
            d.Bytes.assign(data.begin(), data.end());
            // Converting through toIPv4Address gives the sender in dotted IPv4 text even when Qt
            // reports it as IPv4-mapped IPv6.
            d.Sender = QHostAddress(datagram.senderAddress().toIPv4Address()).toString().toStdString();
            d.SenderPort = static_cast<std::uint16_t>(datagram.senderPort());
            d.Local = ArrivalAddress(datagram, adapters).toStdString();
            d.Socket = (socket.localAddress().toString() + ":" + QString::number(socket.localPort())).toStdString();
            if (handler)
                handler(d);
        });
    // The QPointer in FSearches turns null once this deferred deletion runs.
    QObject::connect(search, &TSeriesSearch::Finished, search, &QObject::deleteLater);
    const TBytes probe = SeriesSearchProbe();
    const QByteArray bytes(reinterpret_cast<const char*>(probe.data()), static_cast<qsizetype>(probe.size()));
    const QString via = QString::fromStdString(link.ViaAdapter);
    const bool started = search->Start(QHostAddress(QString::fromStdString(link.BindAddress)), link.SearchLocalPort,
                                       [&](QUdpSocket& socket) { return SendBroadcastVia(socket, bytes, port, route, via); });
    // The search was never listed or connected to anything that deletes it, so it is deleted here.
    if (!started) {
        delete search;
        return -1;
    }
    FSearches.push_back({context, search});
    return 0;
}

bool TT352Series::Searching(const void* context) const
{
    const std::lock_guard lock(FSearchLock);
    return std::any_of(FSearches.begin(), FSearches.end(), [context](const TRunningSearch& r) {
        return r.Context == context && r.Search && r.Search->IsRunning();
    });
}

void TT352Series::StopSearch(const void* context)
{
    // Searches are collected under the lock but stopped after it is released, so nothing Stop runs
    // can block on FSearchLock.
    std::vector<QPointer<TSeriesSearch>> stopping;
    {
        const std::lock_guard lock(FSearchLock);
        for (auto it = FSearches.begin(); it != FSearches.end();) {
            if (it->Context == context) {
                stopping.push_back(it->Search);
                it = FSearches.erase(it);
            } else {
                ++it;
            }
        }
    }
    // A search already deleted through deleteLater is skipped.
    for (const QPointer<TSeriesSearch>& search : stopping)
        if (search)
            search->Stop();
}

// The address, the port and the found record are unused: the new settings are sent on UDP over the
// link's route.
bool TT352Series::SetNetwork(const std::string&, std::uint16_t, const std::string& user, const std::string& password,
                             const TDevInfo& edited, const TDevInfo&, const TSeriesLink& link)
{
    TSeriesExchange exchange;
    exchange.BindAddress = QHostAddress(QString::fromStdString(link.BindAddress));
    exchange.Port = link.SeriesPort;
    exchange.WaitMs = link.WaitMs;
    exchange.Route = BroadcastRouteOf(link);
    exchange.ViaAdapter = QString::fromStdString(link.ViaAdapter);
    return SeriesSetNetwork(BuildSetNetworkRequest(edited, user, password), exchange);
}

void TT352Series::SetDevice(const TDevInfo& device) { FDevice = device; }

// Points into FDevice, so a later SetDevice changes what the pointer shows.
const TDevInfo* TT352Series::GetDevice() const { return FDevice ? &*FDevice : nullptr; }

bool TT352Series::CheckLogin(const std::string& base, const std::string& user, const std::string& password)
{
    const TPage page = Read(CheckLoginRequest(base, user, password));
    // Succeeds when the page was read and does not contain "Auth Failed"; any other text counts as
    // a login.
    return page.Read && !Contains(page.Text, "Auth Failed");
}

bool TT352Series::SetFactoryParams(const std::string& user, const std::string& password, const TDevInfo& found,
                                   const TDevInfo& edited, const std::string& wifiMac)
{
    if (!FDevice)
        return false;
    const bool ok =
        Read(SetFactoryParamRequest(Base(), user, password, FactoryMac(edited.Mac), FactoryMac(wifiMac))).Read;
    // On newer firmware, a successful set is followed by a reset to defaults, whose result is
    // ignored. The set's outcome is returned.
    if (!VersionBefore(FDevice->Version)) {
        if (ok)
            ResetDefaults(user, password);
        return ok;
    }
    if (!ok)
        return false;
    // On older firmware, a changed IP or HTTP port makes the outcome that of SetNetwork with the
    // configured link; otherwise the camera is restarted and the set counts as success.
    if (found.IP != edited.IP || found.HttpPort != edited.HttpPort)
        return SetNetwork(found.IP, found.HttpPort, user, password, edited, found, FSettings.Link);
    Read(FactoryRebootRequest(Base(), user, password)); // its outcome does not count
    return true;
}

bool TT352Series::ResetDefaults(const std::string& user, const std::string& password)
{
    if (!FDevice)
        return false;
    const TPage page = Read(SetDefaultRequest(Base(), user, password));
    // Succeeds on any answer containing "ok" in any case, for example "Result: OK".
    return page.Read && Contains(Lower(page.Text), "ok");
}

int TT352Series::ScanWifi(const std::string& user, const std::string& password, std::vector<TWifiListEntry>& list)
{
    // Cleared first, so every failure leaves the list empty.
    list.clear();
    if (!FDevice)
        return -1;
    const std::string scanBase = ScanBase(*FDevice);
    const TPage started = Read(WifiScanRequest(scanBase, user, password));
    if (!started.Read || !Contains(started.Text, "ok"))
        return -1;
    // Blocks the calling thread for ScanPauseMs, 200 ms by default.
    std::this_thread::sleep_for(std::chrono::milliseconds(FSettings.ScanPauseMs));
    const TPage result = Read(WifiScanResultRequest(scanBase, user, password));
    if (!result.Read || !HasVariables(result.Text))
        return -1;
    std::optional<std::vector<TWifiListEntry>> entries = ReadWifiScan(result.Text);
    if (!entries)
        return -1;
    list = std::move(*entries);
    // The count of access points read, which is 0 for a scan that found none.
    return static_cast<int>(list.size());
}

WifiSettings* TT352Series::GetWifiParams(const std::string& user, const std::string& password)
{
    // Once a read has succeeded, later calls return the kept settings without a request, even for
    // another account or after SetDevice.
    if (FWifi && FWifiRead)
        return &*FWifi;
    // Kept empty until a read succeeds; nothing empty is ever sent back (SetWifi).
    FWifi = WifiSettings{};
    FWifiRead = false;
    if (!FDevice)
        return nullptr;
    const TPage page = Read(WifiParamsRequest(Base(), user, password));
    if (!page.Read || !HasVariables(page.Text))
        return nullptr;
    *FWifi = ReadWifiSettings(page.Text);
    FWifiRead = true;
    return &*FWifi;
}

// Returns 0 when nothing was sent or the camera did not accept the settings. Returns 1 when the
// restart request was read, and 2 when the settings were accepted but the restart could not be
// read.
int TT352Series::SetWifi(const std::string& user, const std::string& password)
{
    if (!FDevice || !FWifi || !FWifiRead)
        return 0;
    const TPage set = Read(SetWifiRequest(Base(), *FWifi, user, password));
    if (!set.Read || !Contains(set.Text, "reboot"))
        return 0;
    return Read(WifiRebootRequest(Base(), user, password)).Read ? 1 : 2;
}

const FactoryParams& TT352Series::GetFactoryParams(const std::string& user, const std::string& password, bool reuse)
{
    // With `reuse`, the kept record is returned whatever its status, including NotRead.
    if (FFactory && reuse)
        return *FFactory;
    if (!FFactory)
        FFactory = FactoryParams{};
    if (!FDevice) {
        FFactory->Status = FactoryStatus::NotRead;
        return *FFactory;
    }
    const TPage page = Read(FactoryParamsRequest(Base(), user, password));
    *FFactory = ReadFactoryParams(*FFactory, page.Read, page.Text);
    return *FFactory;
}

// Returns 0 when the camera answered "ok", 1 for any other answer, and 2 when nothing was sent or
// the page was not read. Statuses such as NoUser or WrongIndex still send.
int TT352Series::SetDdnsFromFactory(const std::string& user, const std::string& password)
{
    // Parameters that were never read would set an empty DDNS service.
    if (!FDevice || !FFactory || FFactory->Status == FactoryStatus::NotRead
        || FFactory->Status == FactoryStatus::NoVariables)
        return 2;
    const TPage page = Read(SetDdnsRequest(Base(), *FFactory, user, password));
    if (!page.Read)
        return 2;
    return Contains(page.Text, "ok") ? 0 : 1;
}

bool TT352Series::UpgradeFirmware(const std::string& base, const std::string& user, const std::string& password,
                                  const std::string& filePath, const TUploadWatch& watch)
{
    return Upgrade(false, base, user, password, filePath, watch);
}

bool TT352Series::UpgradeWebUI(const std::string& base, const std::string& user, const std::string& password,
                               const std::string& filePath, const TUploadWatch& watch)
{
    return Upgrade(true, base, user, password, filePath, watch);
}

bool TT352Series::Upgrade(bool webInterface, const std::string& base, const std::string& user,
                          const std::string& password, const std::string& filePath, const TUploadWatch& watch)
{
    std::string version;
    std::string host;
    // A set device supplies the version and host without a request; the status page is read only
    // when there is none.
    if (FDevice) {
        version = FDevice->Version;
        host = FDevice->IP;
    } else {
        // A status page that cannot be read leaves the version empty: the upload goes to `base`.
        // A cancel during the read ends it, and the upload then sends nothing.
        const TPage status = Read(UpgradeStatusRequest(base, user, password), watch.Cancel);
        if (status.Read && !status.Text.empty())
            version = StatusPageVersion(status.Text);
        host = BaseHost(base);
    }
    const TGetRequest target = UploadTarget(base, host, version, webInterface, user, password, FSettings.UploadPort);
    return UploadFile(RequestUrl(target).toStdString(), user, password, filePath, watch);
}

bool TT352Series::UploadFile(const std::string& url, const std::string& user, const std::string& password,
                             const std::string& filePath, const TUploadWatch& watch)
{
    TUploadRequest request;
    request.Url = QByteArray::fromStdString(url);
    request.FilePath = QString::fromStdString(filePath);
    request.FieldName = "file";
    request.ContentType = kUploadContentType;
    request.Headers = {{"Accept", kUploadAccept}, {"Accept-Encoding", kUploadAcceptEncoding}};
    request.User = QByteArray::fromStdString(Trim(user));
    request.Password = QByteArray::fromStdString(Trim(password));
    // The time-out comes from the settings, 60000 ms by default.
    request.TimeoutMs = FSettings.UploadTimeoutMs;
    // Bypasses any system proxy and sends straight to the camera address.
    request.SystemProxy = false;
    return ipcam::UploadFile(request, watch).Ok();
}

// Fills the record from the parameters page and then from the status page. A failed status read
// returns false with the parameters already written into the record.
bool TT352Series::ReadDevice(const std::string& user, const std::string& password, TDevInfo& record)
{
    if (!FDevice)
        return false;
    const TPage params = Read(ReadParamsRequest(Base(), user, password));
    if (!params.Read)
        return false;
    FillFromParams(record, params.Text, user, password);
    const TPage status = Read(ReadStatusRequest(Base(), user, password));
    if (!status.Read)
        return false;
    FillFromStatus(record, status.Text);
    return true;
}

IT352Series& SeriesClient()
{
    // A function-local static, built once on first call even with concurrent callers. It is
    // destroyed at program exit, which deletes any searches still listed.
    static TT352Series client;
    return client;
}

} // namespace ipcam
