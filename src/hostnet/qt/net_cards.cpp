/*
 * Builds the PC's adapter cards. The Qt path settings become native paths for the platform
 * inventory, and NetCardsOf turns the adapters it reports into cards.
 */
#include "hostnet/qt/net_cards.h"

#include "hostnet/adapter_info.h"
#include "hostnet/qt/platform.h"
#include "util/qt/native_path.h"

namespace ipcam {

std::vector<TNET_CARD> GetNetCards(const THostNetPaths& paths)
{
    platform::TInventorySources sources;
    sources.RouteTable = NativePath(paths.RouteTable);
    sources.ResolvConf = NativePath(paths.ResolvConf);
    sources.UpstreamResolvConf = NativePath(paths.UpstreamResolvConf);
    sources.SysClassNet = NativePath(paths.SysClassNet);
    sources.IpProgram = NativePath(paths.IpProgram);
    const std::vector<TAdapterInfo> adapters = platform::AdapterInventory(sources);
    return NetCardsOf(adapters);
}

bool GetNetCards(std::vector<TNET_CARD>& list)
{
    std::vector<TNET_CARD> cards = GetNetCards();
    // Moves the new cards onto the end of `list`, so any records already in it stay in front of
    // them.
    list.insert(list.end(), std::make_move_iterator(cards.begin()), std::make_move_iterator(cards.end()));
    return true;
}

} // namespace ipcam
