/*
 * Lets googletest print a TDevInfo field by field in failed comparisons, since a PrintTo found by
 * argument-dependent lookup replaces its default byte dump.
 */
#pragma once
// Readable failure output for whole-record comparisons.

#include "discovery/dev_info.h"

#include <ostream>

namespace ipcam {

// The family and the uint8_t IPMode are widened to int so they print as numbers, not characters;
// RawReply prints only whether an answer is present, not its contents.
inline void PrintTo(const TDevInfo& r, std::ostream* os)
{
    *os << "{DevType=" << static_cast<int>(r.DevType) << " SubType=" << r.SubType << " Mac=\"" << r.Mac
        << "\" MacKey=\"" << r.MacKey << "\" DevId=\"" << r.DevId << "\" Name=\"" << r.Name << "\" Version=\""
        << r.Version << "\" IP=\"" << r.IP << "\" SubMask=\"" << r.SubMask << "\" Gateway=\"" << r.Gateway
        << "\" Extra=\"" << r.Extra << "\" DnsAuto=" << r.DnsAuto << " Dns1=\"" << r.Dns1 << "\" Dns2=\""
        << r.Dns2 << "\" HttpPort=" << r.HttpPort << " DataPort=" << r.DataPort << " ExtraWord=" << r.ExtraWord
        << " IPMode=" << int{r.IPMode} << " DdnsEnabled=" << r.DdnsEnabled << " DdnsUser=\"" << r.DdnsUser
        << "\" DdnsPassword=\"" << r.DdnsPassword << "\" DdnsServer=\"" << r.DdnsServer << "\" DdnsPort="
        << r.DdnsPort << " UiLow4=" << r.UiLow4 << " OuterPortFlag=" << r.OuterPortFlag << " UiLow3=" << r.UiLow3
        << " UiTop1=" << r.UiTop1 << " UiMid2=" << r.UiMid2 << " AuthUser=\"" << r.AuthUser
        << "\" AuthPassword=\"" << r.AuthPassword << "\" Age=" << r.Age << " RawReply=" << (r.RawReply ? "520 bytes" : "none")
        << " EchoWord=" << r.EchoWord << " SeenOn=\"" << r.SeenOn << "\"}";
}

} // namespace ipcam
