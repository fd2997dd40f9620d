#pragma once
// The settings commands of the text families: ZEBRIN, TOLVENIX, CTP and HDS.
//
// Naming: a BuildXxx function makes the datagrams of the settings operation SendXxx and sends
// nothing; the edge's SendXxx sends what it returns, from the family's socket to the family's
// destination, after the pause the apply plan names.
//
// Texts go into these commands byte for byte, so a typed text (a field of the edited record
// that differs from the found record, and the account and password) that holds a character
// of the command's structure is refused: "," for ZEBRIN and TOLVENIX, CR or LF for CTP and
// HDS. Values the device reported go back unchanged.

#include "config/settings_result.h"
#include "discovery/dev_info.h"

#include <string_view>

namespace ipcam {

// "ZEBRINQUERY,1," and 17 comma-separated fields. Refused: CommaInText.
TSettingsCommand BuildZebrinSettings(const TDevInfo& found, const TDevInfo& edited, std::string_view account,
                                     std::string_view password);
// "TOLVENIXQUERY,1," and the ZEBRIN fields without the name. Refused: CommaInText.
TSettingsCommand BuildTolvenixSettings(const TDevInfo& found, const TDevInfo& edited, std::string_view account,
                                       std::string_view password);
// "ZEBRINQUERY,3," and the MAC text: the command of the hidden key.
TBytes BuildZebrinCommand3(std::string_view mac);
// "CMD setip CTP/1.0", its Content-Length and the body of "-name value" lines. The account is
// not part of it. Refused: LineBreakInText.
TSettingsCommand BuildCtpSettings(const TDevInfo& found, const TDevInfo& edited, std::string_view password);
// One command per group of changed settings, in this order: network, name, DDNS (with the
// name), HTTP port; none when nothing changed. Refused: LineBreakInText.
TSettingsCommand BuildHdsSettings(const TDevInfo& found, const TDevInfo& edited, std::string_view account,
                                  std::string_view password, std::string_view clientId);

} // namespace ipcam
