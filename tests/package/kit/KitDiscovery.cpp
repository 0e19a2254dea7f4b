// A fake discovery library, as a host's own failure tests build it from the package's include/
// alone: KXFwScan.dll exporting GetUpdKxInfo as KXDiscovery.h declares it. It fails every
// call, with 31 when the record arrives as the header says (all zero but its size, 448) and
// with 13 when it does not, so that the log line shows both the call and the record.

#include "KXDiscovery.h"

namespace {

constexpr unsigned kRecordSize = 448;
constexpr int kRecordAsDocumented = 31;    // ERROR_GEN_FAILURE
constexpr int kRecordNotAsDocumented = 13; // ERROR_INVALID_DATA

} // namespace

int __cdecl GetUpdKxInfo(kx::KxSystemInfo* record) {
    const auto* const bytes = reinterpret_cast<const unsigned char*>(record);
    const unsigned size = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24;
    for (unsigned index = 4; index < kRecordSize; ++index) {
        if (bytes[index] != 0) {
            return kRecordNotAsDocumented;
        }
    }
    return size == kRecordSize ? kRecordAsDocumented : kRecordNotAsDocumented;
}
