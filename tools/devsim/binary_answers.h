#pragma once
// The answers of the binary families: the SQ610 item list, MO_I, uiv2, the three answers of the
// 0x10 0x10 exchange and the camera-series search answer.

#include "sim_device.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

namespace ipcam::devsim {

// 256 bytes: "SQ610" and the items the search probe asks for, in the probe's order.
QByteArray Sq610Answer(const TSimDevice& device);
// A 23-byte header and a body of the device's MoiBodyLength (64, 65 or 195 bytes).
QByteArray MoiAnswer(const TSimDevice& device);
// 520 bytes: "uiv2", the settings, the flag bytes and the text list.
QByteArray Uiv2Answer(const TSimDevice& device);

// The 0x10 0x10 family. Every datagram starts with 0x10 0x10, a 16-bit command, a word carried
// over from the request (`carried`) and the body length.
//
// The settings block (128 bytes) is the same in the three answers, so that the bytes the
// finder copies into its follow-up requests always hold the device's MAC at one place:
// in the 0x8F01 answer the block starts at offset 12 (offsets 8 to 11 are a zero status word),
// in the 0x8F12 and 0x8F0F answers at offset 8, and in the 0x0F12 and 0x0F0F requests
// (which carry the block after their 8-byte header) at offset 8 as well. The MAC is at block
// offset 88, that is at offset 96 of every request, which is how a device tells that a
// broadcast request is meant for it.
constexpr int kBin6801BlockSize = 128;
constexpr int kBin6801BlockMacAt = 88;
constexpr int kBin6801RequestMacAt = 8 + kBin6801BlockMacAt;
constexpr std::uint16_t kBin6801Query = 0x0F01;
constexpr std::uint16_t kBin6801QueryAnswer = 0x8F01;
constexpr std::uint16_t kBin6801SettingsRequest = 0x0F12;
constexpr std::uint16_t kBin6801SettingsAnswer = 0x8F12;
constexpr std::uint16_t kBin6801DdnsRequest = 0x0F0F;
constexpr std::uint16_t kBin6801DdnsAnswer = 0x8F0F;

// The device's settings as the 128-byte block of the three answers (and of the settings command).
QByteArray Bin6801SettingsBlock(const TSimDevice& device);
// 140 bytes: header, status word, settings block.
QByteArray Bin6801QueryAnswer(const TSimDevice& device, std::uint16_t carried);
// Header, settings block, then the version text and its zero byte from offset 136.
QByteArray Bin6801SettingsAnswer(const TSimDevice& device, std::uint16_t carried);
// 400 bytes: header, settings block, DDNS flag and port, then server (offset 142, 130 bytes),
// user (272, 64 bytes) and password (336, 64 bytes).
QByteArray Bin6801DdnsAnswer(const TSimDevice& device, std::uint16_t carried);

// 516 bytes: "DH" 0x01 0x08 and the device's settings.
QByteArray SeriesAnswer(const TSimDevice& device);
// The answer to a camera-series settings request: 328 bytes, "DH" 0x02 0x08, the request's
// bytes 4 to 323, and at 324 a 32-bit result (little-endian): 0x8000 when the device took the
// settings, kSeriesRefused when it did not.
constexpr std::uint32_t kSeriesAccepted = 0x8000;
constexpr std::uint32_t kSeriesRefused = 0x0001;
QByteArray SeriesSettingsAnswer(QByteArrayView request, bool accepted);

// Pads a binary answer with zero bytes to `total` bytes (nothing when it is already that long).
QByteArray PadWithZeros(QByteArray answer, int total);

} // namespace ipcam::devsim
