// The platform layer on Linux and other POSIX systems: the interface list (getifaddrs), the
// kernel's routing table, the resolver files and the address list of `ip`, sendmsg with
// IP_PKTINFO, /proc/net/arp, dlopen and the XDG folders.

#include "hostnet/qt/platform.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__linux__)
#include <linux/if_packet.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

// The environment of this process, which posix_spawn hands unchanged to the `ip` program it
// starts.
extern char** environ;

namespace ipcam::platform {

namespace {

// One deadline, in milliseconds, for an outside program in RunForOutput. Reading its output and
// waiting for it to exit both count against it.
constexpr int kIpTimeoutMs = 3000;

// Reads a whole file as bytes. A file that cannot be opened gives an empty text, the same as an
// empty file, so callers cannot tell the two apart.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Only whether stat succeeds matters; the kind of entry is not checked. Because stat follows
// links, a dangling link counts as absent.
bool Exists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// Gives the dotted text of an IPv4 socket address. A null address, another family or a failed
// conversion gives an empty text, which callers treat as no address.
std::string AddressText(const sockaddr* address)
{
    if (address == nullptr || address->sa_family != AF_INET)
        return {};
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(address);
    return ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) ? std::string(text) : std::string();
}

// Wireless when the kernel shows a wireless extension for the interface, virtual when no
// hardware device stands behind it (veth, bridge, tunnel), otherwise wired.
TAdapterKind KindOf(const std::string& sysClassNet, const std::string& name)
{
    // For example, sysClassNet /sys/class/net and name wlan0 check /sys/class/net/wlan0/wireless
    // and /sys/class/net/wlan0/phy80211 first, then /sys/class/net/wlan0/device.
    const std::string base = sysClassNet + '/' + name;
    if (Exists(base + "/wireless") || Exists(base + "/phy80211"))
        return TAdapterKind::Wireless;
    if (!Exists(base + "/device"))
        return TAdapterKind::Virtual;
    return TAdapterKind::Wired;
}

// getifaddrs lists one entry per address, so one interface appears several times: a link entry,
// then one per address. adapterOf merges the entries by name and makes the record when a name is
// first seen, so the result keeps the order in which names first appear.
std::vector<TAdapterInfo> ListInterfaces(const std::string& sysClassNet)
{
    std::vector<TAdapterInfo> adapters;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return adapters;
    // Returns a reference into `adapters` that is valid only until the next push_back, which is
    // why each pass of the loop asks for it again. Flags, index and kind come only from the first
    // entry seen for a name.
    const auto adapterOf = [&](const ifaddrs* entry) -> TAdapterInfo& {
        for (TAdapterInfo& a : adapters)
            if (a.Name == entry->ifa_name)
                return a;
        TAdapterInfo a;
        a.Name = entry->ifa_name;
        a.ConnectionName = a.Name;
        // if_nametoindex gives 0 when the name no longer resolves to an interface.
        a.Index = static_cast<int>(::if_nametoindex(entry->ifa_name));
        a.Kind = KindOf(sysClassNet, a.Name);
        a.Up = (entry->ifa_flags & IFF_UP) != 0;
        a.Running = (entry->ifa_flags & IFF_RUNNING) != 0;
        a.Loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        a.CanBroadcast = (entry->ifa_flags & IFF_BROADCAST) != 0;
        adapters.push_back(std::move(a));
        return adapters.back();
    };
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_name == nullptr)
            continue;
        TAdapterInfo& adapter = adapterOf(entry);
        // The adapter record was already made above, so an interface whose entries carry no
        // address is still listed, with an empty address list.
        if (entry->ifa_addr == nullptr)
            continue;
#if defined(__linux__)
        // The link-layer entry carries the hardware address. sll_halen is capped at the size of
        // sll_addr so that a bad length cannot read past the array.
        if (entry->ifa_addr->sa_family == AF_PACKET) {
            const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
            const std::size_t length = std::min<std::size_t>(link->sll_halen, sizeof link->sll_addr);
            adapter.HardwareAddress.assign(link->sll_addr, link->sll_addr + length);
            continue;
        }
#endif
        // IPv6 and all other families are skipped; only IPv4 addresses are recorded.
        if (entry->ifa_addr->sa_family != AF_INET)
            continue;
        TAdapterAddress address;
        address.IP = AddressText(entry->ifa_addr);
        address.Mask = AddressText(entry->ifa_netmask);
        // The interface list puts the peer's address where the broadcast address would be when
        // the kernel keeps none for the address; the subnet's own broadcast serves then.
        if (adapter.CanBroadcast) {
            const std::string given = AddressText(entry->ifa_broadaddr);
            // The reported address is kept unless it is missing or equals the adapter's own IP;
            // only then is it computed from the IP and mask. Adapters without the broadcast flag
            // leave Broadcast empty.
            address.Broadcast = !given.empty() && given != address.IP ? given : SubnetBroadcast(address.IP, address.Mask);
        }
        adapter.Addresses.push_back(std::move(address));
    }
    ::freeifaddrs(list);
    return adapters;
}

// Folders from PATH are tried first, in their order, then four fixed system folders, so the tool
// is still found in an sbin folder that PATH leaves out. For PATH /usr/local/bin, the candidates
// are /usr/local/bin/ip, then /usr/sbin/ip, /sbin/ip, /usr/bin/ip and /bin/ip.
std::string FindProgram(const std::string& name)
{
    std::vector<std::string> folders;
    if (const char* path = std::getenv("PATH")) {
        std::string_view rest = path;
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            folders.emplace_back(rest.substr(0, colon));
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    }
    for (const char* folder : {"/usr/sbin", "/sbin", "/usr/bin", "/bin"})
        folders.emplace_back(folder);
    for (const std::string& folder : folders) {
        // Empty and relative entries are skipped, so the result never depends on the current
        // folder.
        if (folder.empty() || folder.front() != '/')
            continue;
        const std::string candidate = folder + '/' + name;
        struct stat info {};
        // The candidate must be a regular file that this process may execute; a folder or a file
        // without execute permission is passed over.
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// The standard output of `program arguments...`; empty when it cannot start, fails, or has not
// ended within kIpTimeoutMs (then it is killed).
std::string RunForOutput(const std::string& program, const std::vector<std::string>& arguments)
{
    // O_CLOEXEC keeps both pipe ends out of the child. The write end reaches it only through the
    // dup2 onto its standard output, which does not carry the flag.
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t child = -1;
    // Standard input and standard error go to /dev/null, so the child cannot wait for input or mix
    // its error messages into the output that gets parsed.
    const int spawned = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    // The parent closed its own write end just above; otherwise read would never see the end of
    // the output. When the spawn fails, the read end is closed as well and nothing runs.
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        return {};
    }
    std::string output;
    bool ended = false;
    // Each poll waits only for the time left until this deadline, so retries after EINTR do not
    // stretch the total wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kIpTimeoutMs);
    while (!ended) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd ready{pipeEnds[0], POLLIN, 0};
        const int n = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (n < 0 && errno == EINTR)
            continue;
        // A poll timeout or error leaves `ended` false. The code below then kills the child and
        // throws away any partial output.
        if (n <= 0)
            break;
        char buffer[4096];
        const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // read returns 0 once every writer has closed the pipe. A read error is handled the same
        // way as the end of the output.
        if (got <= 0)
            ended = true; // end of output
        else
            output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    // waitpid after SIGKILL reaps the killed child, so it does not stay behind as a zombie.
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return {};
    }
    // The output has ended; the program itself gets the rest of the time to exit.
    for (;;) {
        // Checks for the exit without blocking, once a millisecond, until the same deadline. A
        // child that closed its output but keeps running is still killed in time.
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child)
            break;
        // An error from waitpid other than EINTR gives up with no output, since `status` holds
        // nothing then.
        if (done < 0 && errno != EINTR)
            return {};
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return {};
        }
        ::usleep(1000);
    }
    // The output counts only when the program exited normally with status 0. A nonzero exit or a
    // death by signal discards all of it.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? output : std::string();
}

// A lone '/' is kept, so the root is never turned into an empty path. For example, '/home/u//'
// becomes '/home/u'.
void RemoveTrailingSlashes(std::string& path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
}

// True when `path` is a real folder (not a link) of this user that nobody else may enter.
bool IsPrivateFolder(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return false;
    // lstat does not follow a link, so a symbolic link, even one to a private folder, fails
    // S_ISDIR. The mode must have no group or other bits: 0700 passes and 0750 fails.
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// The folder, made private when missing; empty when it exists and is not private.
std::string PrivateFolder(const std::string& path)
{
    ::mkdir(path.c_str(), 0700);
    // The result of mkdir is not checked. A folder that already existed is accepted only if it
    // passes the same check a new one must.
    return IsPrivateFolder(path) ? path : std::string();
}

} // namespace

// Reads /sys/class/net only to decide each adapter's kind. No routing table, resolver file or `ip`
// run is involved.
std::vector<TAdapterInfo> Interfaces() { return ListInterfaces(TInventorySources{}.SysClassNet); }

std::vector<TAdapterInfo> AdapterInventory(const TInventorySources& sources)
{
    std::vector<TAdapterInfo> adapters = ListInterfaces(sources.SysClassNet);
    THostTexts texts;
    texts.RouteTable = ReadFile(sources.RouteTable);
    texts.ResolvConf = ReadFile(sources.ResolvConf);
    texts.UpstreamResolvConf = ReadFile(sources.UpstreamResolvConf);
    // `ip` is run only when some adapter that is up and not the loopback has an IPv4 address. A
    // host without one skips the outside program and its timeout.
    bool anyAddress = false;
    for (const TAdapterInfo& a : adapters)
        anyAddress = anyAddress || (a.Up && !a.Loopback && !a.Addresses.empty());
    if (anyAddress) {
        // Without the tool (missing, failing or hanging) no address counts as leased.
        const std::string program = sources.IpProgram.empty() ? FindProgram("ip") : sources.IpProgram;
        if (!program.empty())
            texts.AddressList = RunForOutput(program, {"-o", "-4", "addr", "show"});
    }
    // Each text is empty when its file could not be read or the tool did not run. ApplyHostTexts
    // receives the texts as they are.
    ApplyHostTexts(adapters, texts);
    return adapters;
}

bool SendThrough(TNativeSocket socket, std::span<const std::uint8_t> bytes, const std::string& address,
                 std::uint16_t port, int interfaceIndex)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    // Only dotted IPv4 text is accepted. A host name or an IPv6 address fails here, before
    // anything is sent.
    if (::inet_pton(AF_INET, address.c_str(), &to.sin_addr) != 1)
        return false;
    iovec part{const_cast<std::uint8_t*>(bytes.data()), bytes.size()};
    msghdr message{};
    message.msg_name = &to;
    message.msg_namelen = sizeof to;
    message.msg_iov = &part;
    message.msg_iovlen = 1;
#if defined(IP_PKTINFO)
    // The control buffer is declared outside the if so that it lives until sendmsg. With index 0
    // no control data is attached and the routing table picks the adapter.
    alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    if (interfaceIndex > 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = IPPROTO_IP;
        header->cmsg_type = IP_PKTINFO;
        header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
        in_pktinfo info{};
        // Only the interface index is set; ipi_spec_dst stays zero, so the kernel picks the source
        // address on that adapter.
        info.ipi_ifindex = interfaceIndex;
        std::memcpy(CMSG_DATA(header), &info, sizeof info);
    }
#else
    (void)interfaceIndex; // the system chooses the adapter
#endif
    ssize_t sent = -1;
    // A send interrupted by a signal is retried. Any other error, EAGAIN on a non-blocking socket
    // included, ends the loop with a false result.
    do {
        sent = ::sendmsg(static_cast<int>(socket), &message, 0);
    } while (sent < 0 && errno == EINTR);
    // A count short of the full size also counts as failure.
    return sent >= 0 && static_cast<std::size_t>(sent) == bytes.size();
}

int SetReceiveBuffer(TNativeSocket socket, int bytes)
{
    const int fd = static_cast<int>(socket);
    // A negative descriptor means there is no socket, and 0 is reported.
    if (fd < 0)
        return 0;
#if defined(SO_RCVBUFFORCE)
    // SO_RCVBUFFORCE goes past the system cap only with CAP_NET_ADMIN. When it is refused, the
    // ordinary SO_RCVBUF request, which the system caps, is made instead.
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes) != 0)
#endif
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    int obtained = 0;
    socklen_t length = sizeof obtained;
    // The size is read back rather than assumed. Linux doubles the requested value for its own
    // bookkeeping, so asking for 100000 can report 200000, or twice the cap.
    if (::getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &obtained, &length) != 0)
        return 0;
    return obtained;
}

std::vector<TNeighbour> NeighbourTable()
{
    std::vector<TNeighbour> neighbours;
    // Each IP from ParseArpTable is parsed again here. Its interface name becomes an index, which
    // is 0 when the interface no longer exists.
    for (TArpEntry& entry : ParseArpTable(ReadFile("/proc/net/arp"))) {
        in_addr raw{};
        if (::inet_pton(AF_INET, entry.IP.c_str(), &raw) != 1)
            continue;
        const std::uint32_t host = ntohl(raw.s_addr);
        if ((host >> 28) == 0xE || host == 0xFFFFFFFFu)
            continue; // a group or the limited broadcast
        neighbours.push_back({entry.IP, std::move(entry.HardwareAddress),
                              static_cast<int>(::if_nametoindex(entry.Interface.c_str()))});
    }
    return neighbours;
}

TNativeLibrary::TNativeLibrary(const std::string& path)
{
    // An empty path loads nothing and never reaches dlopen. RTLD_NOW resolves every symbol at
    // load, so missing dependencies fail here rather than at the first call. RTLD_LOCAL keeps the
    // library's symbols from resolving libraries loaded later.
    if (!path.empty())
        FHandle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

TNativeLibrary::~TNativeLibrary() { Unload(); }

// The source gives up its handle, so only one object closes it.
TNativeLibrary::TNativeLibrary(TNativeLibrary&& other) noexcept : FHandle(other.FHandle) { other.FHandle = nullptr; }

TNativeLibrary& TNativeLibrary::operator=(TNativeLibrary&& other) noexcept
{
    // A self-move is checked so that the handle is not closed and then taken over.
    if (this != &other) {
        Unload();
        FHandle = other.FHandle;
        other.FHandle = nullptr;
    }
    return *this;
}

// A null from dlsym is passed on, so an exported symbol whose value is null looks the same as a
// missing one.
void* TNativeLibrary::Symbol(const char* name) const { return FHandle ? ::dlsym(FHandle, name) : nullptr; }

void TNativeLibrary::Unload()
{
    if (FHandle)
        ::dlclose(FHandle);
    // The handle is cleared after closing, so a second Unload, or the destructor after Unload,
    // does nothing.
    FHandle = nullptr;
}

std::string UserConfigHome()
{
    // A relative or empty XDG_CONFIG_HOME is ignored, and the home folder decides instead.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
        std::string dir = xdg;
        RemoveTrailingSlashes(dir);
        return dir;
    }
    std::string home;
    // HOME takes precedence; the password database is asked only when HOME is unset or empty.
    if (const char* env = std::getenv("HOME"); env && env[0] != '\0')
        home = env;
    else if (const passwd* user = ::getpwuid(::geteuid()); user && user->pw_dir)
        home = user->pw_dir;
    if (home.empty())
        return {};
    RemoveTrailingSlashes(home);
    // A home of '/' would otherwise give '//.config'. For HOME=/home/u/, the result is
    // /home/u/.config.
    return home == "/" ? "/.config" : home + "/.config";
}

std::string TempDir()
{
    std::string dir;
    if (const char* env = std::getenv("TMPDIR"); env && env[0] != '\0')
        dir = env;
    else
        dir = "/tmp";
    // realpath resolves links and relative parts. When it fails, for example because the folder
    // does not exist, the text as given is kept.
    if (char* real = ::realpath(dir.c_str(), nullptr)) {
        dir = real;
        std::free(real);
    }
    RemoveTrailingSlashes(dir);
    return dir;
}

std::string PrivateRuntimeBase(std::string_view appName)
{
    const std::string name(appName);
    // XDG_RUNTIME_DIR counts only when it is absolute, a folder owned by this user, and not
    // writable by group or others. Unlike the lstat in IsPrivateFolder, stat follows a link here.
    // Any failure falls back to the temporary folder.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
        std::string dir = runtime;
        RemoveTrailingSlashes(dir);
        struct stat info {};
        const bool usable = ::stat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()
                            && (info.st_mode & 022) == 0;
        if (usable) {
            // The app folder inside must pass IsPrivateFolder on its own; when it is refused, the
            // temporary folder is tried.
            const std::string base = PrivateFolder(dir + '/' + name);
            if (!base.empty())
                return base;
        }
    }
    // The user id in the name keeps users of a shared temporary folder apart. For effective uid
    // 1000, appName app and no TMPDIR, this is /tmp/app-1000.
    return PrivateFolder(TempDir() + '/' + name + '-' + std::to_string(::geteuid()));
}

} // namespace ipcam::platform
