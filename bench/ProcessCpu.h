#pragma once
// CPU time of every thread of the process (the software rasterizer's too): a frame's work, which a
// loaded machine stretches far less than its wall time.
#include <sys/resource.h>

namespace QvBench {

inline double ProcessCpu() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto sec = [](const timeval& v) {
        return static_cast<double>(v.tv_sec) + static_cast<double>(v.tv_usec) * 1e-6;
    };
    return sec(u.ru_utime) + sec(u.ru_stime);
}

} // namespace QvBench
