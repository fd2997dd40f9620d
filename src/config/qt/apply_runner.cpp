/*
 * Carries out one apply: builds the send from the plan, waits the plan's pause, sends by the
 * plan's route, then waits kApplySettleMs. On success it drops the device from the list and starts
 * a new search, so the device is found again with its new settings. Library and camera-series
 * calls block, so they run off the calling thread while it waits; datagrams go to the multicast
 * group or as broadcasts from the socket bound to the plan's endpoint, on the adapter where the
 * device was seen.
 */
#include "config/qt/apply_runner.h"

#include "cgi/qt/series_link.h"
#include "discovery/qt/discovery_engine.h"
#include "discovery/qt/find_hisi.h"
#include "util/qt/off_thread.h"
#include "util/text.h"

#include <chrono>
#include <thread>

namespace ipcam {

namespace {

void Pause(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

QString Adapter(const TDevInfo& found) { return QString::fromStdString(found.SeenOn); }

} // namespace

// With no series given, the engine's own is used; only a reference is kept, so that series must
// outlive the runner.
TApplyRunner::TApplyRunner(TDiscoveryEngine& engine, TDeviceList& list, IT352Series* series)
    : FEngine(engine), FList(list), FSeries(series ? *series : engine.Series())
{
}

bool TApplyRunner::SendDatagrams(const TApplyPlan& plan, const TApplySend& send, const TDevInfo& found)
{
    if (plan.Destination == TDestination::MulticastGroup) {
        // The first failed datagram stops the send, so later datagrams are not sent.
        for (const TBytes& datagram : send.Datagrams)
            if (!FEngine.SendMulticast(datagram, plan.Port, Adapter(found)))
                return false;
        return true;
    }
    QUdpSocket* socket = plan.Endpoint ? FEngine.BoundSocket(*plan.Endpoint) : nullptr;
    if (!socket)
        return false;
    for (const TBytes& datagram : send.Datagrams)
        if (!FEngine.SendBroadcast(*socket, datagram, plan.Port, Adapter(found)))
            return false;
    return true;
}

TApplyResult TApplyRunner::Send(const TApplyPlan& plan, const TDevInfo& found, const TDevInfo& edited,
                                const std::optional<TAccount>& account)
{
    TApplyResult result;
    // A plan that was already refused comes back with its outcome; nothing is built or sent.
    if (plan.Outcome != ApplyOutcome::Ok) {
        result.Outcome = plan.Outcome;
        return result;
    }
    const TApplySend send = BuildApplySend(plan, found, edited, account, FEngine.ClientId());
    result.Outcome = send.Outcome;
    result.Edited = send.Edited;
    if (send.Outcome != ApplyOutcome::Ok)
        return result;

    Pause(plan.PauseBeforeSendMs);
    switch (plan.Route) {
    case SettingsRoute::VideoServerLibrary: {
        TFind_Hisi* library = FEngine.Library();
        const TDevInfo record = send.Edited;
        // Sent is false when the engine has no library.
        result.Sent = library && WaitOffThread<bool>([library, record] { return library->ConfigServer(record); });
        break;
    }
    case SettingsRoute::SeriesSetNetwork: {
        TSeriesLink link = SeriesLinkOf(FEngine.Settings().BindAddress, FEngine.BroadcastRoute(), Adapter(found));
        link.SeriesPort = plan.Port;
        // The trimmed account goes along only when the plan asks for one and one was given;
        // otherwise both texts are empty.
        const std::string user = plan.AskAccount && account ? Trim(account->User) : std::string();
        const std::string password = plan.AskAccount && account ? Trim(account->Password) : std::string();
        IT352Series* series = &FSeries;
        const TDevInfo edited = send.Edited;
        const TDevInfo listed = found;
        result.Sent = WaitOffThread<bool>([series, link, user, password, edited, listed] {
            return series->SetNetwork(listed.IP, link.SeriesPort, user, password, edited, listed, link);
        });
        break;
    }
    default:
        result.Sent = SendDatagrams(plan, send, found);
        break;
    }
    // The settle pause comes even after a failed send.
    Pause(kApplySettleMs);
    if (result.Sent) {
        RemoveConfiguredDevice(FList, found);
        FEngine.Find();
    }
    return result;
}

} // namespace ipcam
