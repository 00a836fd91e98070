#pragma once
// The machine's load average over the last minute, to read beside a figure: on a shared machine a
// slow run is often a busy one.
#include <cstdlib>

namespace QvBench {

inline double MachineLoad() {
    double load[1] = {0.0};
    return getloadavg(load, 1) == 1 ? load[0] : -1.0;
}

} // namespace QvBench
