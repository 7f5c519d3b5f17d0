/*
 * Picks the driver's code mappings out of the text of the process's memory map by permissions and
 * path, then asks the kernel to drop their pages. DriverCodeRanges works on plain lines and
 * touches no memory itself; ReleaseDriverCode feeds it the live map.
 */
#include "engine/platform/DriverCode.h"

#include <cstdio>
#include <fstream>
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace pg {

std::vector<CodeRange> DriverCodeRanges(const std::vector<std::string>& mapsLines) {
    std::vector<CodeRange> out;
    for (const std::string& line : mapsLines) {
        // begin-end perms offset dev inode path
        unsigned long long begin = 0, end = 0;
        char perms[8] = {};
        int pathAt = 0;
        // %n is not counted in the result, so 3 means begin, end and perms were read; pathAt stays
        // 0 when the line breaks off earlier than the path.
        if (std::sscanf(line.c_str(), "%llx-%llx %7s %*s %*s %*s %n", &begin, &end, perms, &pathAt) < 3 || pathAt == 0)
            continue;
        // Only code that is never written: its pages are the file's own.
        if (std::string(perms) != "r-xp" || end <= begin) continue;
        const std::string path = line.substr(static_cast<size_t>(pathAt));
        // An anonymous mapping leaves pathAt at the line's end, which makes path empty.
        if (path.empty() || path[0] != '/' || path.find(" (deleted)") != std::string::npos) continue;
        const bool driver = path.find("/dri/") != std::string::npos || path.find("/libLLVM") != std::string::npos;
        if (driver) out.push_back({static_cast<uintptr_t>(begin), static_cast<uintptr_t>(end)});
    }
    return out;
}

size_t ReleaseDriverCode() {
#if defined(__linux__)
    std::ifstream in("/proc/self/maps");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(std::move(line));
    size_t bytes = 0;
    for (const CodeRange& r : DriverCodeRanges(lines))
        if (madvise(reinterpret_cast<void*>(r.begin), r.end - r.begin, MADV_DONTNEED) == 0) bytes += r.end - r.begin;
    return bytes;
#else
    return 0;
#endif
}

}  // namespace pg
