#pragma once
// What the settings-command readers share: strict parsing of the values a command carries,
// texts for the log, reading a binary command at fixed offsets, and the readers of each family
// (text_settings.cpp and binary_settings.cpp).

#include "settings_commands.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHostAddress>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace ipcam::devsim {

// A dotted IPv4 address: four decimal numbers of one to three digits, each at most 255.
std::optional<QHostAddress> DottedAddress(QByteArrayView text);
// A number written in one to nine decimal digits and nothing else.
std::optional<int> DecimalNumber(QByteArrayView text);
// An HTTP port in decimal digits, from 1 to 65535.
std::optional<quint16> DecimalPort(QByteArrayView text);
// A text for a log message, in quotes, with bytes outside printable ASCII written as \xHH.
QString Quoted(QByteArrayView text);
// Equal texts, ASCII letters compared without regard to case.
bool EqualNoCase(QByteArrayView a, QByteArrayView b);
// The text split at every CR LF (an empty text gives one empty line).
QList<QByteArray> SplitCrLf(const QByteArray& text);
// "12, 40-47, 60": the offsets at which two datagrams of the same length differ.
QString DifferingOffsets(QByteArrayView got, QByteArrayView expected, int base = 0);

// The address mode after a command that only says whether the mode is dynamic: a device in
// PPPoE mode stays so when the command does not ask for the dynamic mode.
TAddressMode ModeFromDynamicFlag(bool dynamic, TAddressMode current);
// The same for a command that only says whether the mode is fixed: a device in PPPoE mode
// stays so when the command does not ask for the fixed mode.
TAddressMode ModeFromNotFixedFlag(bool notFixed, TAddressMode current);

// A binary command read at fixed offsets; a byte past the end reads as zero.
class TCommandBytes {
public:
    explicit TCommandBytes(QByteArrayView bytes) : FBytes(bytes) {}

    int Size() const { return static_cast<int>(FBytes.size()); }
    std::uint8_t U8(int at) const { return at >= 0 && at < FBytes.size() ? static_cast<std::uint8_t>(FBytes[at]) : 0; }
    std::uint16_t U16le(int at) const { return static_cast<std::uint16_t>(U8(at) | U8(at + 1) << 8); }
    std::uint16_t U16be(int at) const { return static_cast<std::uint16_t>(U8(at) << 8 | U8(at + 1)); }
    std::uint32_t U32le(int at) const
    {
        return std::uint32_t{U8(at)} | std::uint32_t{U8(at + 1)} << 8 | std::uint32_t{U8(at + 2)} << 16
            | std::uint32_t{U8(at + 3)} << 24;
    }
    // Four bytes, the first number of the dotted form first.
    QHostAddress Address(int at) const
    {
        return QHostAddress(std::uint32_t{U8(at)} << 24 | std::uint32_t{U8(at + 1)} << 16
                            | std::uint32_t{U8(at + 2)} << 8 | std::uint32_t{U8(at + 3)});
    }
    TMacBytes Mac(int at) const
    {
        TMacBytes mac{};
        for (int i = 0; i < 6; ++i)
            mac[static_cast<std::size_t>(i)] = U8(at + i);
        return mac;
    }
    QByteArray Bytes(int at, int count) const
    {
        QByteArray out;
        for (int i = 0; i < count; ++i)
            out.append(static_cast<char>(U8(at + i)));
        return out;
    }
    // The text of a field of `width` bytes: up to its first zero byte or the field's end.
    QByteArray Text(int at, int width) const
    {
        QByteArray out;
        for (int i = 0; i < width && U8(at + i) != 0; ++i)
            out.append(static_cast<char>(U8(at + i)));
        return out;
    }
    // Whether `count` bytes from `at` are all zero.
    bool Zero(int at, int count) const
    {
        for (int i = 0; i < count; ++i)
            if (U8(at + i) != 0)
                return false;
        return true;
    }
    // A text field: the text, then nothing but zero bytes to the field's end.
    bool TextField(int at, int width) const
    {
        const int length = static_cast<int>(Text(at, width).size());
        return Zero(at + length, width - length);
    }
    // A zero-terminated text within `room` bytes: a text field whose last byte is zero.
    bool TerminatedText(int at, int room) const { return TextField(at, room) && U8(at + room - 1) == 0; }

private:
    QByteArrayView FBytes;
};

// The readers, one per command.
TSettingsReading ReadCommaSettings(const TSimDevices& devices, TFamily family, QByteArrayView datagram);
TSettingsReading ReadZebrinCommand3(const TSimDevices& devices, QByteArrayView datagram);
TSettingsReading ReadPraxoCommand(const TSimDevices& devices, QByteArrayView datagram);
TSettingsReading ReadCtpSettings(const TSimDevices& devices, QByteArrayView datagram);
TSettingsReading ReadHdsSettings(const TSimDevices& devices, TFamily family, QByteArrayView datagram);
TSettingsReading ReadSq610Settings(const TSimDevices& devices, QByteArrayView datagram);
TSettingsReading ReadMoiSettings(const TSimDevices& devices, QByteArrayView datagram);
TSettingsReading ReadUispSettings(const TSimDevices& devices, QByteArrayView datagram);
TSettingsReading ReadBin6801Settings(const TSimDevices& devices, QByteArrayView datagram);
TSettingsReading ReadSeriesSettings(const TSimDevices& devices, QByteArrayView datagram);

} // namespace ipcam::devsim
