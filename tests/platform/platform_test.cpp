// The platform layer on the system it runs on: a native build tests the POSIX implementation,
// the cross build the Windows one under wine. Sockets are bound to 127.0.0.1 and send unicast
// only; the interface list and the neighbour table are only read.

#include "hostnet/qt/platform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace ipcam::platform {
namespace {

#if defined(_WIN32)
using TSocket = SOCKET;
// Returned by a failed socket() and also passed to the functions under test as a socket that
// cannot be used.
constexpr TSocket kNoSocket = INVALID_SOCKET;
void CloseSocket(TSocket s) { ::closesocket(s); }
#else
using TSocket = int;
// Returned by a failed socket() and also passed to the functions under test as a socket that
// cannot be used.
constexpr TSocket kNoSocket = -1;
void CloseSocket(TSocket s) { ::close(s); }
#endif

// The fixture owns every socket made by LoopbackSocket and closes them all in TearDown, so a test
// never closes its own.
class Sockets : public ::testing::Test {
protected:
    // Winsock has to be started before any socket call on Windows; it is done once for the suite,
    // and POSIX needs nothing.
    static void SetUpTestSuite()
    {
#if defined(_WIN32)
        WSADATA data;
        ASSERT_EQ(::WSAStartup(MAKEWORD(2, 2), &data), 0);
#endif
    }

    // A UDP socket bound to 127.0.0.1 on a port of the system's; its port in `port`.
    TSocket LoopbackSocket(std::uint16_t& port)
    {
        // EXPECT rather than ASSERT, because an ASSERT cannot be used in a helper that returns a
        // value; a failure is recorded and the test goes on.
        const TSocket s = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        EXPECT_NE(s, kNoSocket);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        // The zero-filled port asks the system to choose one; getsockname then reads back the
        // chosen port.
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
        socklen_t length = sizeof local;
        EXPECT_EQ(::getsockname(s, reinterpret_cast<sockaddr*>(&local), &length), 0);
        port = ntohs(local.sin_port);
        FOpen.push_back(s);
        return s;
    }

    // One datagram, waited for at most two seconds; empty when none came.
    static std::string Receive(TSocket s)
    {
#if defined(_WIN32)
        // Waits up to 2000 ms; a timeout or an error gives an empty string, which then fails the
        // comparison with the probe.
        WSAPOLLFD ready{s, POLLRDNORM, 0};
        if (::WSAPoll(&ready, 1, 2000) <= 0)
            return {};
#else
        // Waits up to 2000 ms; a timeout or an error gives an empty string, which then fails the
        // comparison with the probe.
        pollfd ready{s, POLLIN, 0};
        if (::poll(&ready, 1, 2000) <= 0)
            return {};
#endif
        // A datagram longer than 2048 bytes would be cut to this size by recv.
        char buffer[2048];
        const auto n = ::recv(s, buffer, sizeof buffer, 0);
        // An error (negative n) or an empty datagram both give an empty string.
        return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    }

    void TearDown() override
    {
        for (const TSocket s : FOpen)
            CloseSocket(s);
    }

    std::vector<TSocket> FOpen;
};

// Returns the index of the first loopback adapter, or 0 when there is none; the datagram test
// treats 0 as a failure.
int LoopbackIndex()
{
    for (const TAdapterInfo& a : Interfaces())
        if (a.Loopback)
            return a.Index;
    return 0;
}

// Going through u8string makes the path take the bytes as UTF-8, not in the system's narrow
// encoding.
std::filesystem::path Utf8Path(const std::string& text)
{
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

// A view without a copy: `text` must outlive the span. A temporary such as Bytes("x") lasts until
// the end of the full call.
std::span<const std::uint8_t> Bytes(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST_F(Sockets, ADatagramSentThroughTheLoopbackAdapterArrivesWhole)
{
    std::uint16_t senderPort = 0;
    std::uint16_t receiverPort = 0;
    const TSocket sender = LoopbackSocket(senderPort);
    const TSocket receiver = LoopbackSocket(receiverPort);
    const int loopback = LoopbackIndex();
    ASSERT_GT(loopback, 0) << "the interface list names no loopback adapter";
    // The explicit length of 14 keeps the embedded zero byte; building from a plain char pointer
    // would stop at it.
    const std::string probe("SEARCH\0probe\r\n", 14); // a zero byte inside, no terminator
    // Sends once through the named loopback adapter and once with index 0, meaning no adapter
    // chosen; both must deliver the same bytes.
    for (const int index : {loopback, 0}) {
        SCOPED_TRACE(index);
        EXPECT_TRUE(SendThrough(static_cast<TNativeSocket>(sender), Bytes(probe), "127.0.0.1", receiverPort, index));
        EXPECT_EQ(Receive(receiver), probe);
    }
}

TEST_F(Sockets, ASendThatCannotLeaveIsAFailure)
{
    std::uint16_t port = 0;
    const TSocket sender = LoopbackSocket(port);
    // An address that does not parse, an address with one part too many, and a socket that is not
    // valid must each report failure.
    EXPECT_FALSE(SendThrough(static_cast<TNativeSocket>(sender), Bytes("x"), "not an address", port, 0));
    EXPECT_FALSE(SendThrough(static_cast<TNativeSocket>(sender), Bytes("x"), "127.0.0.1.5", port, 0));
    EXPECT_FALSE(SendThrough(static_cast<TNativeSocket>(kNoSocket), Bytes("x"), "127.0.0.1", port, 0));
}

TEST_F(Sockets, TheReceiveBufferGrowsToWhatWasAskedFor)
{
    std::uint16_t port = 0;
    const TSocket s = LoopbackSocket(port);
    constexpr int kAsked = 64 * 1024;
    // The system may grant more than was asked for, so only a lower bound is checked.
    EXPECT_GE(SetReceiveBuffer(static_cast<TNativeSocket>(s), kAsked), kAsked);
    // A socket that is not valid gives 0 rather than a size.
    EXPECT_EQ(SetReceiveBuffer(static_cast<TNativeSocket>(kNoSocket), kAsked), 0);
}

TEST(Interfaces, ListTheLoopbackWithItsAddress)
{
    const std::vector<TAdapterInfo> adapters = Interfaces();
    const TAdapterInfo* loopback = nullptr;
    for (const TAdapterInfo& a : adapters)
        if (a.Loopback)
            loopback = &a;
    ASSERT_NE(loopback, nullptr);
    EXPECT_TRUE(loopback->Up);
    EXPECT_FALSE(loopback->CanBroadcast);
    EXPECT_GT(loopback->Index, 0);
    ASSERT_FALSE(loopback->Addresses.empty());
    EXPECT_EQ(loopback->Addresses.front().IP, "127.0.0.1");
    EXPECT_EQ(loopback->Addresses.front().Mask, "255.0.0.0");
    // For every address of every adapter, the broadcast text is empty exactly when the adapter
    // cannot broadcast.
    for (const TAdapterInfo& a : adapters) {
        SCOPED_TRACE(a.Name);
        for (const TAdapterAddress& address : a.Addresses)
            EXPECT_EQ(address.Broadcast.empty(), !a.CanBroadcast) << address.IP;
    }
}

TEST(NeighbourTable, HoldsOnlyKnownIPv4Neighbours)
{
    for (const TNeighbour& n : NeighbourTable()) {
        SCOPED_TRACE(n.IP);
        EXPECT_THAT(n.HardwareAddress, ::testing::Not(::testing::IsEmpty()));
        EXPECT_GT(n.InterfaceIndex, 0);
        // An all-ones mask leaves no host bits, so a dotted IPv4 address is its own subnet
        // broadcast.
        EXPECT_EQ(SubnetBroadcast(n.IP, "255.255.255.255"), n.IP); // a dotted IPv4 address
    }
}

// Call looks up SampleTwice and returns -1 when the symbol is missing, so a failed lookup shows up
// as a wrong value instead of a call through null.
class NativeLibrary : public ::testing::Test {
protected:
    using TTwice = std::int32_t (*)(std::int32_t);
    static std::int32_t Call(const TNativeLibrary& library, std::int32_t value)
    {
        const auto twice = reinterpret_cast<TTwice>(library.Symbol("SampleTwice"));
        return twice ? twice(value) : -1;
    }
};

TEST_F(NativeLibrary, LoadsFindsItsFunctionsAndUnloads)
{
    TNativeLibrary library(IPCAM_SAMPLE_LIBRARY);
    ASSERT_TRUE(library.IsLoaded());
    EXPECT_EQ(Call(library, 21), 42);
    EXPECT_EQ(library.Symbol("NoSuchFunction"), nullptr);

    // After the move, the source must report that it is unloaded and find no symbols, while the
    // new object keeps the working library.
    TNativeLibrary moved(std::move(library));
    EXPECT_FALSE(library.IsLoaded()); // NOLINT(bugprone-use-after-move): a moved-from library is empty
    EXPECT_EQ(library.Symbol("SampleTwice"), nullptr);
    EXPECT_EQ(Call(moved, 5), 10);
    // Unload leaves an object that can still be asked, now empty.
    moved.Unload();
    EXPECT_FALSE(moved.IsLoaded());
    EXPECT_EQ(moved.Symbol("SampleTwice"), nullptr);
}

TEST_F(NativeLibrary, AMissingFileOrAFileThatIsNoLibraryDoesNotLoad)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "ipcam-platform-test-nolib";
    std::filesystem::create_directories(dir);
    const std::filesystem::path text = dir / "not_a_library.bin";
    std::FILE* file = std::fopen(text.string().c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("this is not a library", file);
    std::fclose(file);
    // Three cases: a file that does not exist, a file that exists but is not a library, and an
    // empty path.
    for (const std::string& path : {(dir / "missing.bin").string(), text.string(), std::string()}) {
        SCOPED_TRACE(path);
        const TNativeLibrary library(path);
        EXPECT_FALSE(library.IsLoaded());
        EXPECT_EQ(library.Symbol("SampleTwice"), nullptr);
    }
    std::filesystem::remove_all(dir);
}

// A program folder whose name is not plain ASCII (a user's name in it, say) still finds its
// library: the path is handed over as UTF-8 and widened where the system wants wide texts.
TEST_F(NativeLibrary, LoadsFromAFolderWithANameInAnyScript)
{
    const std::string folderName = "\xD0\xBA\xD0\xB0\xD0\xBC\xD0\xB5\xD1\x80\xD0\xB0 \xE7\x9B\xB8\xE6\x9C\xBA"; // "камера 相机"
    // Utf8Path makes the folder name be read as UTF-8 on both systems.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / Utf8Path(folderName + " ipcam-platform-test");
    std::filesystem::create_directories(dir);
    // The copy keeps the sample library's own file name.
    const std::filesystem::path copy = dir / std::filesystem::path(IPCAM_SAMPLE_LIBRARY).filename();
    std::filesystem::copy_file(IPCAM_SAMPLE_LIBRARY, copy, std::filesystem::copy_options::overwrite_existing);
    {
        // u8string gives char8_t units, which are copied byte for byte into the std::string that
        // TNativeLibrary takes.
        const auto u8 = copy.u8string();
        TNativeLibrary library(std::string(u8.begin(), u8.end()));
        EXPECT_TRUE(library.IsLoaded());
        EXPECT_EQ(Call(library, 3), 6);
    }
    std::filesystem::remove_all(dir);
}

TEST(Folders, AreAbsoluteAndTheRuntimeBaseExists)
{
    const auto isAbsolute = [](const std::string& path) { return Utf8Path(path).is_absolute(); };
    const std::string config = UserConfigHome();
    EXPECT_TRUE(isAbsolute(config)) << config;
    const std::string temp = TempDir();
    EXPECT_TRUE(isAbsolute(temp)) << temp;
    EXPECT_TRUE(std::filesystem::is_directory(Utf8Path(temp)));
    // Expected to return a folder that already exists; the test removes it at the end.
    const std::string base = PrivateRuntimeBase("ipcam-platform-test");
    ASSERT_FALSE(base.empty());
    EXPECT_TRUE(std::filesystem::is_directory(Utf8Path(base)));
#if !defined(_WIN32)
    struct stat info {};
    ASSERT_EQ(::stat(base.c_str(), &info), 0);
    // Masking with 0777 drops the file-type and special bits, leaving the permissions: only the
    // owner may read, write and enter.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
#endif
    // remove deletes only an empty directory, so this also fails if anything is left inside.
    std::filesystem::remove(Utf8Path(base));
}

} // namespace
} // namespace ipcam::platform
