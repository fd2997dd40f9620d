#pragma once
// The search answers of the text families: the comma-separated ZEBRIN, PRAXO and TOLVENIX
// replies and the line-based CTP and HDS replies.

#include "sim_device.h"

#include <QByteArray>

namespace ipcam::devsim {

// "ZEBRINREPLY" or "PRAXOREPLY" (by the device's family) and 21 fields.
QByteArray ZebrinAnswer(const TSimDevice& device);
// "TOLVENIXREPLY" and 16 fields.
QByteArray TolvenixAnswer(const TSimDevice& device);
// "REPLY * CTP/1.0", a length line and the "-key value" lines.
QByteArray CtpAnswer(const TSimDevice& device);
// "HDS/1.0 200 OK", the header lines (echoing the search's Client-ID) and the "Key=value" lines.
QByteArray HdsAnswer(const TSimDevice& device, const QByteArray& clientId);

// Pads a text answer to `total` bytes in a way its family's reader passes over: an extra last
// field for the comma families, a last line of "x" for CTP and HDS. An answer already at or
// above `total` stays as it is.
QByteArray PadCommaAnswer(QByteArray answer, int total);
QByteArray PadLineAnswer(QByteArray answer, int total);

} // namespace ipcam::devsim
