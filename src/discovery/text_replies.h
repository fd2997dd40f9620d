#pragma once
// The answers of the text families: the comma-separated ZEBRIN, PRAXO and TOLVENIX replies and
// the line-based CTP and HDS replies. Each parser is handed the whole datagram; a rejected
// answer is std::nullopt.

#include "discovery/dev_info.h"

#include <cstdint>
#include <optional>
#include <span>

namespace ipcam {

std::optional<TDevInfo> ParseZebrinReply(std::span<const std::uint8_t> datagram);
std::optional<TDevInfo> ParsePraxoReply(std::span<const std::uint8_t> datagram);
std::optional<TDevInfo> ParseTolvenixReply(std::span<const std::uint8_t> datagram);
std::optional<TDevInfo> ParseCtpReply(std::span<const std::uint8_t> datagram);
std::optional<TDevInfo> ParseHdsReply(std::span<const std::uint8_t> datagram);

} // namespace ipcam
