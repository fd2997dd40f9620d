#pragma once
// A device answer written at explicit offsets into a zero-filled buffer of fixed size.
// A write that would pass the end is cut at the end.

#include <QByteArray>
#include <QByteArrayView>
#include <QHostAddress>

#include <cstdint>

namespace ipcam::devsim {

class TAnswerBytes {
public:
    explicit TAnswerBytes(int size) : FBytes(size, '\0') {}

    void U8(int at, std::uint8_t value) { Put(at, static_cast<char>(value)); }
    void U16le(int at, std::uint16_t value)
    {
        U8(at, static_cast<std::uint8_t>(value & 0xFF));
        U8(at + 1, static_cast<std::uint8_t>(value >> 8));
    }
    void U16be(int at, std::uint16_t value)
    {
        U8(at, static_cast<std::uint8_t>(value >> 8));
        U8(at + 1, static_cast<std::uint8_t>(value & 0xFF));
    }
    void U32le(int at, std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            U8(at + i, static_cast<std::uint8_t>(value >> (8 * i)));
    }
    // The text's bytes, cut at `width`; the rest of the field stays zero.
    void Text(int at, int width, QByteArrayView text)
    {
        for (int i = 0; i < width && i < text.size(); ++i)
            Put(at + i, text[i]);
    }
    void Bytes(int at, QByteArrayView bytes) { Text(at, static_cast<int>(bytes.size()), bytes); }
    // Four bytes, the first number of the dotted form first.
    void Address(int at, const QHostAddress& address)
    {
        const std::uint32_t a = address.isNull() ? 0 : address.toIPv4Address();
        for (int i = 0; i < 4; ++i)
            U8(at + i, static_cast<std::uint8_t>(a >> (24 - 8 * i)));
    }
    int Size() const { return static_cast<int>(FBytes.size()); }
    const QByteArray& Data() const { return FBytes; }

private:
    void Put(int at, char c)
    {
        if (at >= 0 && at < FBytes.size())
            FBytes[at] = c;
    }
    QByteArray FBytes;
};

} // namespace ipcam::devsim
