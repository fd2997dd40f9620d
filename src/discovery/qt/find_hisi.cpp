/*
 * Loads the video-server search library at run time and connects it to the program. SearchServers
 * calls the library's search with a callback. OnServerFound turns each callback's integer
 * arguments into a TDevInfo. THandOver queues that record to the thread of this object and blocks
 * the library's thread until the handler has run. The destructor closes the hand-over before it
 * stops the search and unloads the library. Each entry point is looked up by name on every call,
 * and a library or symbol that is missing makes the call return false.
 */
#include "discovery/qt/find_hisi.h"

#include "util/address.h"
#include "util/qt/native_path.h"
#include "util/text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>

#include <condition_variable>
#include <cstdint>
#include <mutex>

#if defined(_WIN32)
// The library's functions use the stdcall convention on Windows and the platform default
// elsewhere, so the function-pointer types below must carry it.
#define IPCAM_DVSNET_CALL __stdcall
#else
#define IPCAM_DVSNET_CALL
#endif

namespace ipcam {

namespace {

using TFoundCallback = void(IPCAM_DVSNET_CALL*)(std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                                                std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                                                std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                                                std::intptr_t, std::intptr_t, std::intptr_t);
using TSearchServers = std::int32_t(IPCAM_DVSNET_CALL*)(std::int32_t, std::int32_t, TFoundCallback, void*, std::int32_t);
using TConfigServer = std::int32_t(IPCAM_DVSNET_CALL*)(const std::uint8_t*, const char*, const char*, const char*,
                                                       const char*, std::int32_t, std::int32_t, const char*,
                                                       const char*, const char*, const char*, std::int32_t,
                                                       std::int32_t);
using TStopSearch = std::int32_t(IPCAM_DVSNET_CALL*)();

// Passed as the first argument of the library's search call.
constexpr int kSearchTimeoutMs = 3000;

std::string TextArg(std::intptr_t value)
{
    const char* text = reinterpret_cast<const char*>(value);
    // A null pointer argument becomes an empty string instead of being handed to the std::string
    // constructor, where null is undefined.
    return text ? std::string(text) : std::string();
}

} // namespace

// Carries a found record from the library's thread to the main thread and lets that thread
// wait until the record was merged, or until the hand-over is closed: a record that arrives
// while the program is closing is dropped, and its thread goes on at once.
class THandOver final : public std::enable_shared_from_this<THandOver> {
public:
    // FContext is the object whose thread runs the handler; TFind_Hisi passes itself.
    explicit THandOver(QObject* mainThreadContext) : FContext(mainThreadContext) {}

    void SetHandler(std::function<void(const TDevInfo&)> handler)
    {
        std::lock_guard lock(FMutex);
        FHandler = std::move(handler);
    }

    // On the library's thread.
    void Deliver(TDevInfo record)
    {
        struct TItem {
            TDevInfo Record;
            bool Done = false;
        };
        // The item is shared by the queued call and this waiting thread, so Done stays valid on
        // whichever side finishes last.
        auto item = std::make_shared<TItem>();
        item->Record = std::move(record);
        // The lock is held from the closed check until the wait, which releases it, so a Close
        // cannot fall between the check and the wait unseen.
        std::unique_lock lock(FMutex);
        if (FClosed || !FHandler)
            return;
        // The copy of the shared pointer keeps the hand-over alive while the call is queued, even
        // if its TFind_Hisi is destroyed first.
        auto self = shared_from_this();
        const bool queued = QMetaObject::invokeMethod(
            FContext,
            [self, item] {
                // The handler is copied under the lock and called outside it, so the handler may
                // call SetHandler or Close without locking the non-recursive mutex twice.
                std::function<void(const TDevInfo&)> handler;
                {
                    std::lock_guard lock(self->FMutex);
                    // Closed before the queued call ran: the record is dropped, and the waiting
                    // thread was already released by Close.
                    if (self->FClosed)
                        return;
                    handler = self->FHandler;
                }
                handler(item->Record);
                std::lock_guard lock(self->FMutex);
                item->Done = true;
                self->FDone.notify_all();
            },
            Qt::QueuedConnection);
        // When the call could not be queued, nothing would ever set Done, so the thread must not
        // wait.
        if (!queued)
            return;
        // The wait ends once the record is merged or Close is called, so closing releases a
        // waiting library thread at once.
        FDone.wait(lock, [&] { return item->Done || FClosed; });
    }

    // On the main thread, before the library is stopped.
    void Close()
    {
        std::lock_guard lock(FMutex);
        FClosed = true;
        FDone.notify_all();
    }

private:
    QObject* FContext;
    std::mutex FMutex;
    std::condition_variable FDone;
    bool FClosed = false;
    std::function<void(const TDevInfo&)> FHandler;
};

namespace {

// The found callback: 15 arguments, pointers passed as integers; the 15th is the hand-over.
void IPCAM_DVSNET_CALL OnServerFound(std::intptr_t, std::intptr_t name, std::intptr_t, std::intptr_t ip,
                                     std::intptr_t mac, std::intptr_t httpPort, std::intptr_t dataPort,
                                     std::intptr_t mask, std::intptr_t gateway, std::intptr_t extra, std::intptr_t dns,
                                     std::intptr_t extraWord, std::intptr_t, std::intptr_t dhcp,
                                     std::intptr_t context)
{
    // The context is FHandOver.get(), the fifth argument of the search call in SearchServers.
    auto* handOver = reinterpret_cast<THandOver*>(context);
    if (!handOver)
        return;
    TDevInfo r;
    r.DevType = DeviceFamily::dfHisi;
    r.Name = TextArg(name);
    r.IP = TextArg(ip);
    // The MAC argument points at 6 raw bytes, which become hex text. A null pointer leaves Mac
    // empty.
    if (const auto* bytes = reinterpret_cast<const std::uint8_t*>(mac))
        r.Mac = HexText(std::span<const std::uint8_t>(bytes, 6));
    r.MacKey = NormalizeMac(r.Mac);
    // Ports arrive as full integers and only the low 16 bits are kept; for example 0x10050 becomes
    // 0x0050, which is 80.
    r.HttpPort = static_cast<std::uint16_t>(httpPort & 0xFFFF);
    r.DataPort = static_cast<std::uint16_t>(dataPort & 0xFFFF);
    r.SubMask = TextArg(mask);
    r.Gateway = TextArg(gateway);
    r.Extra = TextArg(extra);
    r.Dns1 = TextArg(dns);
    r.ExtraWord = static_cast<std::uint16_t>(extraWord & 0xFFFF);
    // Only 1 means DHCP. Any other value counts as a fixed address, which matches the 1 or 0 that
    // ConfigServer sends back.
    r.IPMode = dhcp == 1 ? kModeDynamic : kModeFixed;
    handOver->Deliver(std::move(r));
}

} // namespace

QStringList TFind_Hisi::LibraryCandidates()
{
#if defined(_WIN32)
    const QString file = QStringLiteral("DVSNETClient.dll");
#else
    const QString file = QStringLiteral("libDVSNETClient.so");
#endif
    QStringList candidates{QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("239/") + file)};
#if !defined(_WIN32)
    candidates << QStringLiteral("/usr/lib/ipcamfinder/239/") + file;
#endif
    return candidates;
}

QString TFind_Hisi::DefaultLibraryPath()
{
    const QStringList candidates = LibraryCandidates();
    for (const QString& path : candidates)
        if (QFileInfo(path).isFile())
            return path;
    // When no candidate exists, the path beside the program is returned.
    return candidates.front();
}

TFind_Hisi::TFind_Hisi(const QString& libraryPath, QObject* parent)
    // A library that does not load leaves every operation a silent no-op.
    : QObject(parent), FLibrary(NativePath(libraryPath)), FHandOver(std::make_shared<THandOver>(this))
{
}

TFind_Hisi::~TFind_Hisi()
{
    // Close comes first: the main thread, which runs this destructor, cannot run the queued merge
    // that a callback in Deliver waits for, so that callback must be released before the search is
    // stopped.
    FHandOver->Close();
    if (FLibrary.IsLoaded()) {
        if (auto stop = reinterpret_cast<TStopSearch>(FLibrary.Symbol("DVSNET_StopSearch")))
            stop();
        FLibrary.Unload();
    }
}

void TFind_Hisi::SetOnFound(std::function<void(const TDevInfo&)> handler) { FHandOver->SetHandler(std::move(handler)); }

bool TFind_Hisi::SearchServers()
{
    if (!FLibrary.IsLoaded())
        return false;
    auto search = reinterpret_cast<TSearchServers>(FLibrary.Symbol("DVSNET_SearchServers"));
    if (!search)
        return false;
    // Only a return value of zero counts as success.
    return search(kSearchTimeoutMs, 1, &OnServerFound, FHandOver.get(), 0) == 0;
}

bool TFind_Hisi::ConfigServer(const TDevInfo& edited)
{
    if (!FLibrary.IsLoaded())
        return false;
    auto config = reinterpret_cast<TConfigServer>(FLibrary.Symbol("DVSNET_ConfigServer"));
    if (!config)
        return false;
    // The MAC text is turned back into the 6 raw bytes the library takes.
    const std::vector<std::uint8_t> mac = HexToBytes(edited.Mac, 6);
    return config(mac.data(), edited.AuthUser.c_str(), edited.AuthPassword.c_str(), edited.Name.c_str(),
                  edited.IP.c_str(), edited.HttpPort, edited.DataPort, edited.SubMask.c_str(),
                  edited.Gateway.c_str(), edited.Extra.c_str(), edited.Dns1.c_str(), edited.ExtraWord,
                  edited.IPMode == kModeDynamic ? 1 : 0)
        == 0;
}

} // namespace ipcam
