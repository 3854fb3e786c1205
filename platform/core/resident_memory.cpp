/*
 * Reads the process's resident page count from Linux's /proc and scales it to MiB.
 */
#include "platform/core/resident_memory.hpp"

#include <unistd.h>

#include <cstdio>

namespace gf {

double residentMegabytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return -1;
    long pages = 0, resident = 0;
    const int n = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    if (n != 2) return -1;
    // The count is in pages: 25600 pages of 4096 bytes give 100.
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

}  // namespace gf
