/*
 * Completes adapter records from the Linux system texts and turns them into the chooser's
 * inventory; it also works out a subnet's broadcast address. ApplyHostTexts must run before
 * NetCardsOf. NetCardsOf copies each adapter's gateway and name servers, and each address's
 * dynamic flag, into one TNET_CARD per usable address.
 */
#include "hostnet/adapter_info.h"

#include "util/address.h"

namespace ipcam {

void ApplyHostTexts(std::vector<TAdapterInfo>& adapters, const THostTexts& texts)
{
    // Each text is parsed once, before the loop. Every adapter gets the same resolver list.
    const std::map<std::string, std::string> gateways = DefaultGateways(texts.RouteTable);
    const std::vector<std::string> servers = ResolverNameServers(texts.ResolvConf, texts.UpstreamResolvConf);
    const auto dynamic = DynamicAddresses(texts.AddressList);
    for (TAdapterInfo& adapter : adapters) {
        // An adapter without a default route keeps the Gateway it already had.
        if (const auto gateway = gateways.find(adapter.Name); gateway != gateways.end())
            adapter.Gateway = gateway->second;
        adapter.DnsServers = servers;
        for (TAdapterAddress& address : adapter.Addresses)
            address.Dynamic = dynamic.contains({adapter.Name, address.IP});
    }
}

std::vector<TNET_CARD> NetCardsOf(std::span<const TAdapterInfo> adapters)
{
    std::vector<TNET_CARD> cards;
    for (const TAdapterInfo& adapter : adapters) {
        if (!adapter.Up || adapter.Loopback)
            continue;
        // Only the first two servers reach the card, and a second one shorter than 7 characters is
        // dropped.
        const TNameServerPair dns = PickNameServers(adapter.DnsServers);
        for (const TAdapterAddress& address : adapter.Addresses) {
            if (address.IP.empty() || address.IP == "0.0.0.0")
                continue; // an adapter without an address is not listed
            TNET_CARD card;
            card.Description = adapter.Description.empty() ? NetCardDescription(adapter.Name, adapter.Kind)
                                                           : adapter.Description;
            card.MacAddr = MacToStr(adapter.HardwareAddress);
            card.GatewayAddr = adapter.Gateway;
            card.IPAddr = address.IP;
            card.SubnetMask = address.Mask;
            card.DnsAddr1 = dns.First;
            card.DnsAddr2 = dns.Second;
            card.ConnectionName = adapter.ConnectionName;
            card.DhcpEnabled = address.Dynamic;
            cards.push_back(FitFixedFields(std::move(card)));
        }
    }
    return cards;
}

std::string SubnetBroadcast(std::string_view ip, std::string_view mask)
{
    const auto address = IPStrToBytes(ip);
    const auto bits = IPStrToBytes(mask);
    if (!address || !bits)
        return {};
    std::string out;
    for (std::size_t i = 0; i < 4; ++i) {
        if (i > 0)
            out.push_back('.');
        out += std::to_string(static_cast<unsigned>((*address)[i] | static_cast<std::uint8_t>(~(*bits)[i])));
    }
    return out;
}

} // namespace ipcam
