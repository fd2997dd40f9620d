#include "hostnet/net_card.h"

#include "hostnet/host_texts.h"
#include "util/text.h"

namespace ipcam {

namespace {

void Cut(std::string& field, std::size_t chars)
{
    if (field.size() > chars)
        field.resize(chars);
}

std::string_view KindText(TAdapterKind kind)
{
    switch (kind) {
    case TAdapterKind::Wired:
        return "wired";
    case TAdapterKind::Wireless:
        return "wireless";
    case TAdapterKind::Virtual:
        return "virtual";
    }
    return "wired";
}

} // namespace

TNET_CARD FitFixedFields(TNET_CARD card)
{
    Cut(card.Description, kDescriptionChars);
    for (std::string* field : {&card.GatewayAddr, &card.IPAddr, &card.SubnetMask, &card.DnsAddr1, &card.DnsAddr2})
        Cut(*field, kAddressFieldChars);
    return card;
}

std::string MacToStr(std::span<const std::uint8_t> bytes) { return HexText(bytes, "-"); }

void FreeNetCards(std::vector<TNET_CARD>& list)
{
    list.clear();
    list.shrink_to_fit();
}

std::string NetCardDescription(std::string_view interfaceName, TAdapterKind kind)
{
    std::string text(interfaceName);
    text += " (";
    text += KindText(kind);
    text += ")";
    return text;
}

std::vector<TNET_CARD> BuildNetCards(std::span<const THostAddress> addresses, const THostTexts& texts)
{
    const std::map<std::string, std::string> gateways = DefaultGateways(texts.RouteTable);
    const std::vector<std::string> servers = ResolverNameServers(texts.ResolvConf, texts.UpstreamResolvConf);
    const TNameServerPair dns = PickNameServers(servers);
    const auto dynamic = DynamicAddresses(texts.AddressList);

    std::vector<TNET_CARD> cards;
    for (const THostAddress& address : addresses) {
        if (address.IP.empty() || address.IP == "0.0.0.0")
            continue; // an adapter without an address is not listed
        TNET_CARD card;
        card.Description = NetCardDescription(address.Interface, address.Kind);
        card.MacAddr = MacToStr(address.HardwareAddress);
        if (const auto gateway = gateways.find(address.Interface); gateway != gateways.end())
            card.GatewayAddr = gateway->second;
        card.IPAddr = address.IP;
        card.SubnetMask = address.Mask;
        card.DnsAddr1 = dns.First;
        card.DnsAddr2 = dns.Second;
        card.ConnectionName = address.Interface;
        card.DhcpEnabled = dynamic.contains({address.Interface, address.IP});
        cards.push_back(FitFixedFields(std::move(card)));
    }
    return cards;
}

} // namespace ipcam
