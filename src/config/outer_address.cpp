/*
 * Builds a device's web addresses as text: the inner one from its IP address, the outer one from
 * its DDNS account and server, both leaving out port 80.
 */
#include "config/outer_address.h"

namespace ipcam {

namespace {

constexpr std::uint16_t kDefaultHttpPort = 80;

std::string WithPort(std::string address, std::uint16_t port)
{
    if (port != kDefaultHttpPort)
        address += ":" + std::to_string(port);
    return address;
}

} // namespace

std::string InnerAddress(const TDevInfo& device)
{
    return WithPort("http://" + device.IP, device.HttpPort);
}

std::string OuterAddress(const TDevInfo& device, std::string_view suffix)
{
    const std::string& server = device.DdnsServer;
    if (server.empty() || device.DdnsUser.empty())
        return {};
    const std::string account = "http://" + device.DdnsUser;
    // A server text naming the account type ("user...") stands for the service's own domain.
    if (server.find("user") == std::string::npos)
        return account + "." + server;
    const std::size_t dot = server.find('.');
    if (dot == std::string::npos)
        return account + std::string(suffix);
    // For server "user.dyn.test:8000" the domain becomes ".dyn.test"; the HTTP port is added only
    // when OuterPortFlag is 1.
    std::string domain = server.substr(dot);
    if (const std::size_t colon = domain.find(':'); colon != std::string::npos)
        domain.resize(colon);
    if (device.OuterPortFlag == 1)
        return WithPort(account + domain, device.HttpPort);
    return account + domain;
}

} // namespace ipcam
