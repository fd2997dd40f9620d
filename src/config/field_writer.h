#pragma once
// Writing the fields of a fixed-layout datagram. Every write stays inside the datagram: a
// field that would reach past its end is cut there.

#include "discovery/probes.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace ipcam {

inline void PutU8(TBytes& out, std::size_t at, std::uint8_t value)
{
    if (at < out.size())
        out[at] = value;
}

inline void PutU16le(TBytes& out, std::size_t at, std::uint16_t value)
{
    PutU8(out, at, static_cast<std::uint8_t>(value & 0xFF));
    PutU8(out, at + 1, static_cast<std::uint8_t>(value >> 8));
}

inline void PutU16be(TBytes& out, std::size_t at, std::uint16_t value)
{
    PutU8(out, at, static_cast<std::uint8_t>(value >> 8));
    PutU8(out, at + 1, static_cast<std::uint8_t>(value & 0xFF));
}

inline void PutU32le(TBytes& out, std::size_t at, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        PutU8(out, at + i, static_cast<std::uint8_t>(value >> (8 * i)));
}

inline void PutBytes(TBytes& out, std::size_t at, std::span<const std::uint8_t> bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i)
        PutU8(out, at + i, bytes[i]);
}

// A text field of `width` bytes: the text's bytes, then zero bytes; a text of `width` bytes
// or more fills the field without a terminator and is cut.
inline void PutText(TBytes& out, std::size_t at, std::string_view text, std::size_t width)
{
    for (std::size_t i = 0; i < width; ++i)
        PutU8(out, at + i, i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
}

// A zero-terminated text within `room` bytes: at most room - 1 bytes of text.
inline void PutTextZ(TBytes& out, std::size_t at, std::string_view text, std::size_t room)
{
    if (room == 0)
        return;
    PutText(out, at, text.substr(0, room - 1), room);
}

inline void AppendText(TBytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

} // namespace ipcam
