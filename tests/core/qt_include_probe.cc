// Must not compile: the pure core has no Qt include path.
#include <QString>
#include "discovery/dev_info.h"
QString Probe() { return {}; }
