#pragma once

#include <sys/resource.h>

namespace orv::test {

/// CPU seconds (user and system) this process has used so far: what a wait
/// cost is the difference over it, against the wall time it took.
inline double cpuSeconds()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

}  // namespace orv::test
