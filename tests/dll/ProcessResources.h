#pragma once

// What a leak per query would make grow in this process. Wine reports neither a handle count
// nor private usage (both read 0), so both are measured directly: the value of a fresh handle
// (the lowest free slot, which a leak pushes up) and the committed private memory found by
// walking the address space.

#include <cstddef>
#include <cstdint>

namespace kxtest {

struct ProcessResources {
    std::uintptr_t nextHandle = 0;
    std::size_t committedPrivateBytes = 0;
};

ProcessResources processResources();

// Fails the test when either grew from after the warm-up to the end by more than a few
// handles or a megabyte: a handle or an allocation leaked per query shows thousands of times
// over.
void expectNoGrowth(const ProcessResources& afterWarmUp, const ProcessResources& atEnd);

// Prints both figures before and after for the test log, as
// "<label>: <runs> <counted> (<warmUp> warm-up); next handle ... -> ...; committed ...".
void printResources(const char* label, std::size_t runs, const char* counted, std::size_t warmUp,
                    const ProcessResources& afterWarmUp, const ProcessResources& atEnd);

} // namespace kxtest
