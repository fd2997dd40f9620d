/*
 * Builds the TNET_CARD inventory. BuildNetCards turns each reported address into a single-address
 * adapter, lets ApplyHostTexts add the gateway, name servers and dynamic flag, then hands the
 * adapters to NetCardsOf, which cuts each card with FitFixedFields. The remaining helpers format
 * the MAC text and the chooser entry, and release a list.
 */
#include "hostnet/net_card.h"

#include "hostnet/adapter_info.h"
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
    // Reached only for a value outside the three named kinds; it reads as wired.
    return "wired";
}

} // namespace

TNET_CARD FitFixedFields(TNET_CARD card)
{
    Cut(card.Description, kDescriptionChars);
    // MacAddr and ConnectionName are never cut.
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
    std::vector<TAdapterInfo> adapters;
    for (const THostAddress& address : addresses) {
        TAdapterInfo adapter;
        adapter.Name = address.Interface;
        adapter.ConnectionName = address.Interface;
        adapter.Kind = address.Kind;
        adapter.HardwareAddress = address.HardwareAddress;
        adapter.Up = true;
        // Broadcast stays empty here, and Dynamic stays false until ApplyHostTexts sets it.
        adapter.Addresses.push_back({address.IP, address.Mask, {}, false});
        adapters.push_back(std::move(adapter));
    }
    ApplyHostTexts(adapters, texts);
    return NetCardsOf(adapters);
}

} // namespace ipcam
