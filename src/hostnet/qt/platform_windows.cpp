// The platform layer on Windows: GetAdaptersAddresses, WSASendMsg with IP_PKTINFO, SO_RCVBUF,
// GetIpNetTable2, LoadLibraryExW and the known folders.

#include "hostnet/qt/platform_windows.h"

#include "hostnet/qt/platform.h"

#include <mswsock.h>
#include <shlobj.h>
#include <knownfolders.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace ipcam::platform {

namespace {

// Starting size of the answer buffer. When it is too small, GetAdaptersAddresses writes the size
// it needs into `size`, and the next try allocates that much.
constexpr ULONG kFirstAnswerBytes = 16 * 1024;
constexpr int kAnswerTries = 4; // the list can grow between two calls

std::string Dotted(const in_addr& address)
{
    // The in_addr bytes are in network order, so b[0] is the first dotted part: the bytes 192,
    // 168, 1, 20 give 192.168.1.20.
    const auto* b = reinterpret_cast<const std::uint8_t*>(&address);
    return std::to_string(b[0]) + '.' + std::to_string(b[1]) + '.' + std::to_string(b[2]) + '.' + std::to_string(b[3]);
}

std::string AddressText(const SOCKET_ADDRESS& address)
{
    // A null address, a non-IPv4 address or one too short for sockaddr_in gives an empty text,
    // which callers read as "skip this one".
    if (address.lpSockaddr == nullptr || address.lpSockaddr->sa_family != AF_INET
        || address.iSockaddrLength < static_cast<INT>(sizeof(sockaddr_in)))
        return {};
    return Dotted(reinterpret_cast<const sockaddr_in*>(address.lpSockaddr)->sin_addr);
}

std::string MaskText(unsigned prefixLength)
{
    // Prefixes 0 and 32 or more are handled on their own, because shifting a 32-bit value by 32 is
    // undefined. Prefix 20 shifts by 12 and gives 0xFFFFF000, written 255.255.240.0.
    const std::uint32_t bits = prefixLength == 0 ? 0 : prefixLength >= 32 ? 0xFFFFFFFFu : 0xFFFFFFFFu << (32 - prefixLength);
    return std::to_string(bits >> 24) + '.' + std::to_string((bits >> 16) & 0xFF) + '.'
           + std::to_string((bits >> 8) & 0xFF) + '.' + std::to_string(bits & 0xFF);
}

TAdapterKind KindOf(IFTYPE type)
{
    // Only the interface type decides the kind. Every type other than 802.11 and Ethernet,
    // loopback, PPP and tunnels included, counts as virtual.
    if (type == IF_TYPE_IEEE80211)
        return TAdapterKind::Wireless;
    if (type == IF_TYPE_ETHERNET_CSMACD)
        return TAdapterKind::Wired;
    return TAdapterKind::Virtual;
}

// One GetAdaptersAddresses answer, asked again with the size it names while it grows.
std::vector<TAdapterInfo> QueryAdapters(ULONG flags)
{
    ULONG size = kFirstAnswerBytes;
    // On ERROR_BUFFER_OVERFLOW, another try is made with a fresh buffer of the stored size. Any
    // other error, or four overflows in a row, gives an empty list.
    for (int attempt = 0; attempt < kAnswerTries; ++attempt) {
        auto buffer = std::make_unique<std::uint8_t[]>(size);
        auto* first = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.get());
        const ULONG result = ::GetAdaptersAddresses(AF_INET, flags, nullptr, first, &size);
        if (result == ERROR_SUCCESS)
            return AdaptersFromList(first);
        if (result != ERROR_BUFFER_OVERFLOW)
            return {};
    }
    return {};
}

} // namespace

std::string Utf8FromWide(std::wstring_view text)
{
    if (text.empty())
        return {};
    // The first call measures the UTF-8 length and the second converts. A failed measure gives an
    // empty text. Because the length is passed explicitly, no terminating null is counted.
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                             nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length, nullptr,
                              nullptr);
    return out;
}

std::wstring WideFromUtf8(std::string_view text)
{
    if (text.empty())
        return {};
    // Same two-step measure and convert as Utf8FromWide, going the other way; a failed measure
    // gives an empty text.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0)
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length);
    return out;
}

std::vector<TAdapterInfo> AdaptersFromList(const IP_ADAPTER_ADDRESSES* first)
{
    std::vector<TAdapterInfo> adapters;
    for (const IP_ADAPTER_ADDRESSES* a = first; a != nullptr; a = a->Next) {
        TAdapterInfo info;
        info.Index = static_cast<int>(a->IfIndex);
        // AdapterName is narrow text and is taken as it is; the description and the friendly name
        // are converted from wide text to UTF-8.
        info.Name = a->AdapterName ? a->AdapterName : "";
        info.Description = a->Description ? Utf8FromWide(a->Description) : std::string();
        info.ConnectionName = a->FriendlyName ? Utf8FromWide(a->FriendlyName) : std::string();
        info.Kind = KindOf(a->IfType);
        // PhysicalAddressLength is capped at the array size, so a bad length cannot read past
        // PhysicalAddress.
        const ULONG hardwareLength = std::min<ULONG>(a->PhysicalAddressLength, MAX_ADAPTER_ADDRESS_LENGTH);
        info.HardwareAddress.assign(a->PhysicalAddress, a->PhysicalAddress + hardwareLength);
        info.Up = a->OperStatus == IfOperStatusUp;
        // Only the operational status is read, so Running always equals Up here.
        info.Running = info.Up;
        info.Loopback = a->IfType == IF_TYPE_SOFTWARE_LOOPBACK;
        // Loopback, PPP and tunnel adapters get no broadcast address.
        info.CanBroadcast = !info.Loopback && a->IfType != IF_TYPE_PPP && a->IfType != IF_TYPE_TUNNEL;
        // DHCP is a flag of the whole adapter, so every IPv4 address of a DHCP adapter is marked
        // Dynamic.
        const bool dhcp = (a->Flags & IP_ADAPTER_DHCP_ENABLED) != 0;
        for (const IP_ADAPTER_UNICAST_ADDRESS* u = a->FirstUnicastAddress; u != nullptr; u = u->Next) {
            TAdapterAddress address;
            address.IP = AddressText(u->Address);
            if (address.IP.empty())
                continue; // not IPv4
            address.Mask = MaskText(u->OnLinkPrefixLength);
            if (info.CanBroadcast)
                address.Broadcast = SubnetBroadcast(address.IP, address.Mask);
            address.Dynamic = dhcp;
            info.Addresses.push_back(std::move(address));
        }
        for (const IP_ADAPTER_GATEWAY_ADDRESS* g = a->FirstGatewayAddress; g != nullptr; g = g->Next) {
            const std::string gateway = AddressText(g->Address);
            if (!gateway.empty() && gateway != "0.0.0.0") {
                info.Gateway = gateway;
                break;
            }
        }
        // Name servers keep the system's order. Interfaces asks with GAA_FLAG_SKIP_DNS_SERVER, so
        // for it this list comes back empty.
        for (const IP_ADAPTER_DNS_SERVER_ADDRESS* d = a->FirstDnsServerAddress; d != nullptr; d = d->Next) {
            const std::string server = AddressText(d->Address);
            if (!server.empty())
                info.DnsServers.push_back(server);
        }
        adapters.push_back(std::move(info));
    }
    return adapters;
}

std::vector<TNeighbour> NeighboursFromRows(std::span<const MIB_IPNET_ROW2> rows)
{
    std::vector<TNeighbour> neighbours;
    for (const MIB_IPNET_ROW2& row : rows) {
        if (row.Address.si_family != AF_INET)
            continue;
        // Only states in which the hardware address is known are kept.
        switch (row.State) {
        case NlnsReachable:
        case NlnsStale:
        case NlnsDelay:
        case NlnsProbe:
        case NlnsPermanent:
            break;
        default:
            continue; // being resolved, or found unreachable
        }
        const ULONG length = std::min<ULONG>(row.PhysicalAddressLength, IF_MAX_PHYS_ADDRESS_LENGTH);
        // All-zero or all-0xFF hardware addresses are dropped. With length 0 both flags stay true,
        // so rows without any hardware address are dropped too.
        bool zeros = true;
        bool ones = true;
        for (ULONG i = 0; i < length; ++i) {
            zeros = zeros && row.PhysicalAddress[i] == 0;
            ones = ones && row.PhysicalAddress[i] == 0xFF;
        }
        // ntohl puts the first dotted part in the top byte, so (host >> 28) == 0xE catches
        // 224.x.x.x to 239.x.x.x.
        const std::uint32_t host = ntohl(row.Address.Ipv4.sin_addr.s_addr);
        if (zeros || ones || (host >> 28) == 0xE || host == 0xFFFFFFFFu)
            continue; // no neighbour: no address, a broadcast, or a group
        neighbours.push_back({Dotted(row.Address.Ipv4.sin_addr),
                              std::vector<std::uint8_t>(row.PhysicalAddress, row.PhysicalAddress + length),
                              static_cast<int>(row.InterfaceIndex)});
    }
    return neighbours;
}

std::vector<TAdapterInfo> Interfaces()
{
    // Skips name servers, and because GAA_FLAG_INCLUDE_GATEWAYS is not passed, gateways are not
    // read either.
    return QueryAdapters(GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER);
}

std::vector<TAdapterInfo> AdapterInventory(const TInventorySources&)
{
    // Asks for gateways and name servers as well. The sources go unused, because the system call
    // supplies all of this and leases come from the DHCP flag.
    return QueryAdapters(GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_INCLUDE_GATEWAYS);
}

bool SendThrough(TNativeSocket socket, std::span<const std::uint8_t> bytes, const std::string& address,
                 std::uint16_t port, int interfaceIndex)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &to.sin_addr) != 1)
        return false;
    // WSABUF takes a mutable pointer, but the bytes are only read. The size is narrowed to ULONG.
    WSABUF part{static_cast<ULONG>(bytes.size()), reinterpret_cast<CHAR*>(const_cast<std::uint8_t*>(bytes.data()))};
    WSAMSG message{};
    message.name = reinterpret_cast<sockaddr*>(&to);
    message.namelen = sizeof to;
    message.lpBuffers = &part;
    message.dwBufferCount = 1;
    // The control buffer is declared outside the if so that it lives through WSASendMsg; with
    // index 0 the datagram goes without it.
    alignas(WSACMSGHDR) char control[WSA_CMSG_SPACE(sizeof(IN_PKTINFO))] = {};
    if (interfaceIndex > 0) {
        message.Control.buf = control;
        message.Control.len = sizeof control;
        WSACMSGHDR* header = WSA_CMSG_FIRSTHDR(&message);
        header->cmsg_level = IPPROTO_IP;
        header->cmsg_type = IP_PKTINFO;
        header->cmsg_len = WSA_CMSG_LEN(sizeof(IN_PKTINFO));
        IN_PKTINFO info{};
        info.ipi_ifindex = static_cast<ULONG>(interfaceIndex);
        std::memcpy(WSA_CMSG_DATA(header), &info, sizeof info);
    }
    DWORD sent = 0;
    // Any nonzero result is a failure; the error code itself is not kept.
    if (::WSASendMsg(static_cast<SOCKET>(socket), &message, 0, &sent, nullptr, nullptr) != 0)
        return false;
    return sent == bytes.size();
}

int SetReceiveBuffer(TNativeSocket socket, int bytes)
{
    const auto s = static_cast<SOCKET>(socket);
    if (s == INVALID_SOCKET)
        return 0;
    ::setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&bytes), sizeof bytes);
    // The result of the request is not checked. Reading SO_RCVBUF back reports the size the socket
    // actually has.
    int obtained = 0;
    int length = sizeof obtained;
    if (::getsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&obtained), &length) != 0)
        return 0;
    return obtained;
}

std::vector<TNeighbour> NeighbourTable()
{
    MIB_IPNET_TABLE2* table = nullptr;
    // GetIpNetTable2 allocates the table. It is freed with FreeMibTable after its rows have been
    // copied into `neighbours`.
    if (::GetIpNetTable2(AF_INET, &table) != NO_ERROR || table == nullptr)
        return {};
    std::vector<TNeighbour> neighbours = NeighboursFromRows(std::span(table->Table, table->NumEntries));
    ::FreeMibTable(table);
    return neighbours;
}

TNativeLibrary::TNativeLibrary(const std::string& path)
{
    const std::wstring wide = WideFromUtf8(path);
    // An empty path, or one that does not convert, loads nothing.
    if (wide.empty())
        return;
    // Searching the library's own folder for its dependencies needs a full path.
    const DWORD length = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (length == 0)
        return;
    std::wstring full(length, L'\0');
    const DWORD written = ::GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
    // The first call gives the size including the terminating null, and the second returns the
    // length without it. A result at or above `length` means the full path no longer fits, and
    // nothing is loaded.
    if (written == 0 || written >= length)
        return;
    full.resize(written);
    DWORD previous = 0;
    ::SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous);
    // Error boxes are turned off for this thread only during the load, then the previous mode is
    // restored, so a missing dependency fails without a dialog. Only the library's folder and the
    // default system folders are searched.
    FHandle = ::LoadLibraryExW(full.c_str(), nullptr,
                               LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    ::SetThreadErrorMode(previous, nullptr);
}

TNativeLibrary::~TNativeLibrary() { Unload(); }

TNativeLibrary::TNativeLibrary(TNativeLibrary&& other) noexcept : FHandle(other.FHandle) { other.FHandle = nullptr; }

TNativeLibrary& TNativeLibrary::operator=(TNativeLibrary&& other) noexcept
{
    if (this != &other) {
        Unload();
        FHandle = other.FHandle;
        other.FHandle = nullptr;
    }
    return *this;
}

void* TNativeLibrary::Symbol(const char* name) const
{
    // GetProcAddress returns a function pointer, which is cast to void* to match the POSIX Symbol.
    return FHandle ? reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(FHandle), name)) : nullptr;
}

void TNativeLibrary::Unload()
{
    if (FHandle)
        ::FreeLibrary(static_cast<HMODULE>(FHandle));
    FHandle = nullptr;
}

std::string UserConfigHome()
{
    PWSTR path = nullptr;
    std::string dir;
    // KF_FLAG_CREATE makes the folder when it is missing. CoTaskMemFree runs in every case,
    // because the caller must free `path` even when the call fails.
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &path)) && path)
        dir = Utf8FromWide(path);
    ::CoTaskMemFree(path);
    return dir;
}

std::string TempDir()
{
    wchar_t buffer[MAX_PATH + 2] = {};
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, buffer);
    // A length of 0 means failure, and one beyond the buffer means the path did not fit; both give
    // an empty text.
    if (length == 0 || length > MAX_PATH + 1)
        return {};
    std::wstring dir(buffer, length);
    while (dir.size() > 3 && (dir.back() == L'\\' || dir.back() == L'/'))
        dir.pop_back();
    return Utf8FromWide(dir);
}

std::string PrivateRuntimeBase(std::string_view appName)
{
    const std::string temp = TempDir();
    if (temp.empty())
        return {};
    // No user id is added to the name, as it is on POSIX, since the folder lies inside the user's
    // own temporary folder.
    const std::string base = temp + '\\' + std::string(appName);
    const std::wstring wide = WideFromUtf8(base);
    ::CreateDirectoryW(wide.c_str(), nullptr);
    // The user's temporary folder is closed to other users; a link placed there is refused.
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    // The result of CreateDirectoryW is not checked. An existing entry is accepted only when it is
    // a folder and not a reparse point, such as a junction or a symbolic link.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0
        || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return {};
    return base;
}

} // namespace ipcam::platform
