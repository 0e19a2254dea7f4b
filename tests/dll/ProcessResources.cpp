/*
 * Takes two readings of the process that rise when something leaks, and compares one taken after
 * warm-up with one taken at the end. The caller decides when to take each reading and passes both
 * back in. The comparison allows a small margin, so it catches growth that repeats with each
 * query, not a single late allocation.
 */
#include "ProcessResources.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <windows.h>

namespace kxtest {
namespace {

std::uintptr_t nextFreeHandle() {
    const HANDLE probe = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    const auto value = reinterpret_cast<std::uintptr_t>(probe);
    CloseHandle(probe);
    return value;
}

std::size_t committedPrivateBytes() {
    std::size_t total = 0;
    MEMORY_BASIC_INFORMATION region{};
    // Each step starts where the last region ended; VirtualQuery fails past the last user address,
    // and that ends the walk.
    for (const char* address = nullptr;
         VirtualQuery(address, &region, sizeof region) == sizeof region;
         address = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
        // Mapped files and loaded images have other types, so a DLL's own image does not count
        // here.
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) {
            total += region.RegionSize;
        }
        // The end of the topmost region can wrap round to a low address, from which the walk would
        // start over.
        if (static_cast<const char*>(region.BaseAddress) + region.RegionSize < address) {
            break;
        }
    }
    return total;
}

} // namespace

ProcessResources processResources() {
    return {nextFreeHandle(), committedPrivateBytes()};
}

void expectNoGrowth(const ProcessResources& afterWarmUp, const ProcessResources& atEnd) {
    // A reading that was never taken holds zeros, so a run too short to reach its warm-up fails
    // here.
    EXPECT_NE(afterWarmUp.nextHandle, 0u);
    EXPECT_NE(afterWarmUp.committedPrivateBytes, 0u);
    // Handle values are multiples of 4, so in a 32-bit process the margin of 8 * 4 = 32 is eight
    // handles.
    EXPECT_LE(atEnd.nextHandle, afterWarmUp.nextHandle + 8 * sizeof(HANDLE));
    EXPECT_LE(atEnd.committedPrivateBytes, afterWarmUp.committedPrivateBytes + 1024 * 1024);
}

void printResources(const char* label, std::size_t runs, const char* counted, std::size_t warmUp,
                    const ProcessResources& afterWarmUp, const ProcessResources& atEnd) {
    std::printf("%s: %zu %s (%zu warm-up); next handle %#lx -> %#lx; committed private bytes "
                "%zu -> %zu\n",
                label, runs, counted, warmUp, static_cast<unsigned long>(afterWarmUp.nextHandle),
                static_cast<unsigned long>(atEnd.nextHandle), afterWarmUp.committedPrivateBytes,
                atEnd.committedPrivateBytes);
}

} // namespace kxtest
