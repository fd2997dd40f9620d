#pragma once
// The WS-Discovery messages of a simulated ONVIF device, written out as text here (never with
// the finder's reader): its probe match, its Hello when it joins the network and its Bye when
// it leaves.

#include "sim_device.h"

#include <QByteArray>

namespace ipcam::devsim {

inline constexpr quint16 kOnvifGroupPort = 3702;

// "urn:uuid:" and a fixed stem ending in the device's twelve MAC digits, in lower case.
QByteArray OnvifEndpointReference(const TSimDevice& d);
QByteArray OnvifProbeMatches(const TSimDevice& d, const QByteArray& relatesTo);
QByteArray OnvifHello(const TSimDevice& d);
QByteArray OnvifBye(const TSimDevice& d);

} // namespace ipcam::devsim
