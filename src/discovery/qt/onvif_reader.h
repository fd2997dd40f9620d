#pragma once
// Reads one WS-Discovery message (a SOAP envelope holding probe matches, a Hello or a Bye) into
// the plain fields the core decides on. A message that is too long, is not well-formed XML,
// holds a document type or goes beyond what one message may carry is dropped whole.

#include "discovery/onvif.h"

#include <QByteArray>

#include <vector>

namespace ipcam {

// The announcements of one message, in order; empty when it is dropped or announces nothing
// (a Probe, another program's message).
std::vector<TOnvifAnnouncement> ReadOnvifMessage(const QByteArray& message);

} // namespace ipcam
