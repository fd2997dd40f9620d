// Feeds the system texts of the adapter inventory through its readers: the input is cut at
// zero bytes into the routing table, the resolver configuration, the stub's upstream list and
// the address list; the whole input is also read as a name-server text and as an ARP table.

#include "hostnet/host_texts.h"
#include "hostnet/net_card.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view parts[4];
    std::string_view rest = input;
    for (std::string_view& part : parts) {
        const std::size_t end = rest.find('\0');
        part = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    const ipcam::THostTexts texts{std::string(parts[0]), std::string(parts[1]), std::string(parts[2]),
                                  std::string(parts[3])};
    const std::vector<ipcam::THostAddress> addresses = {
        {"eth0", ipcam::TAdapterKind::Wired, {0, 1, 2, 3, 4, 5}, "10.0.0.2", "255.0.0.0"},
        {"wlan0", ipcam::TAdapterKind::Wireless, {}, "192.168.1.20", "255.255.255.0"},
    };
    const std::vector<ipcam::TNET_CARD> cards = ipcam::BuildNetCards(addresses, texts);
    for (const ipcam::TNET_CARD& card : cards)
        if (card.GatewayAddr.size() > ipcam::kAddressFieldChars || card.DnsAddr1.size() > ipcam::kAddressFieldChars)
            __builtin_trap();
    for (const ipcam::TArpEntry& entry : ipcam::ParseArpTable(input))
        if (entry.HardwareAddress.empty() || entry.IP.size() > 15)
            __builtin_trap();
    const ipcam::TNameServerPair pair = ipcam::SplitNameServers(input);
    if (pair.First.find_first_of(", ") != std::string::npos || pair.Second.find_first_of(", ") != std::string::npos)
        __builtin_trap();
    return 0;
}
