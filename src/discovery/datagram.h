#pragma once
// One received datagram, read at fixed offsets. A byte past the end reads as zero, so a short
// answer yields zero fields rather than a failure.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "util/text.h"

namespace ipcam {

class TDatagram {
public:
    explicit TDatagram(std::span<const std::uint8_t> bytes) : FBytes(bytes) {}
    std::size_t Size() const { return FBytes.size(); }
    std::span<const std::uint8_t> Bytes() const { return FBytes; }
    std::uint8_t U8(std::size_t at) const { return at < FBytes.size() ? FBytes[at] : 0; }
    std::uint16_t U16le(std::size_t at) const
    {
        return static_cast<std::uint16_t>(U8(at) | U8(at + 1) << 8);
    }
    std::uint16_t U16be(std::size_t at) const
    {
        return static_cast<std::uint16_t>(U8(at) << 8 | U8(at + 1));
    }
    // Widen before shifting: a byte promotes to signed int, where 0xFF << 24 is negative.
    std::uint32_t U32le(std::size_t at) const
    {
        return std::uint32_t{U8(at)} | std::uint32_t{U8(at + 1)} << 8 | std::uint32_t{U8(at + 2)} << 16
            | std::uint32_t{U8(at + 3)} << 24;
    }
    // Text of at most `width` bytes, ending at the first zero byte.
    std::string Text(std::size_t at, std::size_t width) const
    {
        std::string out;
        for (std::size_t i = 0; i < width && U8(at + i) != 0; ++i)
            out.push_back(static_cast<char>(U8(at + i)));
        return out;
    }
    // Text from `at` to its zero byte or the end of the datagram.
    std::string TextToEnd(std::size_t at) const
    {
        return at < FBytes.size() ? Text(at, FBytes.size() - at) : std::string();
    }
    // Four bytes as a dotted address, the first byte first.
    std::string Dotted(std::size_t at) const
    {
        std::string out;
        for (std::size_t i = 0; i < 4; ++i) {
            if (i > 0)
                out.push_back('.');
            out.append(std::to_string(U8(at + i)));
        }
        return out;
    }
    // `count` bytes as upper-case hexadecimal pairs joined by `separator`.
    std::string Hex(std::size_t at, std::size_t count, std::string_view separator = {}) const
    {
        std::uint8_t bytes[32] = {};
        for (std::size_t i = 0; i < count && i < sizeof bytes; ++i)
            bytes[i] = U8(at + i);
        return HexText(std::span<const std::uint8_t>(bytes, count < sizeof bytes ? count : sizeof bytes), separator);
    }
    bool BeginsWith(std::string_view prefix) const
    {
        if (FBytes.size() < prefix.size())
            return false;
        for (std::size_t i = 0; i < prefix.size(); ++i)
            if (FBytes[i] != static_cast<std::uint8_t>(prefix[i]))
                return false;
        return true;
    }
    std::string_view AsText() const
    {
        return {reinterpret_cast<const char*>(FBytes.data()), FBytes.size()};
    }

private:
    std::span<const std::uint8_t> FBytes;
};

} // namespace ipcam
