// Feeds arbitrary pairs of records through kxquery --explain and --compare and checks what a
// terminal and a script receive (RecordViewsOracle.h says what an input holds and what each
// check holds).
//
// The views and the comparison are built part by part, and each input builds and checks the
// part it chooses, then one writer gets that part, an entry cut to the chosen field. Each
// writer treats every field and entry on its own, so over many inputs this tries all that
// whole views would, at a small share of the cost of building, writing and parsing both records
// whole for every input.

#include "RecordViewsOracle.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const kxfuzz::Failures failures = kxfuzz::checkViewsInput(kxfuzz::decodeViewsInput(data, size));
    for (const std::string& failure : failures) {
        std::fprintf(stderr, "record views: %s\n", failure.c_str());
    }
    if (!failures.empty()) {
        std::abort();
    }
    return 0;
}
