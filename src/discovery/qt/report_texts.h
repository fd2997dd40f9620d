#pragma once
// The texts, from the current language pack, that the window and the command-line tool both
// show about the search: why a row is marked, who already has an address, the diagnostics
// report and the follow-up after a send.

#include "config/follow_up.h"
#include "discovery/address_marks.h"
#include "discovery/search_stats.h"

#include <QString>
#include <QStringList>

namespace ipcam {

// A MAC as people read it: upper-case pairs joined by colons (the text as sent when it is not
// twelve hexadecimal digits).
QString ReadableMac(const std::string& mac);

// Why a row is marked: one text per reason (another subnet, an address shared with another row
// or with this PC, two addresses within one tick); none for a row without marks.
QStringList MarkTexts(const TDevInfo& device, const TRowMarks& marks);

// "the device 02:C0:... (name)" or "this PC (eth0)": who already has a new address.
QString ClashOwner(const TAddressClash& clash);

// The diagnostics report, one line each.
QStringList DiagnosticsLines(const TSearchStats& stats);

// The follow-up's line: waiting (with the seconds so far), listed again, answered with the old
// settings, or not seen. `device` names it.
QString FollowUpText(const TFollowUp& followUp, const QString& device, std::int64_t elapsedMs);

} // namespace ipcam
