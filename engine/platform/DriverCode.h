#pragma once
// The GL driver's own code: with the software renderer, llvmpipe and the LLVM compiler it builds
// shaders with, about 60 MB resident once the first shaders are made. Frames hardly touch it;
// only compiling a shader does. Its pages are clean copies of the library files, so they can be
// given back and are read again (from the page cache) by the next compile.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pg {

struct CodeRange {
    uintptr_t begin = 0, end = 0;
};

// The executable, read-only mappings of the GL driver's libraries (".../dri/..." or libLLVM)
// among lines of /proc/self/maps. Writable or anonymous mappings never count.
std::vector<CodeRange> DriverCodeRanges(const std::vector<std::string>& mapsLines);

// Gives back the resident pages of this process's driver code; returns the bytes its ranges
// span (0 where there is no /proc/self/maps).
size_t ReleaseDriverCode();

}  // namespace pg
