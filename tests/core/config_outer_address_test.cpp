/*
 * Checks the two web addresses built for a found device. The inner one comes from its IP and HTTP
 * port. The outer one comes from its DDNS account and server text, with the suffix passed in used
 * when the server text names only an account type.
 */
#include "config/outer_address.h"

#include <gtest/gtest.h>

namespace ipcam {
namespace {

// Builds a device on a fixed IP in which only the DDNS account, server text, HTTP port and
// outer-port flag vary between cases.
TDevInfo Device(std::string user, std::string server, std::uint16_t port = 80, std::int32_t portFlag = 0)
{
    TDevInfo d;
    d.IP = "192.168.1.64";
    d.HttpPort = port;
    d.DdnsUser = std::move(user);
    d.DdnsServer = std::move(server);
    d.OuterPortFlag = portFlag;
    return d;
}

TEST(InnerAddress, PortIsWrittenUnlessItIs80)
{
    EXPECT_EQ(InnerAddress(Device("", "", 80)), "http://192.168.1.64");
    EXPECT_EQ(InnerAddress(Device("", "", 8080)), "http://192.168.1.64:8080");
}

TEST(OuterAddress, FollowsTheServerTextsForm)
{
    struct Case {
        const char* name;
        TDevInfo device;
        const char* expected;
    };
    // In these cases the HTTP port is written only in the type, domain and port form with the flag
    // set and a port other than 80. The plain-server and account-type cases set the flag on 8080
    // yet get no port, and an upper-case type is not stripped.
    const Case cases[] = {
        {"no account", Device("", "dyn.example.org"), ""},
        {"no server", Device("cam7", ""), ""},
        {"plain server", Device("cam7", "dyn.example.org", 8080, 1), "http://cam7.dyn.example.org"},
        {"account type only", Device("cam7", "user3", 8080, 1), "http://cam7.ddns.example.net"},
        {"type, domain and port", Device("cam7", "user.dyn.example.org:9000"), "http://cam7.dyn.example.org"},
        {"port flag adds the HTTP port", Device("cam7", "user.dyn.example.org:9000", 8080, 1),
         "http://cam7.dyn.example.org:8080"},
        {"port flag on port 80", Device("cam7", "user.dyn.example.org", 80, 1), "http://cam7.dyn.example.org"},
        {"letter case matters", Device("cam7", "USER.dyn.example.org"), "http://cam7.USER.dyn.example.org"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OuterAddress(c.device, ".ddns.example.net"), c.expected);
    }
}

} // namespace
} // namespace ipcam
