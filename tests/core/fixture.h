#pragma once
// Hand-made datagrams for the core tests: bytes are placed at explicit offsets here, never
// produced by the project's own builders.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ipcam::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes FromText(std::string_view text) { return Bytes(text.begin(), text.end()); }

// A zero-filled datagram of `size` bytes, written into at given offsets.
class TFixture {
public:
    explicit TFixture(std::size_t size) : FBytes(size, 0) {}
    TFixture& Text(std::size_t at, std::string_view text)
    {
        for (std::size_t i = 0; i < text.size(); ++i)
            FBytes.at(at + i) = static_cast<std::uint8_t>(text[i]);
        return *this;
    }
    TFixture& Raw(std::size_t at, std::initializer_list<int> bytes)
    {
        std::size_t i = at;
        for (const int b : bytes)
            FBytes.at(i++) = static_cast<std::uint8_t>(b);
        return *this;
    }
    TFixture& Zero(std::size_t at, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
            FBytes.at(at + i) = 0;
        return *this;
    }
    const Bytes& Get() const { return FBytes; }
    operator std::span<const std::uint8_t>() const { return FBytes; }

private:
    Bytes FBytes;
};

} // namespace ipcam::test
