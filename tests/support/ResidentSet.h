// The resident set of this process, for the memory tests and benchmarks that
// watch it over long runs.
#pragma once

#include <cstdio>
#include <cstring>

namespace zt {

// VmRSS of this process in kB; -1 when /proc cannot tell.
inline long residentKilobytes() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    long kb = -1;
    char line[256];
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0 && std::sscanf(line + 6, "%ld", &kb) == 1) break;
    std::fclose(f);
    return kb;
}

} // namespace zt
